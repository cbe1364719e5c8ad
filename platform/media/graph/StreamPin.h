#pragma once

// The pins of the layer's own filters. A pin belongs to one filter (its PinHost), which it
// asks for formats, connection checks and stream control. Connections are kept on both ends
// under one process-wide topology lock, because the channel scan worker walks the pins while
// the user-interface thread may rebuild the graph.

#include "platform/media/core/ComObject.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/FilterInterfaces.h"

#include <atomic>
#include <mutex>
#include <string>

class StreamPin;

// Guards every pin's connection and every filter's pin list.
std::recursive_mutex& TopologyMutex();

class PinHost {
public:
    virtual ~PinHost() = default;

    // The type the pin delivers (output) or takes (input), as a fresh record to free with
    // FreeMediaType. For pins with a stream configuration this is GetFormat's answer.
    virtual HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT SetPinFormat(StreamPin&, const AM_MEDIA_TYPE&) { return E_NOTIMPL; }
    // The card's own frame time (100 ns units) of a video capture pin; 0 when it has none.
    virtual REFERENCE_TIME NativeFrameTime(const StreamPin&) { return 0; }
    // An output pin of another filter wants to connect to this input pin with `mt`.
    virtual HRESULT AcceptInput(StreamPin&, const AM_MEDIA_TYPE&) { return S_OK; }
    // Called with the topology lock held after the pin was connected or disconnected.
    virtual void PinConnectionChanged(StreamPin&) {}
    // Stream control reached an output pin: open passes frames, closed drops them.
    virtual void PinStreamControl(StreamPin&, bool) {}
};

class StreamPin : public ComObject<IPin, IKsPropertySet, IAMStreamConfig, IAMDroppedFrames> {
public:
    enum Feature : unsigned {
        kStreamConfig = 1,  // answers IAMStreamConfig
        kDroppedFrames = 2, // answers IAMDroppedFrames
        kStreamControl = 4, // ControlStream reaches it
    };

    StreamPin(IBaseFilter* filter, PinHost* host, std::u16string name, PIN_DIRECTION dir,
              const GUID* category, unsigned features);

    // The owning filter is going away: disconnect and forget it.
    void Detach();

    const std::u16string& Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_dir; }
    bool HasCategory(const GUID& category) const { return m_hasCategory && m_category == category; }
    bool Has(Feature f) const { return (m_features & f) != 0; }
    // The other end (no reference); call with the topology lock held.
    StreamPin* Partner() const { return m_partner; }
    bool Connected() const;
    // Major type of the current connection (GUID_NULL when unconnected).
    GUID ConnectionMajorType() const;

    // Stream control state; open by default. Opening starts the pin's stream time at 0 and
    // gives it a stop (100 ns units; MAX_TIME = none): the pin then delivers buffers while the
    // stream time delivered before them is short of the stop, ends its stream with the first
    // one that is not, and holds back every later one. So a stop of one second passes a frame
    // rate's worth of frames, the last of them starting before the second is full.
    void SetStreamOpen(bool open, REFERENCE_TIME stop = MAX_TIME);
    bool StreamOpen() const { return m_open.load(); }
    // Any thread: the stream ends with the next buffer, as at a stop reached there (a
    // recording is being drained), until stream control opens the pin again.
    void EndStream() { m_stop = 0; }

    // What becomes of a buffer about to leave the pin (see DeliverThrough in StreamFilter.h).
    enum class Delivery {
        Pass,     // it goes, counted as delivered
        End,      // it is held back, and the stream downstream ends here
        HoldBack, // it is held back; the stream has ended before
    };
    // Streaming thread: a buffer lasting `duration` (100 ns units) is about to leave the pin.
    Delivery Deliver(REFERENCE_TIME duration);

    // Frame counters since the graph last started, kept by the filter's streaming code.
    void ResetCounters() {
        m_dropped = 0;
        m_notDropped = 0;
    }
    void CountDropped() { ++m_dropped; }

    // IPin
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** ppPin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* pInfo) override;
    HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
    // IKsPropertySet
    HRESULT Set(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData, DWORD cbInstanceData,
                void* pPropData, DWORD cbPropData) override;
    HRESULT Get(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData, DWORD cbInstanceData,
                void* pPropData, DWORD cbPropData, DWORD* pcbReturned) override;
    HRESULT QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) override;
    // IAMStreamConfig
    HRESULT SetFormat(AM_MEDIA_TYPE* pmt) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** ppmt) override;
    HRESULT GetNumberOfCapabilities(int* piCount, int* piSize) override;
    HRESULT GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;
    // IAMDroppedFrames
    HRESULT GetNumDropped(LONG* plDropped) override;
    HRESULT GetNumNotDropped(LONG* plNotDropped) override;

protected:
    ~StreamPin() override;
    bool Exposes(REFIID riid) const override;

private:
    void BreakConnection();

    IBaseFilter* m_filter; // not referenced: the filter owns its pins; null after Detach
    PinHost* m_host;
    std::u16string m_name;
    PIN_DIRECTION m_dir;
    bool m_hasCategory;
    GUID m_category;
    unsigned m_features;
    StreamPin* m_partner = nullptr; // guarded by TopologyMutex
    GUID m_majorType;               // guarded by TopologyMutex
    std::atomic<bool> m_open{true};
    // The stop and the stream time delivered since the pin opened: set by the thread that
    // opens the pin before its frames can flow, then advanced by the streaming thread.
    std::atomic<REFERENCE_TIME> m_stop{MAX_TIME};
    std::atomic<REFERENCE_TIME> m_streamTime{0};
    std::atomic<bool> m_ended{false}; // the stop has been reached since the pin opened
    std::atomic<LONG> m_dropped{0};
    std::atomic<LONG> m_notDropped{0};
};
