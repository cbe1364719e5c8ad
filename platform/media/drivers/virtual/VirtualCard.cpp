#include "platform/media/drivers/virtual/VirtualCard.h"

#include "platform/media/drivers/virtual/VirtualAudioCapture.h"
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

VirtualCard::VirtualCard()
    : m_routes{kTunerVideoInput, kTunerAudioInput},
      m_channel(kAntennaStations[0].channel), m_video{kDefaultWidth, kDefaultHeight,
                                                      kDefaultFrameTime} {
    for (const auto& p : kProcAmps)
        m_procAmp[p.property] = p.def;
}

LONG VirtualCard::RoutedTo(LONG output) const {
    std::lock_guard lock(m_mutex);
    return output >= 0 && output < kCrossbarOutputCount ? m_routes[output] : -1;
}

void VirtualCard::Route(LONG output, LONG input) {
    std::lock_guard lock(m_mutex);
    if (output < 0 || output >= kCrossbarOutputCount)
        return;
    m_routes[output] = input;
    ApplyLocked();
}

void VirtualCard::SetInputType(TunerInputType type) {
    std::lock_guard lock(m_mutex);
    m_inputType = type;
    ApplyLocked();
}

TunerInputType VirtualCard::InputType() const {
    std::lock_guard lock(m_mutex);
    return m_inputType;
}

void VirtualCard::Tune(LONG channel) {
    std::lock_guard lock(m_mutex);
    m_channel = channel;
    ApplyLocked();
}

LONG VirtualCard::Channel() const {
    std::lock_guard lock(m_mutex);
    return m_channel;
}

const VirtualStation* VirtualCard::TunedStation() const {
    const bool cable = m_inputType == TunerInputCable;
    const LONG low = cable ? kCableMin : kAntennaMin;
    const LONG high = cable ? kCableMax : kAntennaMax;
    if (m_channel < low || m_channel > high)
        return nullptr;
    if (cable) {
        for (const auto& s : kCableStations)
            if (s.channel == m_channel)
                return &s;
    } else {
        for (const auto& s : kAntennaStations)
            if (s.channel == m_channel)
                return &s;
    }
    return nullptr;
}

bool VirtualCard::SignalPresent() const {
    std::lock_guard lock(m_mutex);
    return TunedStation() != nullptr;
}

LONG VirtualCard::ProcAmp(LONG property) const {
    std::lock_guard lock(m_mutex);
    return property >= 0 && property < 4 ? m_procAmp[property] : 0;
}

void VirtualCard::SetProcAmp(LONG property, LONG value) {
    std::lock_guard lock(m_mutex);
    if (property < 0 || property >= 4)
        return;
    m_procAmp[property] = value;
    ApplyLocked();
}

VirtualCard::VideoFormat VirtualCard::Video() const {
    std::lock_guard lock(m_mutex);
    return m_video;
}

void VirtualCard::SetVideo(const VideoFormat& format) {
    std::lock_guard lock(m_mutex);
    m_video = format;
}

void VirtualCard::AttachVideo(const VideoElements& elements) {
    std::lock_guard lock(m_mutex);
    m_videoElements.push_back(elements);
    ApplyLocked();
}

void VirtualCard::DetachVideo(GstElement* source) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_videoElements, [&](const VideoElements& e) { return e.source == source; });
}

void VirtualCard::AttachAudio(GstElement* source) {
    std::lock_guard lock(m_mutex);
    m_audioElements.push_back(source);
    ApplyLocked();
}

void VirtualCard::DetachAudio(GstElement* source) {
    std::lock_guard lock(m_mutex);
    std::erase(m_audioElements, source);
}

VirtualCard::Picture VirtualCard::CurrentPicture() const {
    std::lock_guard lock(m_mutex);
    return PictureLocked();
}

int VirtualCard::CurrentToneHz() const {
    std::lock_guard lock(m_mutex);
    return ToneLocked();
}

VirtualCard::Picture VirtualCard::PictureLocked() const {
    switch (m_routes[0] >= 0 && m_routes[0] < kCrossbarInputCount
                ? kCrossbarInputs[m_routes[0]].type
                : 0) {
    case PhysConn_Video_Tuner:
        if (const VirtualStation* s = TunedStation())
            return {s->pattern, "CH " + std::to_string(m_channel), true};
        return {"snow", "", false};
    case PhysConn_Video_Composite:
        return {"smpte-rp-219", "COMPOSITE", true};
    case PhysConn_Video_SVideo:
        return {"colors", "S-VIDEO", true};
    default:
        return {"black", "", false};
    }
}

int VirtualCard::ToneLocked() const {
    switch (m_routes[1] >= 0 && m_routes[1] < kCrossbarInputCount
                ? kCrossbarInputs[m_routes[1]].type
                : 0) {
    case PhysConn_Audio_Tuner:
        if (const VirtualStation* s = TunedStation())
            return s->toneHz;
        return 0;
    case PhysConn_Audio_Line:
        return kLineToneHz;
    default:
        return 0;
    }
}

void VirtualCard::ApplyLocked() {
    const Picture picture = PictureLocked();
    for (const VideoElements& e : m_videoElements) {
        gst_util_set_object_arg(G_OBJECT(e.source), "pattern", picture.pattern.c_str());
        g_object_set(e.source, "horizontal-speed", picture.moving ? 2 : 0, nullptr);
        g_object_set(e.overlay, "text", picture.text.c_str(), "silent", picture.text.empty(),
                     nullptr);
        for (const auto& p : kProcAmps) {
            const double v = (m_procAmp[p.property] - p.neutral) / p.scale;
            g_object_set(e.balance, p.balanceProperty, std::clamp(v, p.low, p.high), nullptr);
        }
    }
    const int tone = ToneLocked();
    for (GstElement* source : m_audioElements) {
        gst_util_set_object_arg(G_OBJECT(source), "wave", tone ? "sine" : "silence");
        g_object_set(source, "freq", static_cast<double>(tone ? tone : 440), nullptr);
    }
}

VirtualCardDriver::VirtualCardDriver() : m_card(std::make_shared<VirtualCard>()) {}

std::vector<CaptureDevice> VirtualCardDriver::Devices(REFCLSID category) {
    auto card = m_card;
    if (category == CLSID_VideoInputDeviceCategory)
        return {{u"Vondra Virtual TV Card", [card](IBaseFilter** filter) {
                     *filter = VirtualCaptureFilter::Create(card);
                     return *filter ? S_OK : E_OUTOFMEMORY;
                 }}};
    if (category == CLSID_AudioInputDeviceCategory)
        return {{u"Vondra Virtual TV Card Audio", [card](IBaseFilter** filter) {
                     *filter = VirtualAudioCapture::Create(card);
                     return *filter ? S_OK : E_OUTOFMEMORY;
                 }}};
    return {};
}

bool SyncPatternOn() {
    const char* v = std::getenv("VONDRA_SYNC_PATTERN");
    return v && *v && std::string_view(v) != "0";
}
