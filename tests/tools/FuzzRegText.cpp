// Any bytes as an import file: the parser never crashes or overruns, and a refusal always
// names the line.

#include "tools/vondra-reg/RegText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto ops = regtool::ParseRegText(text, &error);
    if (!ops && error.rfind("line ", 0) != 0)
        std::abort();
    return 0;
}
