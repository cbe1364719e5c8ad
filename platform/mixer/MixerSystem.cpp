/*
 * Presents the mixer devices through a Windows-style multimedia mixer API: device ids index
 * m_devices, and handles from mixerOpen map to Open records. Each call rebuilds the line list from
 * the device's current elements. When an element named "Master" exists it becomes the single
 * destination, and every other element becomes a source line in element order. Each element's
 * volume and switch become controls whose ids are derived from the element index, and volumes are
 * converted between the API's 0..65535 and the element's own range. Opening with a window callback
 * attaches the device's watch to Qt socket notifiers, and every drained change is sent to the sink
 * as MM_MIXM_CONTROL_CHANGE.
 */
#include "platform/mixer/MixerSystem.h"

#include "platform/mixer/AlsaMixerDevice.h"
#include "platform/mixer/SoftwareLineIn.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Source component types by element name; any other playback element is an undefined source.
struct SourceName {
    const char* name;
    DWORD componentType;
};
// An element whose name matches none of these exactly stays MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED.
constexpr SourceName kSourceNames[] = {
    {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},
    {"Aux", MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY},
    {"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
    {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
    {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
    {"IEC958", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL},
};
// Only an element with exactly this name becomes the destination; a device without it has no lines
// at all.
constexpr const char* kSpeakersElement = "Master";
// The scale of every volume value on the API side, whatever range the element itself uses.
constexpr DWORD kRawMaximum = 65535;

// Control ids: two per element, never 0.
DWORD VolumeControlId(size_t element) {
    // Element 3 gets volume id 7 and mute id 8; (id - 1) / 2 maps both back to element 3, and an
    // even id marks the mute control. Callers reject id 0 before decoding.
    return static_cast<DWORD>(element * 2 + 1);
}
DWORD MuteControlId(size_t element) {
    return static_cast<DWORD>(element * 2 + 2);
}
size_t ElementOfControl(DWORD id) {
    return (id - 1) / 2;
}
bool IsMuteControl(DWORD id) {
    return id % 2 == 0;
}

// snprintf cuts a name that is too long for the fixed array and always ends it with a nul.
template <size_t N> void CopyName(char (&dest)[N], const std::string& name) {
    std::snprintf(dest, N, "%s", name.c_str());
}

// A card's own sound played by this program has no mixer element on the sound card: while such
// a playback exists and the device has neither "Line" nor "Aux", the device shows one more
// element, "Line" (stereo, 0..65535, a switch), after its own, backed by the software line-in.
// Where the device has a real line-in it is shown as it is.
class SoftwareLineInDevice : public MixerDevice {
public:
    // The inner device's elements keep their indices and calls on them pass straight through; only
    // the index just past them can be the software element.
    explicit SoftwareLineInDevice(std::shared_ptr<MixerDevice> inner) : m_inner(std::move(inner)) {}

    std::string Name() const override { return m_inner->Name(); }
    std::vector<MixerElementInfo> Elements() const override {
        auto elements = m_inner->Elements();
        if (Offered(elements))
            elements.push_back(
                {"Line", SoftwareLineIn::kChannels, true, 0, SoftwareLineIn::kMaximum, true});
        return elements;
    }
    bool GetVolume(size_t element, std::vector<long>* values) override {
        if (!IsSoftware(element))
            return m_inner->GetVolume(element, values);
        const auto volume = SoftwareLineIn::Instance().GetVolume();
        values->assign(volume.begin(), volume.end());
        return true;
    }
    bool SetVolume(size_t element, const std::vector<long>& values) override {
        if (!IsSoftware(element))
            return m_inner->SetVolume(element, values);
        // Exactly kChannels values are required, and each is clamped to 0..kMaximum before it is
        // narrowed to 32 bits.
        if (values.size() != SoftwareLineIn::kChannels)
            return false;
        SoftwareLineIn::Volume volume{};
        for (size_t c = 0; c < volume.size(); ++c)
            volume[c] = static_cast<std::uint32_t>(
                std::clamp<long>(values[c], 0, SoftwareLineIn::kMaximum));
        SoftwareLineIn::Instance().SetVolume(volume);
        return true;
    }
    bool GetSwitch(size_t element, bool* on) override {
        if (!IsSoftware(element))
            return m_inner->GetSwitch(element, on);
        *on = !SoftwareLineIn::Instance().Muted();
        return true;
    }
    bool SetSwitch(size_t element, bool on) override {
        if (!IsSoftware(element))
            return m_inner->SetSwitch(element, on);
        SoftwareLineIn::Instance().SetMuted(!on);
        return true;
    }
    // The device's own watch and the software line-in's, together: a playback coming or going
    // changes the element list, which the owner learns like any other change.
    std::unique_ptr<MixerWatch> Watch() override {
        return std::make_unique<BothWatch>(m_inner->Watch());
    }

private:
    class BothWatch : public MixerWatch {
    public:
        explicit BothWatch(std::unique_ptr<MixerWatch> inner)
            : m_inner(std::move(inner)), m_fd(SoftwareLineIn::Instance().OpenWatch()) {}
        ~BothWatch() override {
            if (m_fd >= 0)
                SoftwareLineIn::Instance().CloseWatch(m_fd);
        }
        std::vector<int> Descriptors() const override {
            auto fds = m_inner ? m_inner->Descriptors() : std::vector<int>{};
            if (m_fd >= 0)
                fds.push_back(m_fd);
            return fds;
        }
        bool Drain() override {
            // Both sources are drained on every call, even after the first reports a change, so
            // neither descriptor stays readable and fires again.
            bool changed = m_inner && m_inner->Drain();
            std::uint64_t count = 0;
            if (m_fd >= 0 && read(m_fd, &count, sizeof count) == sizeof count && count > 0)
                changed = true;
            return changed;
        }

    private:
        std::unique_ptr<MixerWatch> m_inner;
        int m_fd;
    };

    static bool Offered(const std::vector<MixerElementInfo>& own) {
        return SoftwareLineIn::Instance().Playing() &&
               std::none_of(own.begin(), own.end(),
                            [](const auto& e) { return e.name == "Line" || e.name == "Aux"; });
    }
    bool IsSoftware(size_t element) const {
        // Checked again on every call, so once the playback ends, the index that held the software
        // "Line" goes to the inner device, which does not have it.
        const auto own = m_inner->Elements();
        return element == own.size() && Offered(own);
    }

    std::shared_ptr<MixerDevice> m_inner;
};

} // namespace

struct MixerSystem::Line {
    size_t element = 0;
    DWORD destination = 0;
    DWORD source = 0;
    bool isSource = false;
    DWORD componentType = 0;
    // Never 0: callers take 0 for "no line".
    DWORD lineId() const {
        // Source 2 on destination 0 gives 0x00030000 and the speakers line gives 0xFFFF0000; the
        // +1 keeps source 0 from producing 0.
        return isSource ? ((source + 1) << 16) | destination : 0xFFFF0000u | destination;
    }
};

// One record per open handle; it owns the handle's watch and notifiers.
struct MixerSystem::Open {
    UINT device = 0;
    HWND callback = 0;
    std::unique_ptr<MixerWatch> watch;
    std::vector<QSocketNotifier*> notifiers;
    // Set while one of this mixer's notifiers is signalling: it is then deleted later.
    bool* dispatching = nullptr;
    // Each notifier is disabled first so it cannot fire again. While a notifier signal is being
    // handled, the notifiers are deleted later rather than at once, since Qt forbids deleting an
    // object inside its own signal.
    ~Open() {
        for (QSocketNotifier* n : notifiers) {
            n->setEnabled(false);
            if (dispatching != nullptr && *dispatching)
                n->deleteLater();
            else
                delete n;
        }
    }
};

MixerSystem::MixerSystem(std::vector<std::shared_ptr<MixerDevice>> devices, MessageSink sink)
    : m_devices(std::move(devices)), m_sink(std::move(sink)) {
    // Null devices are dropped so that device ids stay contiguous; only device 0 is wrapped to
    // offer the software line-in.
    std::erase(m_devices, nullptr);
    if (!m_devices.empty())
        m_devices[0] = std::make_shared<SoftwareLineInDevice>(std::move(m_devices[0]));
}

MixerSystem::~MixerSystem() = default;

std::vector<std::shared_ptr<MixerDevice>> MixerSystem::MachineDevices() {
    std::vector<std::shared_ptr<MixerDevice>> devices;
    // The result is empty when the "default" control device cannot be opened.
    if (auto device = AlsaMixerDevice::Open("default"))
        devices.push_back(std::move(device));
    return devices;
}

// Rounds to the nearest element value: raw 32768 on 0..100 gives (2·32768·100 + 65535) / 131070 =
// 50, and raw 65535 gives 100. Raw values above 65535 count as 65535, and an empty range gives its
// minimum.
long MixerSystem::ToElementValue(DWORD raw, long minimum, long maximum) {
    if (maximum <= minimum)
        return minimum;
    const long long span = static_cast<long long>(maximum) - minimum;
    const long long r = std::min<long long>(raw, kRawMaximum);
    return static_cast<long>(minimum + (2 * r * span + kRawMaximum) / (2 * kRawMaximum));
}

// The inverse of ToElementValue, also rounded: value 50 on 0..100 gives (2·50·65535 + 100) / 200 =
// 32768, so 32768 survives a round trip. Values outside the range are clamped first, and an empty
// range gives 0.
DWORD MixerSystem::FromElementValue(long value, long minimum, long maximum) {
    if (maximum <= minimum)
        return 0;
    const long long span = static_cast<long long>(maximum) - minimum;
    const long long v = std::clamp(value, minimum, maximum) - static_cast<long long>(minimum);
    return static_cast<DWORD>((2 * v * kRawMaximum + span) / (2 * span));
}

// For elements Master, PCM, Line the result is the speakers line on element 0, then source 0 on
// PCM (waveout) and source 1 on Line (line).
std::vector<MixerSystem::Line> MixerSystem::Lines(const std::vector<MixerElementInfo>& elements) {
    std::vector<Line> lines;
    auto master = std::find_if(elements.begin(), elements.end(),
                               [](const auto& e) { return e.name == kSpeakersElement; });
    if (master == elements.end())
        return lines;
    Line speakers;
    speakers.element = static_cast<size_t>(master - elements.begin());
    speakers.componentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    lines.push_back(speakers);
    // Source numbers count up from 0 and skip the Master element, so they differ from element
    // indices after it.
    DWORD source = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i == speakers.element)
            continue;
        Line line;
        line.element = i;
        line.isSource = true;
        line.source = source++;
        line.componentType = MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
        for (const auto& s : kSourceNames)
            if (elements[i].name == s.name)
                line.componentType = s.componentType;
        lines.push_back(line);
    }
    return lines;
}

MixerDevice* MixerSystem::Resolve(HMIXEROBJ object, DWORD flags, MMRESULT* error) const {
    // Without MIXER_OBJECTF_HMIXER the object is taken directly as a device id.
    size_t device = object;
    if ((flags & MIXER_OBJECTF_HMIXER) != 0) {
        auto it = m_open.find(object);
        if (it == m_open.end()) {
            *error = MMSYSERR_INVALHANDLE;
            return nullptr;
        }
        device = it->second->device;
    }
    if (device >= m_devices.size()) {
        *error = MMSYSERR_BADDEVICEID;
        return nullptr;
    }
    return m_devices[device].get();
}

UINT MixerSystem::mixerGetNumDevs() const {
    return static_cast<UINT>(m_devices.size());
}

MMRESULT MixerSystem::mixerOpen(HMIXER* mixer, UINT deviceId, DWORD_PTR callback, DWORD_PTR,
                                DWORD flags) {
    if (mixer == nullptr)
        return MMSYSERR_INVALPARAM;
    *mixer = 0;
    if (deviceId >= m_devices.size())
        return MMSYSERR_BADDEVICEID;
    auto open = std::make_unique<Open>();
    open->device = deviceId;
    open->dispatching = &m_dispatching;
    // A handle is issued even when no watch or notifier is set up, so the mixer still answers
    // queries.
    const HMIXER handle = m_nextHandle++;
    if ((flags & CALLBACK_WINDOW) != 0 && callback != 0) {
        open->callback = static_cast<HWND>(callback);
        // A null watch leaves this handle without change notifications.
        open->watch = m_devices[deviceId]->Watch();
        // Notifications need the opening thread's event loop; without one the mixer still works.
        if (open->watch && QCoreApplication::instance() != nullptr) {
            for (int fd : open->watch->Descriptors()) {
                auto* n = new QSocketNotifier(fd, QSocketNotifier::Read);
                // With the notifier as context, the connection ends when the notifier is deleted.
                // The lambda captures the handle, not the Open record, so an activation after
                // close finds nothing in OnReadable.
                QObject::connect(n, &QSocketNotifier::activated, n,
                                 [this, handle] { OnReadable(handle); });
                open->notifiers.push_back(n);
            }
        }
    }
    m_open.emplace(handle, std::move(open));
    *mixer = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT MixerSystem::mixerClose(HMIXER mixer) {
    return m_open.erase(mixer) == 1 ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

void MixerSystem::OnReadable(HMIXER handle) {
    auto it = m_open.find(handle);
    if (it == m_open.end() || !it->second->watch)
        return;
    // Drain must come first: it consumes the pending events, so the descriptor does not stay
    // readable and fire again.
    if (!it->second->watch->Drain() || !m_sink)
        return;
    // The window's handling may close or reopen this mixer.
    m_dispatching = true;
    m_sink(it->second->callback, MM_MIXM_CONTROL_CHANGE, handle, 0);
    m_dispatching = false;
}

MMRESULT MixerSystem::mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) const {
    if (caps == nullptr || size < sizeof(MIXERCAPSA))
        return MMSYSERR_INVALPARAM;
    if (deviceId >= m_devices.size())
        return MMSYSERR_BADDEVICEID;
    *caps = MIXERCAPSA{};
    CopyName(caps->szPname, m_devices[deviceId]->Name());
    // One destination when a "Master" element exists, otherwise none.
    caps->cDestinations = Lines(m_devices[deviceId]->Elements()).empty() ? 0 : 1;
    return MMSYSERR_NOERROR;
}

MMRESULT MixerSystem::mixerGetLineInfoA(HMIXEROBJ object, MIXERLINEA* line, DWORD flags) const {
    if (line == nullptr || line->cbStruct < sizeof(MIXERLINEA))
        return MMSYSERR_INVALPARAM;
    MMRESULT error = MMSYSERR_NOERROR;
    MixerDevice* device = Resolve(object, flags, &error);
    if (device == nullptr)
        return error;
    const auto elements = device->Elements();
    const auto lines = Lines(elements);
    const Line* found = nullptr;
    for (const Line& l : lines) {
        bool match = false;
        switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION:
            match = !l.isSource && l.destination == line->dwDestination;
            break;
        case MIXER_GETLINEINFOF_SOURCE:
            match =
                l.isSource && l.destination == line->dwDestination && l.source == line->dwSource;
            break;
        case MIXER_GETLINEINFOF_LINEID:
            match = l.lineId() == line->dwLineID;
            break;
        case MIXER_GETLINEINFOF_COMPONENTTYPE:
            // A destination matches on component type alone; a source must also be on the
            // requested destination.
            match = l.componentType == line->dwComponentType &&
                    (!l.isSource || l.destination == line->dwDestination);
            break;
        default:
            return MMSYSERR_INVALFLAG;
        }
        if (match) {
            found = &l;
            break;
        }
    }
    if (found == nullptr)
        return MIXERR_INVALLINE;
    const MixerElementInfo& info = elements[found->element];
    line->dwDestination = found->destination;
    line->dwSource = found->source;
    line->dwLineID = found->lineId();
    line->fdwLine = MIXERLINE_LINEF_ACTIVE | (found->isSource ? MIXERLINE_LINEF_SOURCE : 0);
    line->dwComponentType = found->componentType;
    line->cChannels = info.channels;
    // The destination reports every source line as a connection; for Master, PCM, Line that is 2.
    line->cConnections = found->isSource ? 0 : static_cast<DWORD>(lines.size() - 1);
    line->cControls = (info.hasVolume ? 1 : 0) + (info.hasSwitch ? 1 : 0);
    CopyName(line->szShortName, info.name);
    CopyName(line->szName, info.name);
    return MMSYSERR_NOERROR;
}

MMRESULT MixerSystem::mixerGetLineControlsA(HMIXEROBJ object, MIXERLINECONTROLSA* controls,
                                            DWORD flags) const {
    // cControls must be nonzero for every query type, including ONEBYID, which describes a single
    // control.
    if (controls == nullptr || controls->pamxctrl == nullptr ||
        controls->cbmxctrl < sizeof(MIXERCONTROLA) || controls->cControls == 0)
        return MMSYSERR_INVALPARAM;
    MMRESULT error = MMSYSERR_NOERROR;
    MixerDevice* device = Resolve(object, flags, &error);
    if (device == nullptr)
        return error;
    const auto elements = device->Elements();
    const auto lines = Lines(elements);

    auto describe = [&](size_t element, bool mute, MIXERCONTROLA* out) {
        *out = MIXERCONTROLA{};
        out->dwControlID = mute ? MuteControlId(element) : VolumeControlId(element);
        out->dwControlType = mute ? MIXERCONTROL_CONTROLTYPE_MUTE : MIXERCONTROL_CONTROLTYPE_VOLUME;
        out->fdwControl = mute ? MIXERCONTROL_CONTROLF_UNIFORM : 0;
        out->dwMaximum = mute ? 1 : kRawMaximum;
        const auto& info = elements[element];
        // cSteps is the element's own span (65535 for 0..65535), while the value range reported is
        // always 0..kRawMaximum.
        out->cSteps = mute ? 0 : static_cast<DWORD>(std::max(0L, info.maximum - info.minimum));
        CopyName(out->szShortName, mute ? "Mute" : "Volume");
        CopyName(out->szName, info.name + (mute ? " Mute" : " Volume"));
    };
    // The controls of a line, volume first.
    auto controlsOf = [&](size_t element) {
        std::vector<bool> kinds;
        if (elements[element].hasVolume)
            kinds.push_back(false);
        if (elements[element].hasSwitch)
            kinds.push_back(true);
        return kinds;
    };

    switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ONEBYID: {
        const DWORD id = controls->dwControlID;
        // Id 0 and ids past the last element are rejected before decoding, and so is an id whose
        // control kind the element lacks.
        if (id == 0 || ElementOfControl(id) >= elements.size())
            return MIXERR_INVALCONTROL;
        const size_t element = ElementOfControl(id);
        const bool mute = IsMuteControl(id);
        if (mute ? !elements[element].hasSwitch : !elements[element].hasVolume)
            return MIXERR_INVALCONTROL;
        describe(element, mute, controls->pamxctrl);
        // dwLineID is left as the caller gave it when no line uses the element, as on a device
        // without "Master".
        for (const Line& l : lines)
            if (l.element == element)
                controls->dwLineID = l.lineId();
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
    case MIXER_GETLINECONTROLSF_ALL: {
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const Line& l) { return l.lineId() == controls->dwLineID; });
        if (line == lines.end())
            return MIXERR_INVALLINE;
        const auto kinds = controlsOf(line->element);
        if ((flags & MIXER_GETLINECONTROLSF_QUERYMASK) == MIXER_GETLINECONTROLSF_ALL) {
            // ALL needs room for exactly the line's controls, one or two, volume first.
            if (controls->cControls != kinds.size())
                return MMSYSERR_INVALPARAM;
            for (size_t k = 0; k < kinds.size(); ++k)
                describe(line->element, kinds[k], &controls->pamxctrl[k]);
            return MMSYSERR_NOERROR;
        }
        // ONEBYTYPE returns the line's first control of the requested type.
        for (bool mute : kinds)
            if ((mute ? MIXERCONTROL_CONTROLTYPE_MUTE : MIXERCONTROL_CONTROLTYPE_VOLUME) ==
                controls->dwControlType) {
                describe(line->element, mute, controls->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        return MIXERR_INVALCONTROL;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT MixerSystem::mixerGetControlDetailsA(HMIXEROBJ object, MIXERCONTROLDETAILS* details,
                                              DWORD flags) const {
    // Only value queries are supported, and the same id decoding and per-kind checks as
    // mixerGetLineControlsA apply.
    if (details == nullptr || details->paDetails == nullptr || details->cChannels == 0)
        return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_CONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    MMRESULT error = MMSYSERR_NOERROR;
    MixerDevice* device = Resolve(object, flags, &error);
    if (device == nullptr)
        return error;
    const auto elements = device->Elements();
    const DWORD id = details->dwControlID;
    if (id == 0 || ElementOfControl(id) >= elements.size())
        return MIXERR_INVALCONTROL;
    const size_t element = ElementOfControl(id);
    const MixerElementInfo& info = elements[element];
    if (IsMuteControl(id)) {
        if (!info.hasSwitch)
            return MIXERR_INVALCONTROL;
        if (details->cChannels != 1 || details->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN))
            return MMSYSERR_INVALPARAM;
        bool on = true;
        if (!device->GetSwitch(element, &on))
            return MMSYSERR_ERROR;
        // The value reported is mute, so 1 means the switch is off.
        static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)->fValue = on ? 0 : 1;
        return MMSYSERR_NOERROR;
    }
    if (!info.hasVolume)
        return MIXERR_INVALCONTROL;
    // The caller asks for either one value or one per channel; with one value, the first channel's
    // value is returned.
    if ((details->cChannels != 1 && details->cChannels != info.channels) ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    std::vector<long> values;
    if (!device->GetVolume(element, &values) || values.empty())
        return MMSYSERR_ERROR;
    auto* out = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // If the device gives fewer values than requested, the last one is repeated: a request for 2
    // channels that gets {40} returns 40 twice.
    for (DWORD c = 0; c < details->cChannels; ++c)
        out[c].dwValue = FromElementValue(values[std::min<size_t>(c, values.size() - 1)],
                                          info.minimum, info.maximum);
    return MMSYSERR_NOERROR;
}

MMRESULT MixerSystem::mixerSetControlDetails(HMIXEROBJ object, MIXERCONTROLDETAILS* details,
                                             DWORD flags) {
    if (details == nullptr || details->paDetails == nullptr || details->cChannels == 0)
        return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_CONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    MMRESULT error = MMSYSERR_NOERROR;
    MixerDevice* device = Resolve(object, flags, &error);
    if (device == nullptr)
        return error;
    const auto elements = device->Elements();
    const DWORD id = details->dwControlID;
    if (id == 0 || ElementOfControl(id) >= elements.size())
        return MIXERR_INVALCONTROL;
    const size_t element = ElementOfControl(id);
    const MixerElementInfo& info = elements[element];
    if (IsMuteControl(id)) {
        if (!info.hasSwitch)
            return MIXERR_INVALCONTROL;
        if (details->cChannels != 1 || details->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN))
            return MMSYSERR_INVALPARAM;
        // Any nonzero fValue means mute, which turns the element's switch off.
        const bool mute = static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)->fValue;
        return device->SetSwitch(element, !mute) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    if (!info.hasVolume)
        return MIXERR_INVALCONTROL;
    if ((details->cChannels != 1 && details->cChannels != info.channels) ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    const auto* in = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // All values are checked before anything is written, so one out-of-range value leaves the
    // element unchanged.
    for (DWORD c = 0; c < details->cChannels; ++c)
        if (in[c].dwValue > kRawMaximum)
            return MIXERR_INVALVALUE;
    // One value sets every channel alike.
    std::vector<long> values(info.channels);
    // One value sets every channel alike: a single raw 65535 on a stereo 0..100 element sends
    // {100, 100}.
    for (size_t c = 0; c < values.size(); ++c)
        values[c] =
            ToElementValue(in[details->cChannels == 1 ? 0 : c].dwValue, info.minimum, info.maximum);
    return device->SetVolume(element, values) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
