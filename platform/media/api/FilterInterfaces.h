#pragma once

// Filters and their pins, and the property set through which a pin tells its category.
//
// Pins of a filter are enumerated in a fixed order: the filter's input pins first, then its
// output pins. Pins are connected output -> input; both ends report the same connection.
// Threads: these calls are made on the user-interface thread (the channel scan worker also
// looks filters and pins up); the implementations are safe for that.

#include "platform/media/core/MediaTypes.h"

struct IFilterGraph;
struct IBaseFilter;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

constexpr int MAX_PIN_NAME = 128;
constexpr int MAX_FILTER_NAME = 128;

// pFilter carries a reference: the caller releases it.
struct PIN_INFO {
    IBaseFilter* pFilter = nullptr;
    PIN_DIRECTION dir = PINDIR_INPUT;
    WCHAR achName[MAX_PIN_NAME] = {};
};

// pGraph carries a reference when set: the caller releases it.
struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME] = {};
    IFilterGraph* pGraph = nullptr;
};

inline constexpr IID IID_IPin{
    0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IEnumPins{
    0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IEnumFilters{
    0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IBaseFilter{
    0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IKsPropertySet{
    0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

struct IPin : IUnknown {
    static constexpr const IID& iid = IID_IPin;

    // Connects this output pin to `receivePin` (an input pin), with `pmt` or a type both accept.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) = 0;
    // Called on an input pin by the output pin connecting to it.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) = 0;
    // Breaks this end of the connection: S_OK when it was connected, S_FALSE when not.
    virtual HRESULT Disconnect() = 0;
    // The pin at the other end, referenced; VFW_E_NOT_CONNECTED (and null) when unconnected.
    virtual HRESULT ConnectedTo(IPin** ppPin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* pInfo) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;

protected:
    ~IPin() = default;
};

struct IEnumPins : IUnknown {
    static constexpr const IID& iid = IID_IEnumPins;

    // Up to cPins referenced pins; S_OK when all were fetched, S_FALSE when fewer remained.
    virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumPins() = default;
};

struct IBaseFilter : IUnknown {
    static constexpr const IID& iid = IID_IBaseFilter;

    virtual HRESULT EnumPins(IEnumPins** ppEnum) = 0;
    virtual HRESULT FindPin(LPCWSTR id, IPin** ppPin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* pInfo) = 0;
    // Told by the graph when the filter is added (graph set) or removed (graph null). The
    // filter does not hold a reference on its graph.
    virtual HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IEnumFilters : IUnknown {
    static constexpr const IID& iid = IID_IEnumFilters;

    virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cFilters) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumFilters() = default;
};

// Property set of a pin.
inline constexpr GUID AMPROPSETID_Pin{
    0x9B00F101, 0x1567, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0; // data: one GUID
constexpr DWORD AMPROPERTY_PIN_MEDIUM = 1;

constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

struct IKsPropertySet : IUnknown {
    static constexpr const IID& iid = IID_IKsPropertySet;

    virtual HRESULT Set(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData,
                        DWORD cbInstanceData, void* pPropData, DWORD cbPropData) = 0;
    // For AMPROPSETID_Pin / AMPROPERTY_PIN_CATEGORY: the pin's category GUID into pPropData
    // (cbPropData at least sizeof(GUID)); *pcbReturned = sizeof(GUID).
    virtual HRESULT Get(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData,
                        DWORD cbInstanceData, void* pPropData, DWORD cbPropData,
                        DWORD* pcbReturned) = 0;
    virtual HRESULT QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) = 0;

protected:
    ~IKsPropertySet() = default;
};
