/*
 * Builds the virtual card's video capture filter. At construction it creates the card's crossbar
 * and tuner and wires tuner to crossbar to this filter's video input. Its decoder and
 * picture-adjustment methods forward to the shared VirtualCard. AddElements builds the live chain,
 * hangs buffer probes on the balance's output that stamp each frame's number (and, with the sync
 * pattern on, the white-or-black flash), and adds one queue-and-valve branch per connected output
 * pin. It then hands the source, overlay and balance to the card, which keeps them showing its
 * state. The probes' state lives in heap structs that their destroy callbacks free.
 */
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"

#include "platform/media/drivers/virtual/VirtualDebug.h"
#include "platform/media/graph/VideoFormat.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "platform/media/drivers/virtual/VirtualCrossbar.h"
#include "platform/media/drivers/virtual/VirtualTuner.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace {

// A linear search of kProcAmps. It returns nullptr for a property the card does not offer, which
// ProcAmpRangeOf reports as false.
const VirtualProcAmp* FindProcAmp(LONG property) {
    for (const auto& p : kProcAmps)
        if (p.property == property)
            return &p;
    return nullptr;
}

// The frame counter's state: the picture's layout and the next frame's number. Streaming
// thread only, once the pipeline runs.
struct FrameCounter {
    // Set once in AddElements to I420 at the capture format's size. The probes map every buffer
    // with it, so it must describe the same layout the capsfilter asks for.
    GstVideoInfo info;
    unsigned next = 0;
};

// FillBlock does no clipping: each row writes w bytes from x0, so the block must lie inside the
// picture. It also assumes three planes with chroma at half size both ways.
void FillBlock(GstVideoFrame* frame, const FrameCounterBlock& b, bool one) {
    // Luma white or black; the chroma of a grey, so any conversion shows it as pure white or
    // black. I420: chroma planes at half size both ways.
    auto fill = [&](int plane, int x0, int y0, int w, int h, guint8 value) {
        guint8* data = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(frame, plane));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, plane);
        for (int y = y0; y < y0 + h; ++y)
            std::memset(data + y * stride + x0, value, static_cast<size_t>(w));
    };
    fill(0, b.x, b.y, b.width, b.height, one ? 235 : 16);
    // The chroma coordinates are halved by integer division, which is exact only for even values.
    // CounterBlock keeps every x, y, width and height even, so a block at x=10 and width 16 maps
    // to chroma x=5 and width 8 with nothing left over.
    fill(1, b.x / 2, b.y / 2, b.width / 2, b.height / 2, 128);
    fill(2, b.x / 2, b.y / 2, b.width / 2, b.height / 2, 128);
}

// Streaming thread: draws the frame's number into it.
GstPadProbeReturn DrawFrameCounter(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* counter = static_cast<FrameCounter*>(data);
    // gst_buffer_make_writable takes over the probe's reference and may return a copy when the
    // buffer is shared. The next line stores that buffer back into the probe info, so downstream
    // receives the one that gets drawn on.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoFrame frame;
    // A frame that cannot be mapped passes on unmarked, and the counter is not advanced for it.
    if (!gst_video_frame_map(&frame, &counter->info, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    // Numbers wrap at 2^kFrameCounterBits: with 12 bits, frame 4097 is drawn as 1.
    const unsigned number = counter->next++ % (1u << kFrameCounterBits);
    const int width = GST_VIDEO_INFO_WIDTH(&counter->info);
    const int height = GST_VIDEO_INFO_HEIGHT(&counter->info);
    // Bit 0 is the most significant. Number 5 (binary 000000000101) makes bits 9 and 11 white and
    // the other ten black, in each of the three copies.
    for (int copy = 0; copy < kFrameCounterCopies; ++copy)
        for (int bit = 0; bit < kFrameCounterBits; ++bit)
            FillBlock(&frame, CounterBlock(width, height, copy, bit),
                      (number >> (kFrameCounterBits - 1 - bit)) & 1u);
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

// The sync pattern's state: the picture's layout, the next second to flash at, and where the
// card's sound learns the frames' phase.
struct SyncFlash {
    GstVideoInfo info;
    // Starts at 0, so the first frame with a valid timestamp always flashes.
    GstClockTime nextSecond = 0;
    std::shared_ptr<VirtualCard> card;
    // Frame length in nanoseconds, set in AddElements from the 100 ns frame time.
    std::int64_t frameNs = 0;
};

// Streaming thread: the sync pattern's picture, white on the first frame at or after each
// second, black otherwise.
GstPadProbeReturn DrawSyncFlash(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* sync = static_cast<SyncFlash*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts))
        sync->card->Sync().Seen(sync->frameNs, static_cast<std::int64_t>(pts));
    const bool flash = GST_CLOCK_TIME_IS_VALID(pts) && pts >= sync->nextSecond;
    if (flash)
        sync->nextSecond = (pts / GST_SECOND + 1) * GST_SECOND;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &sync->info, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const int width = GST_VIDEO_INFO_WIDTH(&sync->info);
    const int height = GST_VIDEO_INFO_HEIGHT(&sync->info);
    // The whole picture is rounded down to even dimensions so the half-size chroma fill covers it
    // exactly.
    FillBlock(&frame, {0, 0, width & ~1, height & ~1}, flash);
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

} // namespace

// Each block is width/40 by height/30, rounded down to even and at least 2. For 640x480 the blocks
// are 16x16. Bit 3 of copy 0 lies at (0, 168), since 120 + 3*16 = 168. Copy 1 lies at x 624. Copy
// 2's row starts at (640 - 192) / 2 = 224, so its bit 3 lies at (272, 464).
FrameCounterBlock CounterBlock(int width, int height, int copy, int bit) {
    // Even sizes and places, so the half-size chroma blocks cover the luma blocks exactly.
    const int w = std::max(2, width / 40 & ~1);
    const int h = std::max(2, height / 30 & ~1);
    switch (copy) {
    case 0: // left column, from a quarter of the way down (below the time overlay's band)
        return {0, (height / 4 & ~1) + bit * h, w, h};
    case 1: // right column
        return {(width - w) & ~1, (height / 4 & ~1) + bit * h, w, h};
    default: // bottom row, centred
        return {((width - kFrameCounterBits * w) / 2 & ~1) + bit * w, (height - h) & ~1, w, h};
    }
}

IBaseFilter* VirtualCaptureFilter::Create(std::shared_ptr<VirtualCard> card) {
    auto* filter = new VirtualCaptureFilter(std::move(card));
    return static_cast<IBaseFilter*>(filter);
}

VirtualCaptureFilter::VirtualCaptureFilter(std::shared_ptr<VirtualCard> card)
    : CardCaptureFilter(
          u"Vondra Virtual TV Card",
          StreamPin::kStreamConfig | StreamPin::kDroppedFrames | StreamPin::kStreamControl, true),
      m_card(std::move(card)) {
    // Attach adopts the new object's initial reference without adding one, so m_crossbar and
    // m_tuner are the only owners.
    m_crossbar = ComPtr<VirtualCrossbar>::Attach(new VirtualCrossbar(m_card));
    m_tuner = ComPtr<VirtualTuner>::Attach(new VirtualTuner(m_card));
    // Output 0 is the crossbar's video output, whose route the card reads as its picture source.
    // The card's constructor starts that output, and the audio output, routed to the tuner inputs
    // connected below.
    m_crossbar->OutputPin(0)->Connect(m_videoIn, nullptr);
    m_tuner->VideoPin()->Connect(m_crossbar->InputPin(kTunerVideoInput), nullptr);
    m_tuner->AudioPin()->Connect(m_crossbar->InputPin(kTunerAudioInput), nullptr);
}

VirtualCaptureFilter::~VirtualCaptureFilter() = default;

bool VirtualCaptureFilter::ProcAmpRangeOf(LONG property, ProcAmpRange* range) {
    const VirtualProcAmp* p = FindProcAmp(property);
    if (!p)
        return false;
    *range = {p->min, p->max, p->step, p->def};
    return true;
}

HRESULT VirtualCaptureFilter::ProcAmpValue(LONG property, LONG* value) {
    *value = m_card->ProcAmp(property);
    return S_OK;
}

HRESULT VirtualCaptureFilter::SetProcAmpValue(LONG property, LONG value) {
    // The card stores the value and applies it to every running videobalance at once.
    m_card->SetProcAmp(property, value);
    return S_OK;
}

HRESULT VirtualCaptureFilter::OutputFormat(AM_MEDIA_TYPE* mt) {
    const VirtualCard::VideoFormat f = m_card->Video();
    // Reflects the card's current format, which SetRegion replaces when the line count changes.
    return MakeVideoType(f.width, f.height, f.frameTime, mt);
}

REFERENCE_TIME VirtualCaptureFilter::CardFrameTime() {
    // The region's native frame time, not the one a format request may have stored.
    return m_card->NativeFrameTime();
}

namespace {
// The card decodes every standard of the regions.
constexpr TvStandard kVirtualStandards = tvstd::NTSC | tvstd::PAL | tvstd::PAL_M | tvstd::PAL_N |
                                         tvstd::PAL_Nc | tvstd::SECAM_DK | tvstd::SECAM_L;
} // namespace

HRESULT VirtualCaptureFilter::get_AvailableTVFormats(LONG* lAnalogVideoStandard) {
    if (!lAnalogVideoStandard)
        return E_POINTER;
    *lAnalogVideoStandard = static_cast<LONG>(kVirtualStandards);
    return S_OK;
}

HRESULT VirtualCaptureFilter::put_TVFormat(LONG lAnalogVideoStandard) {
    const auto standard = static_cast<TvStandard>(static_cast<unsigned long>(lAnalogVideoStandard));
    // Accepts 0, which unpins the decoder so it follows the region's input standard. It also
    // accepts any mask within kVirtualStandards for which LinesOf gives a line count. Negative
    // values and foreign bits are refused.
    if (lAnalogVideoStandard < 0 || (standard & ~kVirtualStandards) != 0 ||
        (standard != 0 && LinesOf(standard) == 0))
        return E_INVALIDARG;
    m_card->PinStandard(standard);
    return S_OK;
}

HRESULT VirtualCaptureFilter::put_CountryCode(LONG lCountryCode) {
    // Unknown country codes are refused. A known one re-places the stations and can resize the
    // picture.
    const TvRegion* region = RegionByCountry(lCountryCode);
    if (!region)
        return E_INVALIDARG;
    m_card->SetRegion(*region);
    return S_OK;
}

HRESULT VirtualCaptureFilter::get_TVFormat(LONG* plAnalogVideoStandard) {
    if (!plAnalogVideoStandard)
        return E_POINTER;
    *plAnalogVideoStandard = static_cast<LONG>(m_card->Standard());
    return S_OK;
}

HRESULT VirtualCaptureFilter::get_HorizontalLocked(LONG* plLocked) {
    if (!plLocked)
        return E_POINTER;
    *plLocked = m_card->Locked() ? 1 : 0;
    return S_OK;
}

HRESULT VirtualCaptureFilter::get_NumberOfLines(LONG* plNumberOfLines) {
    if (!plNumberOfLines)
        return E_POINTER;
    *plNumberOfLines = LinesOf(m_card->Standard());
    return S_OK;
}

HRESULT VirtualCaptureFilter::TakeCaptureFormat(LONG width, LONG height, REFERENCE_TIME frameTime) {
    // Only even sizes from 16x16 to 1920x1080 are accepted. The frame time is stored unchecked.
    // The stored format is read the next time AddElements builds the chain.
    if (width < 16 || width > 1920 || height < 16 || height > 1080 || width % 2 || height % 2)
        return VFW_E_INVALIDMEDIATYPE;
    m_card->SetVideo({width, height, frameTime});
    return S_OK;
}

GstElement* VirtualCaptureFilter::AddBranch(GstBin* bin, GstElement* tee, StreamPin* pin) {
    struct {
        GstElement* queue;
        GstElement* valve;
    } b{gst_element_factory_make("queue", nullptr), gst_element_factory_make("valve", nullptr)};
    // A late consumer loses the oldest frames, never stalls the card. The capture pin holds
    // a few seconds so an encoder's hiccup costs no frame; the preview only the newest few.
    const guint frames = pin == m_capture ? 64u : 8u;
    SetUpPinOutput(*pin, b.queue, b.valve, frames);
    gst_bin_add_many(bin, b.queue, b.valve, nullptr);
    if (pin == m_capture) {
        // Its recorded frames are two interleaved fields as V4L2_FIELD_INTERLACED delivers
        // them: the bottom one first under a 525-line standard, the top one under 625 lines.
        GstElement* fields = gst_element_factory_make("capssetter", nullptr);
        GstCaps* interlaced = gst_caps_from_string(
            LinesOf(m_card->Region().tunerStandard) == 625
                ? "video/x-raw,interlace-mode=interleaved,field-order=top-field-first"
                : "video/x-raw,interlace-mode=interleaved,field-order=bottom-field-first");
        g_object_set(fields, "caps", interlaced, nullptr);
        gst_caps_unref(interlaced);
        gst_bin_add(bin, fields);
        gst_element_link_many(tee, b.queue, fields, b.valve, nullptr);
    } else {
        gst_element_link_many(tee, b.queue, b.valve, nullptr);
    }
    if (pin == m_capture) {
        // Uses the frame time stored in the card at this moment.
        DeliverFramesThrough(*pin, b.queue, b.valve, m_card->Video().frameTime);
    }
    return b.valve;
}

HRESULT VirtualCaptureFilter::AddElements(GstBin* bin) {
    // Held for the whole build. The pins' Connected states read below decide which branches exist.
    std::lock_guard lock(TopologyMutex());
    const bool capture = m_capture->Connected();
    const bool preview = m_preview->Connected();
    // With no connected pin, nothing is added and the card gets no elements to drive.
    if (!capture && !preview)
        return S_OK;
    const VirtualCard::VideoFormat f = m_card->Video();
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* overlay = gst_element_factory_make("timeoverlay", nullptr);
    GstElement* balance = gst_element_factory_make("videobalance", nullptr);
    GstElement* tee = gst_element_factory_make("tee", nullptr);
    if (!source || !caps || !overlay || !balance || !tee) {
        MediaWarning(VirtualDebug(), "the card's picture needs GStreamer's videotestsrc, "
                                     "capsfilter, timeoverlay, videobalance and tee");
        return VFW_E_CANNOT_RENDER;
    }
    GST_CAT_DEBUG(VirtualDebug(), "picture %ldx%ld%s%s", static_cast<long>(f.width),
                  static_cast<long>(f.height), capture ? ", capture" : "",
                  preview ? ", preview" : "");
    // A live source produces frames paced by the pipeline clock, as a capture device does.
    g_object_set(source, "is-live", TRUE, nullptr);
    // The probes' GstVideoInfo below assumes I420 at this same width and height.
    GstCaps* videoCaps = VideoCaps(f.width, f.height, f.frameTime);
    g_object_set(caps, "caps", videoCaps, nullptr);
    gst_caps_unref(videoCaps);
    g_object_set(overlay, "font-desc", "Sans Bold 36", "shaded-background", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(overlay), "valignment", "top");
    gst_util_set_object_arg(G_OBJECT(overlay), "halignment", "right");
    gst_bin_add_many(bin, source, caps, overlay, balance, tee, nullptr);
    if (!gst_element_link_many(source, caps, overlay, balance, tee, nullptr))
        return VFW_E_CANNOT_CONNECT;
    // Owned by the probe: the destroy callback deletes it when the probe goes away.
    auto* counter = new FrameCounter;
    gst_video_info_set_format(&counter->info, GST_VIDEO_FORMAT_I420, static_cast<guint>(f.width),
                              static_cast<guint>(f.height));
    // Both probes sit on the balance's output. The marks are therefore drawn after the picture
    // adjustments, which cannot alter them, and reach every branch through the tee.
    GstPad* balanced = gst_element_get_static_pad(balance, "src");
    gst_pad_add_probe(balanced, GST_PAD_PROBE_TYPE_BUFFER, DrawFrameCounter, counter,
                      [](gpointer data) { delete static_cast<FrameCounter*>(data); });
    if (SyncPatternOn()) {
        auto* sync = new SyncFlash;
        sync->info = counter->info;
        sync->card = m_card;
        // Converts 100 ns units to nanoseconds: a frame time of 400000 becomes 40 ms.
        sync->frameNs = m_card->Video().frameTime * 100;
        m_card->Sync().Restart();
        gst_pad_add_probe(balanced, GST_PAD_PROBE_TYPE_BUFFER, DrawSyncFlash, sync,
                          [](gpointer data) { delete static_cast<SyncFlash*>(data); });
    }
    gst_object_unref(balanced);
    m_capture->ResetCounters();
    if (capture)
        m_captureValve = AddBranch(bin, tee, m_capture);
    if (preview)
        m_previewValve = AddBranch(bin, tee, m_preview);
    m_source = source;
    // AttachVideo applies the card's current pattern, text and adjustments at once, so the first
    // frame already shows the right state.
    m_card->AttachVideo({source, overlay, balance});
    return S_OK;
}
