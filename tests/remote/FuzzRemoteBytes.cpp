// libFuzzer target on the receiver's byte path: any run of received bytes is delivered one
// key per byte, in order, each the table's key or 0, with the hand-over protocol intact.

#include "remote/CRemotePort.h"
#include "remote/RemoteKeyTable.h"
#include "remote/RemoteResources.h"

#include <cstdlib>
#include <vector>

namespace {

class RecordingOwner : public RemotePortOwner {
public:
    void Queue(std::function<void()> call) override { call(); }
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_REMOTE_KEY || lParam != 0 || wParam > 0xFFFF)
            std::abort();
        keys.push_back(static_cast<WORD>(wParam));
        return 0;
    }
    void ShowPortMessage(const std::string&) override { std::abort(); }
    std::vector<WORD> keys;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingOwner owner;
    CRemotePort port(&owner);
    port.TranslateCodes(data, static_cast<DWORD>(size));
    if (owner.keys.size() != size)
        std::abort();
    for (std::size_t i = 0; i < size; ++i) {
        WORD expected = 0;
        for (const RemoteKeyEntry& entry : RemoteKeyTable) {
            if (entry.code == data[i])
                expected = entry.virtualKey;
        }
        if (owner.keys[i] != expected)
            std::abort();
    }
    return 0;
}
