#pragma once

// A scriptable, recording stand-in for the whole media layer, for the engine's tests.
//
// FakeDeviceSet::Set() is a DeviceSet whose CoCreateInstance makes fake builders, graphs and
// device enumerators over the fake devices added here. Every call the code under test makes on
// any of these objects is recorded, in order, as one line of text, and the status of any call
// can be scripted. Objects have names; lines read
//     CoCreateInstance(CaptureGraphBuilder)
//     devenum.CreateClassEnumerator(VideoInputDevice)
//     vcap.moniker.BindToObject(IBaseFilter)
//     builder.FindInterface(CAPTURE, vcap, IAMStreamConfig)
//     builder.RenderStream(PREVIEW, vcap, null, null)
//     builder.ControlStream(CAPTURE, null, MAX, null)
//     builder.SetOutputFileName(Avi, "/tmp/a.avi")
//     graph.AddFilter(vcap)            graph.Disconnect(renderer.In)      graph.Run()
//     graph.QueryInterface(IMediaControl)
//     xbar.Route(0, 1)                 tuner.put_Channel(11, -2, -1)      tuner.put_InputType(0, 1)
//     vcap.Set(0, 4961, 2)             renderer.put_Owner(0x...)          mux.SetMasterStream(1)
//     vcap.capture.GetFormat()         vcap.capture.SetFormat(AvgTimePerFrame=667111)
// Arguments: categories CAPTURE / PREVIEW / ANALOGVIDEOIN, interface names without "IID_",
// objects and pins by name (pins as filter.pin), "null" for null pointers, MAX for MAX_TIME,
// windows in hexadecimal, text in quotes, numbers in decimal. AddRef/Release are not
// recorded; what the fake does internally (searching, connecting) is not recorded either.
//
// Scripting: Script(prefix, status) makes every call whose line starts with `prefix` return
// `status` without doing anything else (out-pointers are set to null); the longest matching
// prefix wins. Script("builder.RenderStream(PREVIEW", E_FAIL). Unscript(prefix) removes it.
// A scripted QueryInterface line makes the object deny the interface (E_NOINTERFACE).
//
// Defaults (what happens when nothing is scripted) behave like a small real card:
//  - CoCreateInstance makes "builder", "graph" (IGraphBuilder + IMediaControl +
//    IMediaEventEx) and "devenum" (second and later ones: builder2, graph2, devenum2, ...).
//  - CreateClassEnumerator answers S_OK with the devices of the category in the order they
//    were added, or S_FALSE and null when there are none. Monikers are "<device>.moniker".
//    BindToObject gives the device's filter (the same object every time).
//  - FindInterface searches the fake topology like the real builder: the filter's output pin
//    of the category, the filter, downstream of that pin, then upstream nearest first.
//  - RenderStream connects the source's pin of the category (preview falls back to the capture
//    pin with VFW_S_NOPREVIEWPIN) to a new input pin of the renderer, or to a new "renderer"
//    filter (renderer2, ...) offering IVideoWindow and added to the graph.
//  - SetOutputFileName(Avi) makes "mux" (IConfigAviMux, output pin "Out") and "writer"
//    (IFileSinkFilter, input pin "In"), connected and added to the graph.
//  - ControlStream answers S_OK when a filter concerned has an output pin of the category.
//  - Run/Pause/Stop change the graph's state; GetNumDropped/NotDropped give the pin's numbers.
//  - Crossbars route what CanRoute allows: video inputs to video outputs, audio to audio.
//  - Tuners: band by input type (antenna 2..69, cable 1..125 unless changed); AutoTune and
//    SignalPresent report a signal on the channels listed in `stations`.
//
// Threads: calls may come from any thread (the channel scan worker); the record is locked.
// Lifetime: the FakeDeviceSet keeps one reference to every object it made; objects stay valid
// while it lives. Fake objects do not reference each other (a graph does not count as holding
// its filters), so RefsHeldByOthers(name) is exactly what the code under test still holds.

#include "platform/media/core/ComObject.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/DeviceSet.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FakeDeviceSet;
class FakeFilter;

// Common part of every fake object: its name, the interfaces it answers for, the record.
class FakeObject {
public:
    FakeObject(FakeDeviceSet* owner, std::string name);
    virtual ~FakeObject() = default;

    const std::string& Name() const { return m_name; }
    // Answer (or stop answering) QueryInterface for `iid` (bases of it included).
    void Offer(REFIID iid);
    void Withhold(REFIID iid);
    bool Offers(REFIID iid) const;

    virtual ULONG RefCount() const = 0;

protected:
    // Records "<name>.<call>" and returns the scripted status, if any, in *scripted.
    bool Record(const std::string& call, HRESULT* scripted) const;
    bool ExposesRecorded(REFIID riid) const;

    FakeDeviceSet* m_owner;
    std::string m_name;
    std::set<std::string> m_offered; // interface names

    friend class FakeDeviceSet;
};

class FakePin : public ComObject<IPin, IKsPropertySet, IAMStreamConfig, IAMDroppedFrames>,
                public FakeObject {
public:
    FakePin(FakeDeviceSet* owner, FakeFilter* filter, std::string name, PIN_DIRECTION dir,
            const GUID* category);

    FakeFilter* Filter() const { return m_filter; }
    PIN_DIRECTION Direction() const { return m_dir; }
    // The pin's category (answered through IKsPropertySet); no category: no property set.
    bool HasCategory() const { return m_hasCategory; }
    const GUID& Category() const { return m_category; }
    FakePin* Partner() const { return m_partner; }
    // Connects this output pin to `input` (topology for the test; not recorded).
    void ConnectTo(FakePin& input);

    // Stream configuration (offered with Offer(IID_IAMStreamConfig)): GetFormat answers a type
    // with this major type and format type; for FORMAT_VideoInfo the block is `videoInfo`.
    GUID majorType = MEDIATYPE_Video;
    GUID formatType = FORMAT_VideoInfo;
    VIDEOINFOHEADER videoInfo;
    // Frame counters (offered with Offer(IID_IAMDroppedFrames)).
    LONG dropped = 0;
    LONG notDropped = 0;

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
    // No capabilities (E_NOTIMPL), unrecorded: a card that does not tell its own frame time.
    HRESULT GetNumberOfCapabilities(int*, int*) override { return E_NOTIMPL; }
    HRESULT GetStreamCaps(int, AM_MEDIA_TYPE**, BYTE*) override { return E_NOTIMPL; }
    // IAMDroppedFrames
    HRESULT GetNumDropped(LONG* plDropped) override;
    HRESULT GetNumNotDropped(LONG* plNotDropped) override;

    ULONG RefCount() const override;

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }

private:
    FakeFilter* m_filter;
    PIN_DIRECTION m_dir;
    bool m_hasCategory;
    GUID m_category;
    FakePin* m_partner = nullptr;
};

// A filter: any device filter (capture, crossbar, tuner) or one the builder makes (renderer,
// mux, writer). It implements every device interface; Offer() decides which it answers for.
class FakeFilter : public ComObject<IBaseFilter, IAMVideoProcAmp, IAMCrossbar, IAMTVTuner,
                                    IVideoWindow, IConfigAviMux, IFileSinkFilter>,
                   public FakeObject {
public:
    FakeFilter(FakeDeviceSet* owner, std::string name);

    // A pin, enumerated in the order added (add inputs first, as real filters list them).
    // category null: the pin has no property set.
    FakePin& AddPin(const std::string& name, PIN_DIRECTION dir, const GUID* category = nullptr);
    FakePin& Pin(const std::string& name);
    const std::vector<FakePin*>& Pins() const { return m_pins; }

    // Crossbar (Offer(IID_IAMCrossbar)): pins by index, and the current routing.
    struct CrossbarPin {
        LONG related = -1;
        LONG type = 0;
    };
    std::vector<CrossbarPin> crossbarInputs;
    std::vector<CrossbarPin> crossbarOutputs;
    std::map<LONG, LONG> routedTo; // output index -> input index

    // Tuner (Offer(IID_IAMTVTuner)).
    LONG antennaMin = 2, antennaMax = 69;
    LONG cableMin = 1, cableMax = 125;
    std::set<LONG> stations;
    LONG channel = 0;
    TunerInputType inputType = TunerInputCable;

    // Picture adjustments (Offer(IID_IAMVideoProcAmp)): properties with a range are supported.
    struct Range {
        LONG min = 0, max = 255, step = 1, def = 128, caps = VideoProcAmp_Flags_Manual;
    };
    std::map<LONG, Range> ranges;
    std::map<LONG, LONG> values;

    // Renderer window (Offer(IID_IVideoWindow)).
    OAHWND owner = 0, drain = 0;
    LONG style = 0, visible = OAFALSE;
    LONG left = 0, top = 0, width = 0, height = 0;
    // Multiplexer and writer.
    LONG masterStream = -1;
    BOOL oldIndex = FALSE;
    std::u16string fileName;

    // IBaseFilter
    HRESULT EnumPins(IEnumPins** ppEnum) override;
    HRESULT FindPin(LPCWSTR id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
    // IAMVideoProcAmp
    HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                     LONG* pCapsFlags) override;
    HRESULT Set(LONG Property, LONG lValue, LONG Flags) override;
    HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) override;
    // IAMCrossbar
    HRESULT get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) override;
    HRESULT CanRoute(LONG OutputPinIndex, LONG InputPinIndex) override;
    HRESULT Route(LONG OutputPinIndex, LONG InputPinIndex) override;
    HRESULT get_IsRoutedTo(LONG OutputPinIndex, LONG* InputPinIndex) override;
    HRESULT get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                LONG* PhysicalType) override;
    // IAMTuner / IAMTVTuner
    HRESULT put_Channel(LONG lChannel, LONG lVideoSubChannel, LONG lAudioSubChannel) override;
    HRESULT get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) override;
    HRESULT ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) override;
    HRESULT put_CountryCode(LONG lCountryCode) override;
    HRESULT get_CountryCode(LONG* plCountryCode) override;
    HRESULT SignalPresent(LONG* plSignalStrength) override;
    HRESULT AutoTune(LONG lChannel, LONG* plFoundSignal) override;
    HRESULT StoreAutoTune() override;
    HRESULT get_NumInputConnections(LONG* plNumInputConnections) override;
    HRESULT put_InputType(LONG lIndex, TunerInputType InputType) override;
    HRESULT get_InputType(LONG lIndex, TunerInputType* pInputType) override;
    HRESULT put_ConnectInput(LONG lIndex) override;
    HRESULT get_ConnectInput(LONG* plIndex) override;
    HRESULT get_VideoFrequency(LONG* lFreq) override;
    HRESULT get_AudioFrequency(LONG* lFreq) override;
    // IVideoWindow
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT get_MessageDrain(OAHWND* drain) override;
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT get_WindowStyle(LONG* style) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    // IConfigAviMux
    HRESULT SetMasterStream(LONG iStream) override;
    HRESULT GetMasterStream(LONG* pStream) override;
    HRESULT SetOutputCompatibilityIndex(BOOL fOldIndex) override;
    HRESULT GetOutputCompatibilityIndex(BOOL* pfOldIndex) override;
    // IFileSinkFilter
    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    ULONG RefCount() const override;
    IFilterGraph* Graph() const { return m_graph; }

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }

private:
    std::vector<FakePin*> m_pins; // owned through the set's references
    IFilterGraph* m_graph = nullptr;
};

class FakeDeviceSet {
public:
    FakeDeviceSet();
    ~FakeDeviceSet();
    FakeDeviceSet(const FakeDeviceSet&) = delete;
    FakeDeviceSet& operator=(const FakeDeviceSet&) = delete;

    // The DeviceSet to hand to the code under test. It must not outlive this object.
    DeviceSet Set();

    // Devices, listed by the enumerator in the order added.
    FakeFilter& AddVideoDevice(const std::string& name);
    FakeFilter& AddAudioDevice(const std::string& name);
    // A filter that is no device of its own (crossbar, tuner, ...).
    FakeFilter& AddFilter(const std::string& name);
    FakeFilter& Filter(const std::string& name);
    bool HasObject(const std::string& name) const;
    // References held on the named object by anyone but this set.
    ULONG RefsHeldByOthers(const std::string& name) const;

    // A card shaped like the virtual TV card: video device `vcap` (input pin "VideoIn" of
    // category ANALOGVIDEOIN; output pins "capture" and "preview", the capture pin with
    // IAMStreamConfig (VideoInfo, 640x480) and IAMDroppedFrames; IAMVideoProcAmp with
    // brightness/contrast 0..10000, hue -180..180, saturation 0..10000), crossbar `xbar`
    // (inputs 0 S-video, 1 tuner, 2 composite, 3 tuner audio, 4 line audio; outputs 0 video
    // decoder, 1 audio decoder; tuner video related to tuner audio, the others to line audio)
    // feeding vcap.VideoIn, tuner `tuner` feeding the crossbar's tuner inputs, and audio
    // device `acap` (capture pin with IAMStreamConfig, audio format). Returns vcap.
    FakeFilter& AddStandardCard();

    // The record.
    std::vector<std::string> Calls() const;
    // Only the lines starting with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const;
    void ClearCalls();

    void Script(const std::string& prefix, HRESULT status);
    void Unscript(const std::string& prefix);

    // Filters currently in the named graph, in the order added.
    std::vector<std::string> FiltersInGraph(const std::string& graph = "graph") const;
    // The named graph's state (State_Stopped, ...).
    OAFilterState GraphState(const std::string& graph = "graph") const;
    // An event the named graph's GetEvent hands out next (EC_ERRORABORT: `cause` as param2).
    struct Event {
        LONG code = 0;
        HRESULT status = S_OK;
        std::string cause;
    };
    void QueueEvent(const Event& event, const std::string& graph = "graph");

    // --- used by the fake objects ---
    bool Record(const std::string& line, HRESULT* scripted);
    std::string UniqueName(const std::string& base);
    void Keep(const std::string& name, IUnknown* object, FakeObject* fake);
    FakeObject* Object(const std::string& name) const;
    const std::vector<FakeFilter*>& Devices(REFCLSID category) const;

private:
    class Backend;
    struct Entry {
        IUnknown* object;
        FakeObject* fake;
    };

    mutable std::recursive_mutex m_mutex; // guards everything below
    std::vector<std::string> m_calls;
    std::map<std::string, HRESULT> m_script;
    std::map<std::string, Entry> m_objects; // one reference each
    std::vector<std::string> m_order;       // creation order, for release in reverse
    std::vector<FakeFilter*> m_videoDevices;
    std::vector<FakeFilter*> m_audioDevices;
    std::shared_ptr<Backend> m_backend;
};
