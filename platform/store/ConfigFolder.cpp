// The configuration folder shared by both programs and vondra-reg.

#include "platform/store/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace store {

std::string ConfigFolder() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    std::string folder = base + "/vondra";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec); // failure shows up at the first open
    return folder;
}

} // namespace store
