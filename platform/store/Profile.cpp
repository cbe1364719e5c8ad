// The win.ini profile calls over the INI file "win.ini" of the configuration folder.
// A write is read-modify-write under the folder's profile lock, then an atomic replace
// (temporary file, fsync, rename, fsync of the folder), so a reader sees the old or the new
// file and two writers never lose each other's keys.

#include "platform/store/Registry.h"

#include "platform/store/FileLock.h"
#include "platform/store/RegistryDatabase.h"
#include "platform/store/ProfileFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using store::ProfileFile;

std::string ProfilePath() {
    return store::ConfigFolder() + "/win.ini";
}

ProfileFile ReadProfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ProfileFile(text.str());
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& text, int* error) {
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *error = errno;
        return false;
    }
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok)
        *error = errno;
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable once the folder is synced.
    std::string folder = path.substr(0, path.rfind('/'));
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Copies `text` into `out` truncated to `size` - 1 bytes and terminated; the count copied.
DWORD CopyOut(const std::string& text, char* out, DWORD size) {
    if (!out || size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// A list of names, each terminated, with a final extra terminator, truncated to fit.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size) {
    if (!out || size < 2) {
        if (out && size == 1)
            out[0] = '\0';
        return 0;
    }
    std::size_t used = 0;
    for (const auto& name : names) {
        if (used + name.size() + 2 > size)
            break;
        std::memcpy(out + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    out[used] = '\0';
    if (used == 0)
        out[1] = '\0';
    return static_cast<DWORD>(used);
}

} // namespace

DWORD GetProfileStringA(const char* appName, const char* keyName, const char* defaultText,
                        char* returned, DWORD size) {
    ProfileFile file = ReadProfile(ProfilePath());
    if (!appName)
        return CopyList(file.Sections(), returned, size);
    if (!keyName)
        return CopyList(file.Keys(appName), returned, size);
    if (auto value = file.Get(appName, keyName))
        return CopyOut(*value, returned, size);
    // The default loses its trailing blanks, as the profile calls have always done.
    std::string fallback = defaultText ? defaultText : "";
    fallback.erase(fallback.find_last_not_of(' ') + 1);
    return CopyOut(fallback, returned, size);
}

UINT GetProfileIntA(const char* appName, const char* keyName, int defaultValue) {
    if (!appName || !keyName)
        return static_cast<UINT>(defaultValue);
    auto value = ReadProfile(ProfilePath()).Get(appName, keyName);
    if (!value)
        return static_cast<UINT>(defaultValue);
    // Leading decimal digits with an optional sign, or 0x and hexadecimal digits; anything
    // else reads as 0.
    const char* p = value->c_str();
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return static_cast<UINT>(std::strtoul(p + 2, nullptr, 16));
    return static_cast<UINT>(std::strtol(p, nullptr, 10));
}

BOOL WriteProfileStringA(const char* appName, const char* keyName, const char* text) {
    if (!appName || !ProfileFile::ValidName(appName, true))
        return FALSE;
    if (keyName && !ProfileFile::ValidName(keyName, false))
        return FALSE;
    if (text && !ProfileFile::ValidValue(text))
        return FALSE;
    const std::string path = ProfilePath();
    store::FileLock lock(path + ".lock");
    ProfileFile file = ReadProfile(path);
    if (!keyName)
        file.RemoveSection(appName);
    else if (!text)
        file.RemoveKey(appName, keyName);
    else
        file.Set(appName, keyName, text);
    int error = 0;
    if (ReplaceFile(path, file.Text(), &error))
        return TRUE;
    store::Notice notice;
    notice.kind = store::Notice::Unwritable;
    notice.file = path;
    char reason[256];
    notice.reason = strerror_r(error, reason, sizeof reason);
    store::RegistryDatabase::Tell(notice);
    return FALSE;
}
