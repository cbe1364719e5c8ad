/*
 * Fakes the COM objects a capture program creates (filter graph, capture graph builder, system
 * device enumerator, monikers and their enumerator) and keeps each one, under a unique name, in
 * FakeDeviceSet's table, which holds one reference of its own. Each fake method first passes a
 * text of the call to Record. Record logs it for Calls() and, when a scripted prefix matches,
 * makes the method return the scripted HRESULT before doing anything else. Work that the fakes do
 * for each other runs under a Quiet guard, which keeps it out of the log and out of the script's
 * reach.
 */
#include "tests/support/media/FakeDeviceSet.h"

#include "tests/support/media/FakeNames.h"
#include "platform/media/api/Enumerator.h"
#include "platform/media/api/InterfaceSearch.h"

#include <algorithm>
#include <cstring>
#include <deque>

using fake::GuidName;
using fake::Hex;
using fake::ObjectName;
using fake::Quiet;

namespace {

using FakeFilterEnum = Enumerator<IEnumFilters, IBaseFilter>;

// Holds the filters it was given, in order, a queue of events for GetEvent, and the state that
// Run, Pause and Stop set.
class FakeGraph : public ComObject<IGraphBuilder, IMediaControl, IMediaEventEx>, public FakeObject {
public:
    FakeGraph(FakeDeviceSet* owner, std::string name) : FakeObject(owner, std::move(name)) {
        Offer(IID_IGraphBuilder);
        Offer(IID_IMediaControl);
        Offer(IID_IMediaEventEx);
    }
    // AddRef followed by Release returns the current count and leaves it unchanged; the const_cast
    // is needed because both are non-const COM calls. Every fake below reads its count this way.
    ULONG RefCount() const override {
        auto* self = const_cast<FakeGraph*>(this);
        self->AddRef();
        return self->Release();
    }

    // Not referenced: the set keeps every fake object alive, and the references the code under
    // test holds stay countable (RefsHeldByOthers).
    std::vector<IBaseFilter*> filters;
    std::deque<FakeDeviceSet::Event> events; // what GetEvent hands out, in order
    FakeDeviceSet::Event held;               // the last one handed out (its cause text)
    // Only Run, Pause and Stop change it, and only when they are not scripted to fail; GetState
    // reports it.
    OAFilterState state = State_Stopped;

    HRESULT AddFilter(IBaseFilter* f, LPCWSTR name) override {
        HRESULT status;
        // The call is recorded before the null check, so a scripted failure also applies to a null
        // filter.
        if (Record("AddFilter(" + ObjectName(f) + ")", &status))
            return status;
        if (!f)
            return E_POINTER;
        // JoinFilterGraph runs quietly, so whatever the filter records during the join stays out
        // of the log.
        Quiet quiet;
        filters.push_back(f);
        f->JoinFilterGraph(this, name);
        return S_OK;
    }
    HRESULT RemoveFilter(IBaseFilter* f) override {
        HRESULT status;
        if (Record("RemoveFilter(" + ObjectName(f) + ")", &status))
            return status;
        auto it = std::find(filters.begin(), filters.end(), f);
        if (it == filters.end())
            return VFW_E_NOT_FOUND;
        Quiet quiet;
        // Before the filter leaves the graph, each of its pins is cut loose on both sides. The
        // partner is disconnected only when it points back at this pin, and then the pin itself is
        // disconnected.
        if (auto* ff = dynamic_cast<FakeFilter*>(f)) {
            for (FakePin* p : ff->Pins()) {
                if (FakePin* other = p->Partner(); other && other->Partner() == p)
                    other->Disconnect();
                p->Disconnect();
            }
        }
        f->JoinFilterGraph(nullptr, nullptr);
        filters.erase(it);
        return S_OK;
    }
    HRESULT EnumFilters(IEnumFilters** pp) override {
        HRESULT status;
        if (Record("EnumFilters()", &status))
            return status;
        if (!pp)
            return E_POINTER;
        *pp = new FakeFilterEnum({filters.begin(), filters.end()});
        return S_OK;
    }
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override {
        HRESULT status;
        if (Record("ConnectDirect(" + ObjectName(out) + ", " + ObjectName(in) + ")", &status))
            return status;
        if (!out || !in)
            return E_POINTER;
        Quiet quiet;
        return out->Connect(in, mt);
    }
    HRESULT Disconnect(IPin* pin) override {
        HRESULT status;
        if (Record("Disconnect(" + ObjectName(pin) + ")", &status))
            return status;
        if (!pin)
            return E_POINTER;
        Quiet quiet;
        return pin->Disconnect();
    }
    HRESULT Connect(IPin* out, IPin* in) override {
        HRESULT status;
        if (Record("Connect(" + ObjectName(out) + ", " + ObjectName(in) + ")", &status))
            return status;
        if (!out || !in)
            return E_POINTER;
        Quiet quiet;
        // Same as ConnectDirect except that nullptr goes to the output pin in place of a media
        // type.
        return out->Connect(in, nullptr);
    }
    HRESULT Run() override { return Change("Run()", State_Running); }
    HRESULT Pause() override { return Change("Pause()", State_Paused); }
    HRESULT Stop() override { return Change("Stop()", State_Stopped); }
    HRESULT GetState(LONG, OAFilterState* pfs) override {
        HRESULT status;
        if (Record("GetState()", &status))
            return status;
        if (!pfs)
            return E_POINTER;
        *pfs = state;
        return S_OK;
    }
    // Hands out queued events oldest first. p2 points into held's cause text, so the pointer stays
    // valid until the next event is taken. With nothing queued or any out pointer null, it zeroes
    // the out values it has and returns E_ABORT without waiting; the timeout only appears in the
    // logged text.
    HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG timeout) override {
        HRESULT status;
        if (Record("GetEvent(" + std::to_string(timeout) + ")", &status))
            return status;
        if (!events.empty() && code && p1 && p2) {
            held = std::move(events.front());
            events.pop_front();
            *code = held.code;
            *p1 = held.status;
            *p2 = held.cause.empty() ? 0 : reinterpret_cast<LONG_PTR>(held.cause.c_str());
            return S_OK;
        }
        if (code)
            *code = 0;
        if (p1)
            *p1 = 0;
        if (p2)
            *p2 = 0;
        return E_ABORT;
    }
    // There is nothing to free, because p2 belongs to held; the call is also not recorded.
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
    // Only records the call; no window is ever notified, so tests drain events through GetEvent.
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR data) override {
        HRESULT status;
        if (Record("SetNotifyWindow(" + Hex(static_cast<std::uint64_t>(hwnd)) + ", " +
                       std::to_string(msg) + ", " + std::to_string(data) + ")",
                   &status))
            return status;
        return S_OK;
    }

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }

private:
    // Shared by Run, Pause and Stop; a scripted failure leaves the state unchanged.
    HRESULT Change(const std::string& call, OAFilterState to) {
        HRESULT status;
        if (Record(call, &status))
            return status;
        state = to;
        return S_OK;
    }
};

// Works on the graph given to SetFiltergraph and creates mux, writer, tee and renderer filters in
// the set as the code under test asks for them.
class FakeBuilder : public ComObject<ICaptureGraphBuilder>, public FakeObject {
public:
    FakeBuilder(FakeDeviceSet* owner, std::string name) : FakeObject(owner, std::move(name)) {
        Offer(IID_ICaptureGraphBuilder);
    }
    ULONG RefCount() const override {
        auto* self = const_cast<FakeBuilder*>(this);
        self->AddRef();
        return self->Release();
    }

    HRESULT SetFiltergraph(IGraphBuilder* g) override {
        HRESULT status;
        if (Record("SetFiltergraph(" + ObjectName(g) + ")", &status))
            return status;
        m_graph = g; // not referenced, see FakeGraph::filters
        return S_OK;
    }
    HRESULT GetFiltergraph(IGraphBuilder** pp) override {
        HRESULT status;
        if (Record("GetFiltergraph()", &status))
            return status;
        if (!pp)
            return E_POINTER;
        *pp = ComPtr<IGraphBuilder>(m_graph).Detach();
        // E_UNEXPECTED means SetFiltergraph was never called.
        return m_graph ? S_OK : E_UNEXPECTED;
    }
    HRESULT SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** ppf,
                              IFileSinkFilter** ppSink) override {
        // Out pointers are cleared before Record, so every failure, scripted ones included, leaves
        // them null.
        if (ppf)
            *ppf = nullptr;
        if (ppSink)
            *ppSink = nullptr;
        HRESULT status;
        if (Record("SetOutputFileName(" + GuidName(type) + ", \"" + Utf8(file) + "\")", &status))
            return status;
        if (!type || !file)
            return E_POINTER;
        // Only the three subtypes MEDIASUBTYPE_Avi, MEDIASUBTYPE_MatroskaFfv1 and
        // MEDIASUBTYPE_Mp4H264 are accepted; anything else gives E_INVALIDARG.
        if (!(*type == MEDIASUBTYPE_Avi) && !(*type == MEDIASUBTYPE_MatroskaFfv1) &&
            !(*type == MEDIASUBTYPE_Mp4H264))
            return E_INVALIDARG;
        if (!m_graph)
            return E_UNEXPECTED;
        Quiet quiet;
        // Creates a mux offering IConfigAviMux whose Out pin is already connected to the In pin of
        // a writer that offers IFileSinkFilter and holds the file name; both then join the graph.
        // A second call makes mux2 and writer2.
        FakeFilter& mux = m_owner->AddFilter(m_owner->UniqueName("mux"));
        mux.Offer(IID_IConfigAviMux);
        FakeFilter& writer = m_owner->AddFilter(m_owner->UniqueName("writer"));
        writer.Offer(IID_IFileSinkFilter);
        writer.fileName = file;
        FakePin& in = writer.AddPin("In", PINDIR_INPUT);
        mux.AddPin("Out", PINDIR_OUTPUT).ConnectTo(in);
        m_graph->AddFilter(&mux, nullptr);
        m_graph->AddFilter(&writer, nullptr);
        if (ppf)
            *ppf = ComPtr<IBaseFilter>(&mux).Detach();
        if (ppSink)
            *ppSink = ComPtr<IFileSinkFilter>(&writer).Detach();
        return S_OK;
    }
    HRESULT FindInterface(const GUID* category, IBaseFilter* f, REFIID riid,
                          void** ppint) override {
        // ppint is cleared first so that a scripted failure leaves it null.
        if (ppint)
            *ppint = nullptr;
        HRESULT status;
        if (Record("FindInterface(" + GuidName(category) + ", " + ObjectName(f) + ", " +
                       GuidName(riid) + ")",
                   &status))
            return status;
        // The search runs quietly, so its internal lookups are not logged, but QueryInterface
        // denials in the script still apply to them.
        Quiet quiet;
        return SearchInterface(category, f, riid, ppint);
    }
    HRESULT RenderStream(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override {
        HRESULT status;
        if (Record("RenderStream(" + GuidName(category) + ", " + ObjectName(source) + ", " +
                       ObjectName(compressor) + ", " + ObjectName(renderer) + ")",
                   &status))
            return status;
        Quiet quiet;
        auto* src = dynamic_cast<FakeFilter*>(source);
        if (!src || !m_graph)
            return E_FAIL;
        HRESULT result = S_OK;
        // Takes the source's output pin of the requested category. A preview request on a filter
        // that has no preview pin falls back to the capture pin and returns VFW_S_NOPREVIEWPIN. If
        // that capture pin already feeds something, SmartTee puts a tee in between and its Preview
        // pin is used.
        FakePin* pin = category ? PinOf(*src, *category) : nullptr;
        if (!pin && category && *category == PIN_CATEGORY_PREVIEW) {
            pin = PinOf(*src, PIN_CATEGORY_CAPTURE);
            result = VFW_S_NOPREVIEWPIN;
            if (pin && pin->Partner())
                pin = SmartTee(*pin);
        }
        // A null category never finds a pin, and a pin that is already connected is not rendered
        // again.
        if (!pin || pin->Partner())
            return E_FAIL;
        // Without a renderer, a new one named renderer, renderer2, and so on is made with one In
        // pin and joins the graph. A given renderer gets a fresh input pin named after its pin
        // count, such as In3 when it already has three pins.
        FakeFilter* target = dynamic_cast<FakeFilter*>(renderer);
        if (!target) {
            target = &m_owner->AddFilter(m_owner->UniqueName("renderer"));
            target->Offer(IID_IVideoWindow);
            target->AddPin("In", PINDIR_INPUT);
            m_graph->AddFilter(target, nullptr);
        } else {
            const std::string pinName = "In" + std::to_string(target->Pins().size());
            target->AddPin(pinName, PINDIR_INPUT);
        }
        FakePin* in = nullptr;
        // The loop keeps the last free input pin it finds.
        for (FakePin* p : target->Pins())
            if (p->Direction() == PINDIR_INPUT && !p->Partner())
                in = p;
        if (!in)
            return E_FAIL;
        pin->ConnectTo(*in);
        return result;
    }
    HRESULT ControlStream(const GUID* category, IBaseFilter* f, REFERENCE_TIME* start,
                          REFERENCE_TIME* stop, WORD, WORD) override {
        HRESULT status;
        if (Record("ControlStream(" + GuidName(category) + ", " + ObjectName(f) + ", " +
                       fake::TimeName(start) + ", " + fake::TimeName(stop) + ")",
                   &status))
            return status;
        Quiet quiet;
        // With a filter given, only that filter is checked; with null, every fake filter in the
        // builder's graph is checked. Success needs one of them to have an output pin of the
        // category; start and stop are only logged.
        std::vector<FakeFilter*> concerned;
        if (f) {
            if (auto* ff = dynamic_cast<FakeFilter*>(f))
                concerned.push_back(ff);
        } else if (auto* g = dynamic_cast<FakeGraph*>(m_graph)) {
            for (IBaseFilter* x : g->filters)
                if (auto* ff = dynamic_cast<FakeFilter*>(x))
                    concerned.push_back(ff);
        }
        for (FakeFilter* ff : concerned)
            if (category && PinOf(*ff, *category))
                return S_OK;
        return E_FAIL;
    }

private:
    // Returns the first output pin whose category equals the requested one; pins without a
    // category never match.
    static FakePin* PinOf(FakeFilter& f, const GUID& category) {
        for (FakePin* p : f.Pins())
            if (p->Direction() == PINDIR_OUTPUT && p->HasCategory() && p->Category() == category)
                return p;
        return nullptr;
    }
    // Splits a capture pin that already feeds something: capture -> tee, tee.Capture -> the
    // old partner; the tee's free Preview pin is returned.
    FakePin* SmartTee(FakePin& capture) {
        FakeFilter& tee = m_owner->AddFilter(m_owner->UniqueName("tee"));
        FakePin& in = tee.AddPin("Input", PINDIR_INPUT);
        FakePin& out = tee.AddPin("Capture", PINDIR_OUTPUT);
        FakePin& preview = tee.AddPin("Preview", PINDIR_OUTPUT);
        // old is never null here, because RenderStream calls SmartTee only for a capture pin that
        // has a partner.
        FakePin* old = capture.Partner();
        capture.Disconnect();
        old->Disconnect();
        capture.ConnectTo(in);
        out.ConnectTo(*old);
        m_graph->AddFilter(&tee, nullptr);
        return &preview;
    }

    IGraphBuilder* m_graph = nullptr;
};

class FakeMoniker : public ComObject<IMoniker>, public FakeObject {
public:
    // The name is the device's name plus .moniker, which FakeDevEnum uses to find and reuse the
    // moniker.
    FakeMoniker(FakeDeviceSet* owner, FakeFilter* device)
        : FakeObject(owner, device->Name() + ".moniker"), m_device(device) {
        Offer(IID_IMoniker);
    }
    ULONG RefCount() const override {
        auto* self = const_cast<FakeMoniker*>(this);
        self->AddRef();
        return self->Release();
    }
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (ppv)
            *ppv = nullptr;
        HRESULT status;
        if (Record("BindToObject(" + GuidName(riid) + ")", &status))
            return status;
        Quiet quiet;
        // Binding hands out the device filter itself through its own QueryInterface, run quietly
        // so that only BindToObject is logged.
        return m_device->QueryInterface(riid, ppv);
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
        HRESULT status;
        if (Record("GetDisplayName()", &status))
            return status;
        if (!name)
            return E_POINTER;
        const std::u16string text = Utf16(m_device->Name());
        // The name and its terminating zero are copied into CoTaskMemAlloc memory, which the
        // caller frees.
        auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        *name = copy;
        return S_OK;
    }

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }

private:
    FakeFilter* m_device;
};

// Every call is recorded and may be scripted to fail. The monikers are the set's: the
// enumerator holds no reference, so the references the code under test holds stay countable.
class FakeMonikerEnum : public Enumerator<IEnumMoniker, IMoniker, IMoniker*>, public FakeObject {
public:
    FakeMonikerEnum(FakeDeviceSet* owner, std::string name, std::vector<IMoniker*> monikers)
        : Enumerator(std::move(monikers)), FakeObject(owner, std::move(name)) {
        Offer(IID_IEnumMoniker);
    }
    ULONG RefCount() const override {
        auto* self = const_cast<FakeMonikerEnum*>(this);
        self->AddRef();
        return self->Release();
    }
    HRESULT Next(ULONG n, IMoniker** out, ULONG* fetched) override {
        if (fetched)
            *fetched = 0;
        HRESULT status;
        // A scripted Next puts null in the first out slot and leaves fetched at 0, so the caller
        // receives no moniker.
        if (Record("Next(" + std::to_string(n) + ")", &status)) {
            if (out && n)
                *out = nullptr;
            return status;
        }
        return Enumerator::Next(n, out, fetched);
    }
    HRESULT Skip(ULONG n) override {
        HRESULT status;
        if (Record("Skip(" + std::to_string(n) + ")", &status))
            return status;
        return Enumerator::Skip(n);
    }
    HRESULT Reset() override {
        HRESULT status;
        if (Record("Reset()", &status))
            return status;
        return Enumerator::Reset();
    }

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }
};

class FakeDevEnum : public ComObject<ICreateDevEnum>, public FakeObject {
public:
    FakeDevEnum(FakeDeviceSet* owner, std::string name) : FakeObject(owner, std::move(name)) {
        Offer(IID_ICreateDevEnum);
    }
    ULONG RefCount() const override {
        auto* self = const_cast<FakeDevEnum*>(this);
        self->AddRef();
        return self->Release();
    }
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** pp, DWORD) override {
        if (pp)
            *pp = nullptr;
        HRESULT status;
        if (Record("CreateClassEnumerator(" + GuidName(category) + ")", &status))
            return status;
        if (!pp)
            return E_POINTER;
        const auto& devices = m_owner->Devices(category);
        // A category with no devices gives S_FALSE and a null enumerator rather than an error; any
        // CLSID other than the video and audio categories always ends here.
        if (devices.empty())
            return S_FALSE;
        std::vector<IMoniker*> monikers;
        for (FakeFilter* d : devices) {
            const std::string name = d->Name() + ".moniker";
            // There is one moniker per device for the life of the set: the first enumeration makes
            // vcap.moniker and keeps it, and later enumerations reuse it, so references held on
            // one moniker add up across enumerations.
            auto* m = dynamic_cast<FakeMoniker*>(m_owner->Object(name));
            if (!m) {
                m = new FakeMoniker(m_owner, d);
                m_owner->Keep(name, static_cast<IMoniker*>(m), m);
                // Keep has taken the set's reference, so dropping the creation reference leaves
                // the set as the only holder.
                m->Release();
            }
            monikers.push_back(m);
        }
        const bool video = category == CLSID_VideoInputDeviceCategory;
        // Each enumerator gets a name of its own (videoenum, videoenum2, and so on); any non-video
        // category is named audioenum.
        const std::string name = m_owner->UniqueName(video ? "videoenum" : "audioenum");
        auto* e = new FakeMonikerEnum(m_owner, name, monikers);
        m_owner->Keep(name, static_cast<IEnumMoniker*>(e), e);
        *pp = e; // the creation reference goes to the caller; the set took its own
        return S_OK;
    }

protected:
    bool Exposes(REFIID riid) const override { return ExposesRecorded(riid); }
};

} // namespace

class FakeDeviceSet::Backend : public DeviceSetBackend {
public:
    explicit Backend(FakeDeviceSet* owner) : m_owner(owner) {}
    HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) override {
        // Only the builder's CLSID gets a readable name in the log; the others go through
        // GuidName. A scripted failure returns before any object is made.
        const bool builder = clsid == CLSID_CaptureGraphBuilder;
        const std::string cls = builder ? "CaptureGraphBuilder" : GuidName(clsid);
        HRESULT status;
        if (m_owner->Record("CoCreateInstance(" + cls + ")", &status))
            return status;
        Quiet quiet;
        IUnknown* object = nullptr;
        if (builder) {
            auto* b = new FakeBuilder(m_owner, m_owner->UniqueName("builder"));
            m_owner->Keep(b->Name(), b->Unknown(), b);
            object = b->Unknown();
        } else if (clsid == CLSID_FilterGraph) {
            auto* g = new FakeGraph(m_owner, m_owner->UniqueName("graph"));
            m_owner->Keep(g->Name(), g->Unknown(), g);
            object = g->Unknown();
        } else if (clsid == CLSID_SystemDeviceEnum) {
            auto* d = new FakeDevEnum(m_owner, m_owner->UniqueName("devenum"));
            m_owner->Keep(d->Name(), d->Unknown(), d);
            object = d->Unknown();
        } else {
            // Any other class is recorded but creates nothing.
            return REGDB_E_CLASSNOTREG;
        }
        // When the object lacks riid, the QueryInterface result is returned and the set still
        // keeps the new object.
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release(); // the set keeps its own reference
        return hr;
    }

private:
    FakeDeviceSet* m_owner;
};

FakeDeviceSet::FakeDeviceSet() : m_backend(std::make_shared<Backend>(this)) {}

FakeDeviceSet::~FakeDeviceSet() {
    std::map<std::string, Entry> objects;
    std::vector<std::string> order;
    {
        std::lock_guard lock(m_mutex);
        // The table is moved out under the lock, and the releases happen after the lock is let go,
        // leaving an empty table behind.
        objects.swap(m_objects);
        order.swap(m_order);
    }
    Quiet quiet;
    // Graphs first (they hold filters), then the rest newest first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (dynamic_cast<FakeGraph*>(objects[*it].fake))
            std::exchange(objects[*it].object, nullptr)->Release();
    // The first pass nulled each graph's entry through exchange, so no graph is released twice
    // here.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (IUnknown* o = objects[*it].object)
            o->Release();
}

// Every DeviceSet handed out shares the one backend, so each object it creates lands in this set.
DeviceSet FakeDeviceSet::Set() {
    return DeviceSet(m_backend);
}

FakeFilter& FakeDeviceSet::AddFilter(const std::string& name) {
    auto* f = new FakeFilter(this, name);
    // Keep adds the set's reference and the creation reference is then dropped, so the filter
    // lives as long as the set and RefsHeldByOthers starts at 0. An existing name is replaced, and
    // its old object is released.
    Keep(name, static_cast<IBaseFilter*>(f), f);
    f->Release();
    return *f;
}

FakeFilter& FakeDeviceSet::AddVideoDevice(const std::string& name) {
    FakeFilter& f = AddFilter(name);
    // The lock is taken only after AddFilter returns, because AddFilter takes the same lock inside
    // Keep.
    std::lock_guard lock(m_mutex);
    m_videoDevices.push_back(&f);
    return f;
}

FakeFilter& FakeDeviceSet::AddAudioDevice(const std::string& name) {
    FakeFilter& f = AddFilter(name);
    std::lock_guard lock(m_mutex);
    m_audioDevices.push_back(&f);
    return f;
}

// Returns the named fake filter, or makes a bare one. A name that is held by a fake of another
// kind is also replaced by a new filter.
FakeFilter& FakeDeviceSet::Filter(const std::string& name) {
    auto* f = dynamic_cast<FakeFilter*>(Object(name));
    return f ? *f : AddFilter(name);
}

bool FakeDeviceSet::HasObject(const std::string& name) const {
    return Object(name) != nullptr;
}

ULONG FakeDeviceSet::RefsHeldByOthers(const std::string& name) const {
    FakeObject* o = Object(name);
    // The set's own reference is subtracted, so 0 means only the set holds the object; an unknown
    // name also gives 0.
    return o ? o->RefCount() - 1 : 0;
}

// Wires a whole card: the tuner's Video and Audio pins feed the crossbar's Tuner and TunerAudio
// inputs, and the crossbar's VideoDecoderOut feeds vcap's VideoIn. An audio capture device, acap,
// has a capture pin that carries audio in WaveFormatEx format. Returns the video capture filter.
FakeFilter& FakeDeviceSet::AddStandardCard() {
    FakeFilter& vcap = AddVideoDevice("vcap");
    vcap.Offer(IID_IAMVideoProcAmp);
    vcap.ranges[VideoProcAmp_Brightness] = {0, 10000, 1, 5000, VideoProcAmp_Flags_Manual};
    vcap.ranges[VideoProcAmp_Contrast] = {0, 10000, 1, 5000, VideoProcAmp_Flags_Manual};
    vcap.ranges[VideoProcAmp_Hue] = {-180, 180, 1, 0, VideoProcAmp_Flags_Manual};
    vcap.ranges[VideoProcAmp_Saturation] = {0, 10000, 1, 5000, VideoProcAmp_Flags_Manual};
    FakePin& videoIn = vcap.AddPin("VideoIn", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    FakePin& capture = vcap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE);
    capture.Offer(IID_IAMStreamConfig);
    capture.Offer(IID_IAMDroppedFrames);
    vcap.AddPin("preview", PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW);

    FakeFilter& xbar = AddFilter("xbar");
    xbar.Offer(IID_IAMCrossbar);
    xbar.crossbarInputs = {{4, PhysConn_Video_SVideo},
                           {3, PhysConn_Video_Tuner},
                           {4, PhysConn_Video_Composite},
                           {1, PhysConn_Audio_Tuner},
                           {2, PhysConn_Audio_Line}};
    xbar.crossbarOutputs = {{1, PhysConn_Video_VideoDecoder}, {0, PhysConn_Audio_AudioDecoder}};
    xbar.AddPin("SVideo", PINDIR_INPUT);
    FakePin& tunerIn = xbar.AddPin("Tuner", PINDIR_INPUT);
    xbar.AddPin("Composite", PINDIR_INPUT);
    FakePin& tunerAudioIn = xbar.AddPin("TunerAudio", PINDIR_INPUT);
    xbar.AddPin("LineAudio", PINDIR_INPUT);
    xbar.AddPin("VideoDecoderOut", PINDIR_OUTPUT).ConnectTo(videoIn);
    // This output stays unconnected; the card has no audio decoder pin for it to feed.
    xbar.AddPin("AudioDecoderOut", PINDIR_OUTPUT);

    FakeFilter& tuner = AddFilter("tuner");
    tuner.Offer(IID_IAMTVTuner);
    tuner.AddPin("Video", PINDIR_OUTPUT).ConnectTo(tunerIn);
    tuner.AddPin("Audio", PINDIR_OUTPUT).ConnectTo(tunerAudioIn);

    FakeFilter& acap = AddAudioDevice("acap");
    FakePin& audio = acap.AddPin("capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE);
    audio.Offer(IID_IAMStreamConfig);
    audio.majorType = MEDIATYPE_Audio;
    audio.formatType = FORMAT_WaveFormatEx;
    return vcap;
}

std::vector<std::string> FakeDeviceSet::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> FakeDeviceSet::Calls(const std::string& prefix) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Matches only at the start of each entry: Calls("Run") returns "Run()" but not "GetState()",
    // and log order is kept.
    for (const auto& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

void FakeDeviceSet::ClearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void FakeDeviceSet::Script(const std::string& prefix, HRESULT status) {
    std::lock_guard lock(m_mutex);
    // Scripting the same prefix again overwrites its status.
    m_script[prefix] = status;
}

void FakeDeviceSet::Unscript(const std::string& prefix) {
    std::lock_guard lock(m_mutex);
    m_script.erase(prefix);
}

std::vector<std::string> FakeDeviceSet::FiltersInGraph(const std::string& graph) const {
    std::vector<std::string> out;
    if (auto* g = dynamic_cast<FakeGraph*>(Object(graph)))
        for (auto& f : g->filters)
            out.push_back(ObjectName(f));
    return out;
}

void FakeDeviceSet::QueueEvent(const Event& event, const std::string& graph) {
    // An unknown name, or a name that is not a graph, drops the event without any error.
    if (auto* g = dynamic_cast<FakeGraph*>(Object(graph)))
        g->events.push_back(event);
}

OAFilterState FakeDeviceSet::GraphState(const std::string& graph) const {
    auto* g = dynamic_cast<FakeGraph*>(Object(graph));
    // Gives State_Stopped for an unknown name as well as for a stopped graph.
    return g ? g->state : State_Stopped;
}

bool FakeDeviceSet::Record(const std::string& line, HRESULT* scripted) {
    std::lock_guard lock(m_mutex);
    // Quiet work is not logged but is still looked up in the script below.
    if (!Quiet::Active())
        m_calls.push_back(line);
    std::size_t best = 0;
    bool found = false;
    for (const auto& [prefix, status] : m_script) {
        // The longest matching prefix wins. With Script("Next", E_FAIL) and Script("Next(1)",
        // S_FALSE), Next(1) returns S_FALSE and Next(2) returns E_FAIL.
        if (line.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() > best)) {
            best = prefix.size();
            *scripted = status;
            found = true;
        }
    }
    // Internal work (searching, connecting) is not steered by the script, except for
    // interfaces an object was scripted to deny.
    if (Quiet::Active() && line.find(".QueryInterface(") == std::string::npos)
        return false;
    return found;
}

std::string FakeDeviceSet::UniqueName(const std::string& base) {
    std::lock_guard lock(m_mutex);
    // The first use of base gives base itself, and later uses give the first free name among
    // base2, base3, and so on, so a second graph is graph2. A name counts as taken only once Keep
    // stores it.
    if (!m_objects.count(base))
        return base;
    for (int n = 2;; ++n)
        if (!m_objects.count(base + std::to_string(n)))
            return base + std::to_string(n);
}

void FakeDeviceSet::Keep(const std::string& name, IUnknown* object, FakeObject* fake) {
    std::lock_guard lock(m_mutex);
    // The new reference is taken before the old entry is released, so keeping the same object
    // again under its own name never drops it to zero. A replaced name keeps its place in m_order.
    object->AddRef();
    auto old = m_objects.find(name);
    if (old != m_objects.end())
        old->second.object->Release();
    else
        m_order.push_back(name);
    m_objects[name] = {object, fake};
}

FakeObject* FakeDeviceSet::Object(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(name);
    return it != m_objects.end() ? it->second.fake : nullptr;
}

const std::vector<FakeFilter*>& FakeDeviceSet::Devices(REFCLSID category) const {
    // Any other category gets this static empty list, so the returned reference stays valid.
    static const std::vector<FakeFilter*> none;
    if (category == CLSID_VideoInputDeviceCategory)
        return m_videoDevices;
    if (category == CLSID_AudioInputDeviceCategory)
        return m_audioDevices;
    return none;
}
