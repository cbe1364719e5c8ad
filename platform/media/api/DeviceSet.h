#pragma once

// Where a program's media objects come from: the object factory (CoCreateInstance) for the
// capture graph builder, the filter graph and the system device enumerator, over one set of
// capture devices.
//
// A DeviceSet is a small value (copies share the same devices). Programs use the machine's
// set (SystemDeviceSet in platform/media/drivers/DriverTable.h); a set over chosen drivers
// comes from DriverDeviceSet (platform/media/builder/SystemBackend.h); tests of the engine's
// logic pass the scriptable fake of tests/support/media.

#include "platform/media/api/DeviceEnumeration.h"
#include "platform/media/api/GraphInterfaces.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr CLSID CLSID_CaptureGraphBuilder{
    0xBF87B6E0, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_FilterGraph{
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr CLSID CLSID_SystemDeviceEnum{
    0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

// What a DeviceSet is made of: the real layer, or the fake.
class DeviceSetBackend {
public:
    virtual ~DeviceSetBackend() = default;

    // A new object of class `clsid` with interface `riid`, referenced into *ppv.
    // REGDB_E_CLASSNOTREG for a class the set does not make.
    virtual HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) = 0;
    virtual HRESULT Initialize() { return S_OK; }
    virtual void Uninitialize() {}
    // See DeviceSet::DeviceFolders.
    virtual std::vector<std::string> DeviceFolders() const { return {}; }
};

class DeviceSet {
public:
    explicit DeviceSet(std::shared_ptr<DeviceSetBackend> backend);

    // Makes the layer usable on the calling thread (initialises GStreamer once per process).
    // Always S_OK or S_FALSE (already initialised), as the engine ignores it anyway.
    HRESULT CoInitialize(void* reserved = nullptr);
    void CoUninitialize();

    // pUnkOuter must be null (CLASS_E_NOAGGREGATION otherwise); dwClsContext is accepted as
    // given. CLSID_CaptureGraphBuilder, CLSID_FilterGraph, CLSID_SystemDeviceEnum.
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                             void** ppv) const;

    // The folders where the set's capture devices appear and vanish (device nodes such as
    // /dev/video0), each once; empty when none of its devices can come or go.
    std::vector<std::string> DeviceFolders() const;

    DeviceSetBackend* Backend() const { return m_backend.get(); }

private:
    std::shared_ptr<DeviceSetBackend> m_backend;
};
