// Any stored value, of any type and size, under any of the names the programs read: the
// reading rules never overrun, give the stored bytes or the default exactly as they promise,
// and the placement computed from it stays on the desktop.
//
// Input: byte 0 picks the type, byte 1 the name, byte 2 the reader's buffer size; the rest is
// the value's bytes. The store lives in a private folder on tmpfs for the whole run.

#include "common/RemotePortSettings.h"
#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/WindowPlacement.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace settings;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

struct Stored {
    const char* key;
    const char* name;
};

constexpr Stored kNames[] = {
    {kChannelKey, kTV},         {kChannelKey, kCATV},       {kChannelKey, kTVChannel},
    {kVideoKey, kCapture},      {kPositionKey, kPanelLeft}, {kPositionKey, kVideoWidthRead},
    {kPortsKey, kPortNames[0]}, {kPortsKey, kPortNames[1]}, {kAudioKey, kSelection},
};

constexpr DWORD kTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ};

void PrivateStore() {
    static bool done = false;
    if (done)
        return;
    done = true;
    char folder[] = "/dev/shm/vondra-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    setenv("XDG_CONFIG_HOME", folder, 1);
}

// The string rule: the stored bytes up to their first zero when they fit the buffer with a
// terminator, else the default cut to the buffer.
void CheckString(const SettingsKey& key, const char* name, const std::vector<BYTE>& bytes,
                 DWORD size) {
    const char* def = "default";
    std::vector<char> buffer(size + 1, '\x7f'); // one guard byte past the buffer
    const bool used = key.ReadString(name, buffer.data(), size, def);
    Check(buffer[size] == '\x7f');
    const char* end = static_cast<const char*>(std::memchr(buffer.data(), 0, size));
    Check(end != nullptr);
    const std::string got(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    const bool fits = bytes.size() <= size && (zero != nullptr || bytes.size() < size);
    Check(used == fits);
    if (fits) {
        const std::size_t length =
            zero ? static_cast<const BYTE*>(zero) - bytes.data() : bytes.size();
        Check(got == std::string(reinterpret_cast<const char*>(bytes.data()), length));
    } else {
        Check(got == std::string(def).substr(0, size - 1));
    }
}

void CheckNumber(const SettingsKey& key, const char* name, const std::vector<BYTE>& bytes) {
    const auto raw = key.ReadRaw(name);
    Check(raw.has_value() == (bytes.size() <= kNumberSize));
    if (!raw)
        return Check(key.ReadNumber(name, 12345) == 12345);
    DWORD expected = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        expected |= DWORD(bytes[i]) << (8 * i);
    Check(*raw == expected);
    Check(key.ReadNumber(name, 12345) == LOWORD(expected));
}

void CheckPlacement() {
    const RECT desktop{0, 0, 1024, 768};
    const WindowPlacement placement = LoadPlacement(desktop);
    Check(placement.panel.left >= desktop.left && placement.panel.left <= desktop.right);
    Check(placement.panel.top >= desktop.top && placement.panel.top <= desktop.bottom);
    Check(placement.video.right - placement.video.left <= 1600);
    Check(placement.video.bottom - placement.video.top <= 1200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    PrivateStore();
    const DWORD type = kTypes[data[0] % std::size(kTypes)];
    const Stored& stored = kNames[data[1] % std::size(kNames)];
    const DWORD bufferSize = 1 + data[2]; // 1..256
    const std::vector<BYTE> bytes(data + 3, data + size);

    SettingsKey key(stored.key);
    Check(key.IsOpen());
    Check(RegSetValueExA(key.Handle(), stored.name, 0, type, bytes.data(),
                         static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS);
    CheckNumber(key, stored.name, bytes);
    CheckString(key, stored.name, bytes, bufferSize);
    if (std::strcmp(stored.key, kPositionKey) == 0)
        CheckPlacement();
    if (std::strcmp(stored.key, kPortsKey) == 0)
        Check(PortDevice(stored.name == kPortNames[0] ? 0 : 1).size() < kPortDeviceBufferSize);

    // The receiver's port index: the same bytes as the default value of its sub-key.
    HKEY port = nullptr;
    Check(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kRemoteKey) + "\\" + kRmPort).c_str(), 0,
                          nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &port,
                          nullptr) == ERROR_SUCCESS);
    Check(RegSetValueExA(port, "", 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) ==
          ERROR_SUCCESS);
    RegCloseKey(port);
    // It is read as terminated text of at most 11 bytes, else the default index.
    std::string text(bytes.begin(), bytes.end());
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    const int expected = text.size() <= static_cast<std::size_t>(kRmPortBufferSize)
                             ? std::atoi(text.c_str())
                             : kDefaultPortIndex;
    Check(ReadPortIndex() == expected);
    return 0;
}
