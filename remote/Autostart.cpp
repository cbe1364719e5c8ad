#include "remote/Autostart.h"

#include "platform/store/Registry.h"
#include "remote/RemoteResources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntryName = "sigwake.desktop";
constexpr const char* kTemplateName = "sigwake-autostart.desktop";

// An argument of a desktop entry's Exec key: quoted when it holds anything but plain
// characters, with the characters that quoting does not cover escaped.
std::string ExecArgument(const std::string& text) {
    if (text.find_first_of(" \t\n\"'\\><~|&;$*?#()`=%") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + '"';
}

// Writes `text` beside `path` and renames it over `path`: the desktop never reads half an entry.
bool WriteWhole(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path fresh = path.string() + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            fs::remove(fresh, ec);
            return false;
        }
    }
    fs::rename(fresh, path, ec);
    if (ec) {
        fs::remove(fresh, ec);
        return false;
    }
    return true;
}

} // namespace

Autostart::Autostart(std::string programFolder) : m_programFolder(std::move(programFolder)) {}

std::string Autostart::EntryPath() {
    // The store's folder is <config>/vondra: the autostart folder is its sibling.
    return (fs::path(store::ConfigFolder()).parent_path() / "autostart" / kEntryName).string();
}

std::string Autostart::TemplatePath() const {
    return (fs::path(m_programFolder) / VONDRA_DATA_FROM_PROGRAM / kTemplateName)
        .lexically_normal()
        .string();
}

bool Autostart::IsEnabled() const {
    std::error_code ec;
    return fs::exists(EntryPath(), ec);
}

bool Autostart::Enable() const {
    std::ifstream installed(TemplatePath(), std::ios::binary);
    if (installed) {
        std::ostringstream text;
        text << installed.rdbuf();
        if (installed.good() || installed.eof())
            return WriteWhole(EntryPath(), text.str());
    }
    return WriteWhole(EntryPath(), OwnEntry());
}

bool Autostart::Disable() const {
    std::error_code ec;
    fs::remove(EntryPath(), ec);
    return !IsEnabled();
}

std::string Autostart::OwnEntry() const {
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=") +
           kAppTitle + "\nExec=" + ExecArgument(m_programFolder + "/" + kReceiverProgram) +
           "\nIcon=sigwake\nTerminal=false\nNoDisplay=true\n";
}
