// Any bytes as an import file: the parser never crashes or overruns, a refusal always names
// the line, and what an accepted file leaves in the store exports to a text that imports back
// to the same store.
//
// The store lives in a private folder on tmpfs and starts empty for every input.

#include "tools/vondra-reg/RegText.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// A fresh, empty store for this input.
void EmptyStore() {
    static std::string folder;
    if (folder.empty()) {
        char name[] = "/dev/shm/vondra-fuzz-XXXXXX";
        Check(mkdtemp(name) != nullptr);
        folder = name;
        setenv("XDG_CONFIG_HOME", name, 1);
    }
    std::filesystem::remove_all(folder + "/vondra");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto ops = regtool::ParseRegText(text, &error);
    if (!ops) {
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    EmptyStore();
    if (!regtool::Apply(*ops, &error))
        return 0; // the store may refuse a name or path; the parse was still sound
    const auto exported = regtool::ExportStore();
    Check(exported.has_value());
    const auto again = regtool::ParseRegText(*exported, &error);
    Check(again.has_value());
    EmptyStore();
    Check(regtool::Apply(*again, &error));
    Check(regtool::ExportStore() == exported);
    return 0;
}
