/*
 * Supplies a backend whose CreateInstance answers REGDB_E_CLASSNOTREG for every class and ignores
 * the given drivers and host. MachineDrivers returns an empty list.
 */
#include "platform/media/SystemBackend.h"

#include "platform/media/CaptureDriver.h"

namespace {

class SystemBackend : public DeviceSetBackend {
public:
    HRESULT CreateInstance(REFCLSID, REFIID, void**) override { return REGDB_E_CLASSNOTREG; }
};

} // namespace

std::shared_ptr<DeviceSetBackend> MakeSystemBackend(std::vector<std::shared_ptr<CaptureDriver>>,
                                                    std::shared_ptr<VideoWindowHost>) {
    return std::make_shared<SystemBackend>();
}

std::vector<std::shared_ptr<CaptureDriver>> MachineDrivers() {
    return {};
}
