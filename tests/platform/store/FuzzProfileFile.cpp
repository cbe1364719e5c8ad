// Any bytes as a win.ini: parsing keeps the text byte for byte, and a write of a valid key
// reads back while every other section keeps its keys.

#include "platform/store/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    store::ProfileFile file(text);
    if (file.Text() != text)
        std::abort();
    auto before = file.Sections();
    file.Set("vondra", "CaptureFile", "/tmp/x.avi");
    if (file.Get("VONDRA", "capturefile") != std::optional<std::string>("/tmp/x.avi"))
        std::abort();
    for (const auto& section : before) {
        if (section == "vondra" || !store::ProfileFile::ValidName(section, true))
            continue;
        store::ProfileFile original(text);
        for (const auto& key : original.Keys(section))
            if (original.Get(section, key) != file.Get(section, key) &&
                strcasecmp(section.c_str(), "vondra") != 0)
                std::abort();
    }
    return 0;
}
