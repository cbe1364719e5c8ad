#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"

#include "platform/media/graph/VideoFormat.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"
#include "platform/media/drivers/virtual/VirtualCrossbar.h"
#include "platform/media/drivers/virtual/VirtualTuner.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace {

const VirtualProcAmp* FindProcAmp(LONG property) {
    for (const auto& p : kProcAmps)
        if (p.property == property)
            return &p;
    return nullptr;
}

// Frame times the card can deliver: 1 to 60 frames per second.
constexpr REFERENCE_TIME kShortestFrameTime = UNITS / 60;
constexpr REFERENCE_TIME kLongestFrameTime = UNITS;

// What the capture pin's probe needs: every frame lasts the card's frame time, whatever
// the buffer's own timestamps say, so the stream time it counts is the file's.
struct FrameDelivery {
    StreamPin* pin;
    REFERENCE_TIME frameTime;
};

// Streaming thread: the frame leaves the capture pin unless the pin's stop holds it back.
GstPadProbeReturn DeliverFrame(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    const auto* delivery = static_cast<const FrameDelivery*>(data);
    return DeliverThrough(*delivery->pin, pad, delivery->frameTime);
}

void CountOverrun(GstElement*, gpointer pin) {
    static_cast<StreamPin*>(pin)->CountDropped();
}

// The frame counter's state: the picture's layout and the next frame's number. Streaming
// thread only, once the pipeline runs.
struct FrameCounter {
    GstVideoInfo info;
    unsigned next = 0;
};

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
    fill(1, b.x / 2, b.y / 2, b.width / 2, b.height / 2, 128);
    fill(2, b.x / 2, b.y / 2, b.width / 2, b.height / 2, 128);
}

// Streaming thread: draws the frame's number into it.
GstPadProbeReturn DrawFrameCounter(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* counter = static_cast<FrameCounter*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &counter->info, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const unsigned number = counter->next++ % (1u << kFrameCounterBits);
    const int width = GST_VIDEO_INFO_WIDTH(&counter->info);
    const int height = GST_VIDEO_INFO_HEIGHT(&counter->info);
    for (int copy = 0; copy < kFrameCounterCopies; ++copy)
        for (int bit = 0; bit < kFrameCounterBits; ++bit)
            FillBlock(&frame, CounterBlock(width, height, copy, bit),
                      (number >> (kFrameCounterBits - 1 - bit)) & 1u);
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

// The sync pattern's state: the picture's layout and the next second to flash at.
struct SyncFlash {
    GstVideoInfo info;
    GstClockTime nextSecond = 0;
};

// Streaming thread: the sync pattern's picture, white on the first frame at or after each
// second, black otherwise.
GstPadProbeReturn DrawSyncFlash(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* sync = static_cast<SyncFlash*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const bool flash = GST_CLOCK_TIME_IS_VALID(pts) && pts >= sync->nextSecond;
    if (flash)
        sync->nextSecond = (pts / GST_SECOND + 1) * GST_SECOND;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &sync->info, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const int width = GST_VIDEO_INFO_WIDTH(&sync->info);
    const int height = GST_VIDEO_INFO_HEIGHT(&sync->info);
    FillBlock(&frame, {0, 0, width & ~1, height & ~1}, flash);
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

} // namespace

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
    : BaseFilter(u"Vondra Virtual TV Card"), m_card(std::move(card)) {
    m_videoIn = AddPin(u"Analog Video In", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    m_capture =
        AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
               StreamPin::kStreamConfig | StreamPin::kDroppedFrames | StreamPin::kStreamControl);
    m_preview = AddPin(u"Preview", PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, StreamPin::kStreamControl);
    m_crossbar = ComPtr<VirtualCrossbar>::Attach(new VirtualCrossbar(m_card));
    m_tuner = ComPtr<VirtualTuner>::Attach(new VirtualTuner(m_card));
    m_crossbar->OutputPin(0)->Connect(m_videoIn, nullptr);
    m_tuner->VideoPin()->Connect(m_crossbar->InputPin(kTunerVideoInput), nullptr);
    m_tuner->AudioPin()->Connect(m_crossbar->InputPin(kTunerAudioInput), nullptr);
}

VirtualCaptureFilter::~VirtualCaptureFilter() = default;

HRESULT VirtualCaptureFilter::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta,
                                       LONG* pDefault, LONG* pCapsFlags) {
    const VirtualProcAmp* p = FindProcAmp(Property);
    if (!p)
        return E_PROP_ID_UNSUPPORTED;
    if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags)
        return E_POINTER;
    *pMin = p->min;
    *pMax = p->max;
    *pSteppingDelta = p->step;
    *pDefault = p->def;
    *pCapsFlags = VideoProcAmp_Flags_Manual;
    return S_OK;
}

HRESULT VirtualCaptureFilter::Set(LONG Property, LONG lValue, LONG Flags) {
    const VirtualProcAmp* p = FindProcAmp(Property);
    if (!p)
        return E_PROP_ID_UNSUPPORTED;
    if (Flags != VideoProcAmp_Flags_Manual || lValue < p->min || lValue > p->max)
        return E_INVALIDARG;
    m_card->SetProcAmp(Property, lValue);
    return S_OK;
}

HRESULT VirtualCaptureFilter::Get(LONG Property, LONG* lValue, LONG* Flags) {
    if (!FindProcAmp(Property))
        return E_PROP_ID_UNSUPPORTED;
    if (!lValue || !Flags)
        return E_POINTER;
    *lValue = m_card->ProcAmp(Property);
    *Flags = VideoProcAmp_Flags_Manual;
    return S_OK;
}

HRESULT VirtualCaptureFilter::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    if (&pin == m_videoIn) {
        *mt = AM_MEDIA_TYPE();
        mt->majortype = MEDIATYPE_AnalogVideo;
        mt->formattype = FORMAT_None;
        return S_OK;
    }
    const VirtualCard::VideoFormat f = m_card->Video();
    return MakeVideoType(f.width, f.height, f.frameTime, mt);
}

REFERENCE_TIME VirtualCaptureFilter::NativeFrameTime(const StreamPin& pin) {
    return &pin == m_capture ? kDefaultFrameTime : 0;
}

HRESULT VirtualCaptureFilter::SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) {
    if (&pin != m_capture)
        return E_NOTIMPL;
    if (m_source)
        return VFW_E_NOT_STOPPED;
    if (!(mt.majortype == MEDIATYPE_Video) || !(mt.formattype == FORMAT_VideoInfo) ||
        !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER))
        return VFW_E_INVALIDMEDIATYPE;
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof vih);
    const LONG width = vih.bmiHeader.biWidth;
    const LONG height =
        vih.bmiHeader.biHeight < 0 ? -vih.bmiHeader.biHeight : vih.bmiHeader.biHeight;
    if (width < 16 || width > 1920 || height < 16 || height > 1080 || width % 2 || height % 2 ||
        vih.AvgTimePerFrame < kShortestFrameTime || vih.AvgTimePerFrame > kLongestFrameTime)
        return VFW_E_INVALIDMEDIATYPE;
    m_card->SetVideo({width, height, vih.AvgTimePerFrame});
    return S_OK;
}

HRESULT VirtualCaptureFilter::AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) {
    return &pin == m_videoIn && mt.majortype == MEDIATYPE_AnalogVideo ? S_OK
                                                                      : VFW_E_INVALIDMEDIATYPE;
}

void VirtualCaptureFilter::PinStreamControl(StreamPin& pin, bool open) {
    const Branch& branch = &pin == m_capture ? m_captureBranch : m_previewBranch;
    if (branch.valve)
        g_object_set(branch.valve, "drop", open ? FALSE : TRUE, nullptr);
}

VirtualCaptureFilter::Branch VirtualCaptureFilter::AddBranch(GstBin* bin, GstElement* tee,
                                                             StreamPin* pin) {
    Branch b;
    b.queue = gst_element_factory_make("queue", nullptr);
    b.valve = gst_element_factory_make("valve", nullptr);
    // A late consumer loses the oldest frames, never stalls the card. The capture pin holds
    // a few seconds so an encoder's hiccup costs no frame; the preview only the newest few.
    const guint frames = pin == m_capture ? 64u : 8u;
    g_object_set(b.queue, "leaky", 2, "max-size-buffers", frames, "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(b.valve), "drop-mode", "forward-sticky-events");
    g_object_set(b.valve, "drop", pin->StreamOpen() ? FALSE : TRUE, nullptr);
    gst_bin_add_many(bin, b.queue, b.valve, nullptr);
    if (pin == m_capture) {
        // The card stands in for an NTSC card: its recorded frames are two interleaved fields,
        // the bottom one first, as V4L2_FIELD_INTERLACED delivers them under NTSC.
        GstElement* fields = gst_element_factory_make("capssetter", nullptr);
        GstCaps* interlaced = gst_caps_from_string("video/x-raw,interlace-mode=interleaved,"
                                                   "field-order=bottom-field-first");
        g_object_set(fields, "caps", interlaced, nullptr);
        gst_caps_unref(interlaced);
        gst_bin_add(bin, fields);
        gst_element_link_many(tee, b.queue, fields, b.valve, nullptr);
    } else {
        gst_element_link_many(tee, b.queue, b.valve, nullptr);
    }
    if (pin == m_capture) {
        g_signal_connect(b.queue, "overrun", G_CALLBACK(CountOverrun), pin);
        GstPad* src = gst_element_get_static_pad(b.valve, "src");
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, DeliverFrame,
                          new FrameDelivery{pin, m_card->Video().frameTime},
                          [](gpointer data) { delete static_cast<FrameDelivery*>(data); });
        gst_object_unref(src);
    }
    return b;
}

HRESULT VirtualCaptureFilter::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    const bool capture = m_capture->Connected();
    const bool preview = m_preview->Connected();
    if (!capture && !preview)
        return S_OK;
    const VirtualCard::VideoFormat f = m_card->Video();
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* overlay = gst_element_factory_make("timeoverlay", nullptr);
    GstElement* balance = gst_element_factory_make("videobalance", nullptr);
    GstElement* tee = gst_element_factory_make("tee", nullptr);
    if (!source || !caps || !overlay || !balance || !tee)
        return VFW_E_CANNOT_RENDER;
    g_object_set(source, "is-live", TRUE, nullptr);
    GstCaps* videoCaps = VideoCaps(f.width, f.height, f.frameTime);
    g_object_set(caps, "caps", videoCaps, nullptr);
    gst_caps_unref(videoCaps);
    g_object_set(overlay, "font-desc", "Sans Bold 36", "shaded-background", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(overlay), "valignment", "top");
    gst_util_set_object_arg(G_OBJECT(overlay), "halignment", "right");
    gst_bin_add_many(bin, source, caps, overlay, balance, tee, nullptr);
    if (!gst_element_link_many(source, caps, overlay, balance, tee, nullptr))
        return VFW_E_CANNOT_CONNECT;
    auto* counter = new FrameCounter;
    gst_video_info_set_format(&counter->info, GST_VIDEO_FORMAT_I420, static_cast<guint>(f.width),
                              static_cast<guint>(f.height));
    GstPad* balanced = gst_element_get_static_pad(balance, "src");
    gst_pad_add_probe(balanced, GST_PAD_PROBE_TYPE_BUFFER, DrawFrameCounter, counter,
                      [](gpointer data) { delete static_cast<FrameCounter*>(data); });
    if (SyncPatternOn()) {
        auto* sync = new SyncFlash;
        sync->info = counter->info;
        gst_pad_add_probe(balanced, GST_PAD_PROBE_TYPE_BUFFER, DrawSyncFlash, sync,
                          [](gpointer data) { delete static_cast<SyncFlash*>(data); });
    }
    gst_object_unref(balanced);
    m_capture->ResetCounters();
    if (capture)
        m_captureBranch = AddBranch(bin, tee, m_capture);
    if (preview)
        m_previewBranch = AddBranch(bin, tee, m_preview);
    m_source = source;
    m_card->AttachVideo({source, overlay, balance});
    return S_OK;
}

GstPad* VirtualCaptureFilter::PadOf(StreamPin* pin) {
    const Branch& branch = pin == m_capture ? m_captureBranch : m_previewBranch;
    if ((pin != m_capture && pin != m_preview) || !branch.valve)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(branch.valve, "src");
    gst_object_unref(pad); // the element keeps its pad
    return pad;
}

void VirtualCaptureFilter::RemoveElements() {
    std::lock_guard lock(TopologyMutex());
    if (m_source)
        m_card->DetachVideo(m_source);
    m_source = nullptr;
    m_captureBranch = {};
    m_previewBranch = {};
}
