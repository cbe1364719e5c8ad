#pragma once

// The system device enumerator: capture devices by category, each named by a moniker that
// binds to the device's filter.
//
// Order: the same every time within a run and across runs on the same machine: the devices
// of each driver in the driver's order (real capture cards first, then the virtual TV card).

#include "platform/media/api/FilterInterfaces.h"

struct IBindCtx; // never used: pass null

inline constexpr IID IID_ICreateDevEnum{
    0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_IEnumMoniker{0x00000102, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMoniker{0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IMoniker : IUnknown {
    static constexpr const IID& iid = IID_IMoniker;

    // The device's filter for riidResult == IID_IBaseFilter (a new filter object each time),
    // referenced. pbc and pmkToLeft: null.
    virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult,
                                 void** ppvResult) = 0;
    // The device's name for people, as task memory (CoTaskMemFree).
    virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft,
                                   LPOLESTR* ppszDisplayName) = 0;

protected:
    ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
    static constexpr const IID& iid = IID_IEnumMoniker;

    // Up to celt referenced monikers; S_OK when all were fetched, S_FALSE when fewer remained.
    virtual HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMoniker() = default;
};

struct ICreateDevEnum : IUnknown {
    static constexpr const IID& iid = IID_ICreateDevEnum;

    // S_OK and an enumerator when at least one device of the category exists; S_FALSE and
    // null when none does. dwFlags: 0.
    virtual HRESULT CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                          DWORD dwFlags) = 0;

protected:
    ~ICreateDevEnum() = default;
};
