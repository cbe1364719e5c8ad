/*
 * Holds the card state shared by all its filters. Each setter takes the one mutex, updates state
 * and calls ApplyLocked, which pushes the resulting picture and tone onto every attached GStreamer
 * element. Crossbar route 0 selects the picture through PictureLocked, and route 1 the sound
 * through ToneLocked; both look up the station on the current band through TunedStation. Stations
 * are placed on the region's plans at construction and on every region change. The *Locked helpers
 * and TunedStation expect the mutex already held; since std::mutex is not recursive, they must not
 * call the public methods. The driver hands the same card to every filter it creates.
 */
#include "platform/media/drivers/virtual/VirtualCard.h"

#include "platform/media/drivers/virtual/VirtualAudioCapture.h"
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

// The stations on a plan: each at its own number where the plan has it and no station sits
// there yet, else at the plan's next free channel above, else at its last free one below.
std::vector<VirtualStation> PlaceStations(std::span<const VirtualStation> stations,
                                          const TvPlan& plan) {
    // Earlier stations win the contested channels. On a plan of channels 2 to 13, two stations
    // numbered 4 land on 4 and 5. A station numbered 70 on that plan finds nothing above it and
    // takes the highest free channel.
    std::vector<VirtualStation> placed;
    auto taken = [&](int number) {
        return std::any_of(placed.begin(), placed.end(),
                           [&](const VirtualStation& s) { return s.channel == number; });
    };
    for (VirtualStation s : stations) {
        const TvChannel* at = nullptr;
        for (const TvChannel& c : plan.channels)
            if (c.number >= s.channel && !taken(c.number)) {
                at = &c;
                break;
            }
        // Runs only when the upward search found nothing.
        for (auto c = plan.channels.rbegin(); !at && c != plan.channels.rend(); ++c)
            if (!taken(c->number))
                at = &*c;
        if (!at)
            continue; // a plan with fewer channels than stations
        s.channel = at->number;
        placed.push_back(s);
    }
    return placed;
}

VirtualCard::VideoFormat NativeVideo(const TvRegion& region) {
    // A 625-line tuner standard gets the 625-line picture; every other gets the default format.
    if (LinesOf(region.tunerStandard) == 625)
        return {kWidth625, kHeight625, kFrameTime625};
    return {kDefaultWidth, kDefaultHeight, kDefaultFrameTime};
}

// NTSC, PAL or SECAM: what a decoder must agree on to show colour.
TvStandard ColourSystemOf(TvStandard standard) {
    // Returns the first group that contains every bit of the standard. PAL_M gives the PAL group;
    // 0, or a mix of NTSC and PAL, gives 0.
    for (const TvStandard system :
         {tvstd::NTSC | tvstd::NTSC_443,
          tvstd::PAL | tvstd::PAL_M | tvstd::PAL_N | tvstd::PAL_Nc | tvstd::PAL_60, tvstd::SECAM})
        if (standard != 0 && (standard & ~system) == 0)
            return system;
    return 0;
}

} // namespace

// The initializers below use m_region, so its declaration must stay before m_antennaStations,
// m_cableStations and m_video.
VirtualCard::VirtualCard()
    : m_routes{kTunerVideoInput, kTunerAudioInput}, m_channel(kAntennaStations[0].channel),
      m_region(&RegionByCode("")),
      m_antennaStations(PlaceStations(kAntennaStations, m_region->antenna)),
      m_cableStations(PlaceStations(kCableStations, m_region->cable)), m_video{
                                                                           NativeVideo(*m_region)} {
    // Assumes every property in kProcAmps lies in 0 to 3, the size of m_procAmp.
    for (const auto& p : kProcAmps)
        m_procAmp[p.property] = p.def;
}

void VirtualCard::SetRegion(const TvRegion& region) {
    std::lock_guard lock(m_mutex);
    if (m_region == &region)
        return; // the tuner and the decoder both pass the country on
    const VideoFormat before = NativeVideo(*m_region);
    const VideoFormat after = NativeVideo(region);
    // The picture's size follows the line count; a frame rate other than the card's own (the
    // reduced rate a preview asked for) stays. Within one line count the format asked for stays.
    if (LinesOf(region.tunerStandard) != LinesOf(m_region->tunerStandard)) {
        m_video.width = after.width;
        m_video.height = after.height;
        // Moving from a 525-line to a 625-line region turns 640x480 into 720x576. A frame time
        // equal to the old native one becomes 25 frames a second. A reduced rate asked for by a
        // preview is kept.
        if (m_video.frameTime == before.frameTime)
            m_video.frameTime = after.frameTime;
    }
    m_region = &region;
    // m_channel keeps its number, which may now carry no station, giving snow.
    m_antennaStations = PlaceStations(kAntennaStations, region.antenna);
    m_cableStations = PlaceStations(kCableStations, region.cable);
    // Running elements change at once; the new m_video only affects the next chain that is built.
    ApplyLocked();
}

const TvRegion& VirtualCard::Region() const {
    std::lock_guard lock(m_mutex);
    return *m_region;
}

std::vector<LONG> VirtualCard::StationChannels(TunerInputType band) const {
    std::lock_guard lock(m_mutex);
    std::vector<LONG> channels;
    for (const VirtualStation& s : band == TunerInputCable ? m_cableStations : m_antennaStations)
        channels.push_back(s.channel);
    return channels;
}

LONG VirtualCard::PictureHz() const {
    std::lock_guard lock(m_mutex);
    const TvPlan& plan = m_inputType == TunerInputCable ? m_region->cable : m_region->antenna;
    // The plan follows the current band, as TunedStation does.
    return PictureHzOf(plan, static_cast<int>(m_channel));
}

void VirtualCard::PinStandard(TvStandard standard) {
    std::lock_guard lock(m_mutex);
    m_pinned = standard;
    ApplyLocked();
}

TvStandard VirtualCard::Standard() const {
    std::lock_guard lock(m_mutex);
    return StandardLocked();
}

TvStandard VirtualCard::StandardLocked() const {
    // A route outside the input table, such as -1, counts as type 0, meaning no video input.
    const LONG type = m_routes[0] >= 0 && m_routes[0] < kCrossbarInputCount
                          ? kCrossbarInputs[m_routes[0]].type
                          : 0;
    if (type == PhysConn_Video_Composite || type == PhysConn_Video_SVideo)
        return m_pinned ? m_pinned : m_region->inputStandard; // detection finds the source's
    // For the tuner input, or no input at all, any pinned standard is ignored.
    return m_region->tunerStandard;
}

bool VirtualCard::Locked() const {
    std::lock_guard lock(m_mutex);
    const LONG type = m_routes[0] >= 0 && m_routes[0] < kCrossbarInputCount
                          ? kCrossbarInputs[m_routes[0]].type
                          : 0;
    if (type == PhysConn_Video_Tuner)
        return TunedStation() != nullptr;
    if (type == PhysConn_Video_Composite || type == PhysConn_Video_SVideo)
        return LinesOf(StandardLocked()) == LinesOf(m_region->inputStandard);
    return false;
}

REFERENCE_TIME VirtualCard::NativeFrameTime() const {
    std::lock_guard lock(m_mutex);
    return NativeVideo(*m_region).frameTime;
}

LONG VirtualCard::RoutedTo(LONG output) const {
    std::lock_guard lock(m_mutex);
    return output >= 0 && output < kCrossbarOutputCount ? m_routes[output] : -1;
}

void VirtualCard::Route(LONG output, LONG input) {
    std::lock_guard lock(m_mutex);
    if (output < 0 || output >= kCrossbarOutputCount)
        return;
    // The input index is stored unchecked. An out-of-range value later reads as type 0.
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
    // Any number is accepted. A channel with no station gives snow and silence.
    m_channel = channel;
    ApplyLocked();
}

LONG VirtualCard::Channel() const {
    std::lock_guard lock(m_mutex);
    return m_channel;
}

const VirtualStation* VirtualCard::TunedStation() const {
    // Returns the first station on the channel. Placement never puts two stations on one channel.
    for (const auto& s : m_inputType == TunerInputCable ? m_cableStations : m_antennaStations)
        if (s.channel == m_channel)
            return &s;
    return nullptr;
}

bool VirtualCard::SignalPresent() const {
    std::lock_guard lock(m_mutex);
    return TunedStation() != nullptr;
}

LONG VirtualCard::ProcAmp(LONG property) const {
    std::lock_guard lock(m_mutex);
    // 4 is the size of m_procAmp.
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
    // ApplyLocked is not called: the format is only read when a chain is built.
    m_video = format;
}

void VirtualCard::AttachVideo(const VideoElements& elements) {
    std::lock_guard lock(m_mutex);
    // A newly attached chain shows the current state from its first frame.
    m_videoElements.push_back(elements);
    ApplyLocked();
}

void VirtualCard::DetachVideo(GstElement* source) {
    std::lock_guard lock(m_mutex);
    // Drops every entry with this source; other chains keep being updated.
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
    case PhysConn_Video_SVideo: {
        const TvStandard standard = StandardLocked();
        // A pinned standard of another line count gives black.
        if (LinesOf(standard) != LinesOf(m_region->inputStandard))
            return {"black", "", false};
        const bool composite = kCrossbarInputs[m_routes[0]].type == PhysConn_Video_Composite;
        return {composite ? "smpte-rp-219" : "colors", composite ? "COMPOSITE" : "S-VIDEO", true,
                ColourSystemOf(standard) == ColourSystemOf(m_region->inputStandard)};
    }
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
        // Speed 2 scrolls the pattern sideways; 0 holds it still.
        g_object_set(e.source, "horizontal-speed", picture.moving ? 2 : 0, nullptr);
        g_object_set(e.overlay, "text", picture.text.c_str(), "silent", picture.text.empty(),
                     nullptr);
        for (const auto& p : kProcAmps) {
            // A device value one scale step above neutral gives 1.0, which is then clamped to
            // [low, high]. Saturation is forced to 0 when the picture has no colour.
            double v = (m_procAmp[p.property] - p.neutral) / p.scale;
            if (p.property == VideoProcAmp_Saturation && !picture.colour)
                v = 0; // the decoder finds no colour it understands
            g_object_set(e.balance, p.balanceProperty, std::clamp(v, p.low, p.high), nullptr);
        }
    }
    const int tone = ToneLocked();
    for (GstElement* source : m_audioElements) {
        gst_util_set_object_arg(G_OBJECT(source), "wave", tone ? "sine" : "silence");
        // With silence the frequency is unheard, so 440 only keeps the property valid.
        g_object_set(source, "freq", static_cast<double>(tone ? tone : 440), nullptr);
    }
}

VirtualCardDriver::VirtualCardDriver() : m_card(std::make_shared<VirtualCard>()) {}

std::vector<CaptureDevice> VirtualCardDriver::Devices(REFCLSID category) {
    // The factories capture the shared_ptr by value, so every filter they make holds the same
    // card. Other categories get no devices.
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
    // Unset, empty or "0" turns the pattern off; any other value, even "no", turns it on.
    return v && *v && std::string_view(v) != "0";
}
