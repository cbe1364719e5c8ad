/*
 * Reads and writes the television region and the composite and S-video standard as short stored
 * texts under the options key. It turns the stored text into a TvRegion or into the number the
 * video decoder takes.
 */
#include "common/TvOptions.h"

#include "common/StoredText.h"

#include <optional>
#include <string>

namespace tvoptions {

namespace {

// Every text here is short.
constexpr DWORD kTextLimit = 64;

} // namespace

const TvRegion& ReadRegion() {
    const std::optional<std::string> code = storedtext::Read(kOptionsKey, kRegion, kTextLimit);
    return RegionByCode(code ? *code : std::string());
}

void WriteRegion(std::string_view code) {
    storedtext::Write(kOptionsKey, kRegion, code);
}

LONG ReadInputStandard(const TvRegion& region) {
    const std::optional<std::string> text =
        storedtext::Read(kOptionsKey, kInputStandard, kTextLimit);
    // A missing value and "auto" both give 0, which lets the decoder detect the standard itself.
    if (!text || storedtext::SameText(*text, "auto"))
        return 0;
    if (storedtext::SameText(*text, "default"))
        return static_cast<LONG>(region.inputStandard);
    return static_cast<LONG>(StandardByName(*text));
}

} // namespace tvoptions
