/*
 * Backs a DeviceSet with the system drivers: it initializes GStreamer on first use and makes
 * capture graph builders, filter graphs and device enumerators by class id, sharing the drivers
 * and the window host with them. DeviceFolders merges the folders of all drivers.
 */
#include "platform/media/builder/SystemBackend.h"

#include "platform/media/api/CaptureDriver.h"
#include "platform/media/builder/CaptureGraphBuilder.h"
#include "platform/media/graph/FilterGraph.h"
#include "platform/media/graph/SystemDeviceEnum.h"

#include <gst/gst.h>

#include <algorithm>
#include <mutex>

namespace {

// GStreamer once per process; it is never taken down (other graphs may still exist).
bool InitStreaming() {
    // The result of the single initialization is kept, so a failure is not retried.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = gst_init_check(nullptr, nullptr, nullptr); });
    return ok;
}

class SystemBackend : public DeviceSetBackend {
public:
    SystemBackend(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                  std::shared_ptr<VideoWindowHost> host)
        : m_drivers(std::move(drivers)), m_host(std::move(host)) {}

    HRESULT Initialize() override { return InitStreaming() ? S_OK : E_FAIL; }

    // Each call checks initialization first, so no object is made without GStreamer.
    HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) override {
        if (!InitStreaming())
            return E_FAIL;
        ComPtr<IUnknown> object;
        if (clsid == CLSID_CaptureGraphBuilder)
            object = ComPtr<IUnknown>::Attach(
                static_cast<ICaptureGraphBuilder*>(new CaptureGraphBuilder(m_host)));
        else if (clsid == CLSID_FilterGraph)
            object = ComPtr<IUnknown>::Attach(static_cast<IGraphBuilder*>(new FilterGraph(m_host)));
        else if (clsid == CLSID_SystemDeviceEnum)
            object = ComPtr<IUnknown>::Attach(
                static_cast<ICreateDevEnum*>(new SystemDeviceEnum(m_drivers)));
        else
            return REGDB_E_CLASSNOTREG;
        // The object is handed out only through riid; the local reference is released on return.
        return object->QueryInterface(riid, ppv);
    }

    std::vector<std::string> DeviceFolders() const override {
        std::vector<std::string> folders;
        // Folders keep the drivers' order; a folder named by several drivers appears once, at its
        // first place.
        for (const auto& driver : m_drivers)
            for (std::string& folder : driver->DeviceFolders())
                if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                    folders.push_back(std::move(folder));
        return folders;
    }

private:
    std::vector<std::shared_ptr<CaptureDriver>> m_drivers;
    std::shared_ptr<VideoWindowHost> m_host;
};

} // namespace

// The backend shares the drivers and the host with every object it makes.
std::shared_ptr<DeviceSetBackend>
MakeSystemBackend(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                  std::shared_ptr<VideoWindowHost> host) {
    return std::make_shared<SystemBackend>(std::move(drivers), std::move(host));
}

DeviceSet DriverDeviceSet(std::vector<std::shared_ptr<CaptureDriver>> drivers,
                          std::shared_ptr<VideoWindowHost> host) {
    return DeviceSet(MakeSystemBackend(std::move(drivers), std::move(host)));
}
