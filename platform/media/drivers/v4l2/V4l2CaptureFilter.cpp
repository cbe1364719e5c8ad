#include "platform/media/drivers/v4l2/V4l2CaptureFilter.h"

#include "platform/media/graph/VideoFormat.h"
#include "platform/media/drivers/v4l2/V4l2Crossbar.h"
#include "platform/media/drivers/v4l2/V4l2Debug.h"
#include "platform/media/drivers/v4l2/V4l2Tuner.h"

#include <linux/videodev2.h>

#include <cstdlib>
#include <cstring>

namespace {

// The GStreamer name of a V4L2 pixel format; null for one we leave to negotiation.
const char* RawFormatOf(std::uint32_t pixelFormat) {
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
        return "YUY2";
    case V4L2_PIX_FMT_UYVY:
        return "UYVY";
    case V4L2_PIX_FMT_YUV420:
        return "I420";
    case V4L2_PIX_FMT_GREY:
        return "GRAY8";
    case V4L2_PIX_FMT_RGB24:
        return "RGB";
    case V4L2_PIX_FMT_BGR24:
        return "BGR";
    default:
        return nullptr;
    }
}

// The field order of interleaved frames as V4L2 defines it: V4L2_FIELD_INTERLACED is bottom
// field first under 525-line standards and top field first under all others; the _TB and _BT
// layouts say it themselves. Null for frames that are not interleaved fields.
const char* FieldOrderOf(const V4l2Card::Format& f) {
    switch (f.field) {
    case V4L2_FIELD_INTERLACED:
        return f.lines525 ? "bottom-field-first" : "top-field-first";
    case V4L2_FIELD_INTERLACED_TB:
        return "top-field-first";
    case V4L2_FIELD_INTERLACED_BT:
        return "bottom-field-first";
    default:
        return nullptr;
    }
}

// Whether two frame times are the same rate (within rounding of the 100 ns units).
bool SameRate(REFERENCE_TIME a, REFERENCE_TIME b) {
    const REFERENCE_TIME d = a > b ? a - b : b - a;
    return d * 1000 <= a; // 0.1 %
}

} // namespace

IBaseFilter* V4l2CaptureFilter::Create(std::shared_ptr<V4l2Card> card, std::u16string name,
                                       std::string alsaDevice) {
    return static_cast<IBaseFilter*>(
        new V4l2CaptureFilter(std::move(card), std::move(name), std::move(alsaDevice)));
}

V4l2CaptureFilter::V4l2CaptureFilter(std::shared_ptr<V4l2Card> card, std::u16string name,
                                     std::string alsaDevice)
    : CardCaptureFilter(std::move(name), StreamPin::kStreamConfig | StreamPin::kStreamControl),
      m_card(std::move(card)) {
    if (!alsaDevice.empty())
        m_sound = std::make_unique<V4l2SoundPlayback>(std::move(alsaDevice));
    m_crossbar = ComPtr<V4l2Crossbar>::Attach(new V4l2Crossbar(m_card));
    m_crossbar->OutputPin(0)->Connect(m_videoIn, nullptr);
    m_card->SetStreamPause(
        [this](const std::function<HRESULT()>& change) { return WithStreamStopped(change); });
    if (m_card->HasTuner()) {
        m_tuner = ComPtr<V4l2Tuner>::Attach(new V4l2Tuner(m_card));
        if (const LONG video = m_crossbar->TunerVideoInput(); video >= 0)
            m_tuner->VideoPin()->Connect(m_crossbar->InputPin(video), nullptr);
        if (const LONG audio = m_crossbar->TunerAudioInput(); audio >= 0)
            m_tuner->AudioPin()->Connect(m_crossbar->InputPin(audio), nullptr);
    }
}

V4l2CaptureFilter::~V4l2CaptureFilter() {
    m_card->SetStreamPause(nullptr);
}

HRESULT V4l2CaptureFilter::get_AvailableTVFormats(LONG* lAnalogVideoStandard) {
    if (!lAnalogVideoStandard)
        return E_POINTER;
    *lAnalogVideoStandard = static_cast<LONG>(m_card->Standards());
    return S_OK;
}

HRESULT V4l2CaptureFilter::put_TVFormat(LONG lAnalogVideoStandard) {
    if (lAnalogVideoStandard < 0)
        return E_INVALIDARG;
    return m_card->SetInputStandard(static_cast<TvStandard>(lAnalogVideoStandard));
}

HRESULT V4l2CaptureFilter::put_CountryCode(LONG lCountryCode) {
    const TvRegion* region = RegionByCountry(lCountryCode);
    if (!region)
        return E_INVALIDARG;
    return m_card->SetRegion(*region);
}

HRESULT V4l2CaptureFilter::get_TVFormat(LONG* plAnalogVideoStandard) {
    if (!plAnalogVideoStandard)
        return E_POINTER;
    TvStandard standard = 0;
    const HRESULT hr = m_card->CurrentStandard(&standard);
    *plAnalogVideoStandard = static_cast<LONG>(standard);
    return hr;
}

HRESULT V4l2CaptureFilter::get_HorizontalLocked(LONG* plLocked) {
    if (!plLocked)
        return E_POINTER;
    bool locked = false;
    const HRESULT hr = m_card->HorizontalLocked(&locked);
    *plLocked = locked ? 1 : 0;
    return hr;
}

HRESULT V4l2CaptureFilter::get_NumberOfLines(LONG* plNumberOfLines) {
    if (!plNumberOfLines)
        return E_POINTER;
    *plNumberOfLines = m_card->CaptureFormat().lines525 ? 525 : 625;
    return S_OK;
}

void V4l2CaptureFilter::SetDeviceCaps(GstElement* caps, const V4l2Card::Format& f,
                                      const V4l2Card::Period& period) {
    GstCaps* deviceCaps = gst_caps_new_simple(
        "video/x-raw", "width", G_TYPE_INT, static_cast<int>(f.width), "height", G_TYPE_INT,
        static_cast<int>(f.height), "framerate", GST_TYPE_FRACTION,
        static_cast<int>(period.denominator), static_cast<int>(period.numerator), nullptr);
    if (const char* format = RawFormatOf(f.pixelFormat))
        gst_caps_set_simple(deviceCaps, "format", G_TYPE_STRING, format, nullptr);
    g_object_set(caps, "caps", deviceCaps, nullptr);
    gst_caps_unref(deviceCaps);
}

HRESULT V4l2CaptureFilter::WithStreamStopped(const std::function<HRESULT()>& change) {
    GstElement* source = nullptr;
    GstElement* caps = nullptr;
    GstElement* fields = nullptr;
    {
        std::lock_guard lock(TopologyMutex());
        if (m_source && m_deviceCaps) {
            source = GST_ELEMENT(gst_object_ref(m_source));
            caps = GST_ELEMENT(gst_object_ref(m_deviceCaps));
            fields = m_fields ? GST_ELEMENT(gst_object_ref(m_fields)) : nullptr;
        }
    }
    if (!source)
        return change(); // nothing streams from the card
    // Stopped, v4l2src gives back its buffers and closes its descriptor of the device once the
    // frames still on their way (in the queues, the deinterlacer's history, a sink's last
    // frame) have come back: a flush after the source returns them all. The driver then takes
    // a new standard and a new size.
    gst_element_set_state(source, GST_STATE_NULL);
    if (GstPad* pad = gst_element_get_static_pad(caps, "sink")) {
        gst_pad_send_event(pad, gst_event_new_flush_start());
        gst_pad_send_event(pad, gst_event_new_flush_stop(FALSE));
        gst_object_unref(pad);
    }
    const HRESULT hr = change();
    const V4l2Card::Format f = m_card->CaptureFormat();
    SetDeviceCaps(caps, f, m_card->ApplyFrameTime(m_card->FrameTime()));
    if (fields)
        if (const char* order = FieldOrderOf(f)) {
            GstCaps* c =
                gst_caps_new_simple("video/x-raw", "interlace-mode", G_TYPE_STRING, "interleaved",
                                    "field-order", G_TYPE_STRING, order, nullptr);
            g_object_set(fields, "caps", c, nullptr);
            gst_caps_unref(c);
        }
    // Back in the state the graph is going to: the flush made its sinks lose their preroll, so
    // the graph itself waits in PAUSED for the source's next frame before it plays again (and
    // gives every element its new time base then).
    GstState target = GST_STATE_NULL;
    if (GstObject* parent = gst_element_get_parent(source)) {
        target = GST_STATE_TARGET(GST_ELEMENT(parent));
        gst_object_unref(parent);
    }
    // v4l2src keeps the standard it read at its first start ("norm") and sets it again when
    // it opens the device: it is to leave the standard alone.
    g_object_set(source, "norm", 0, nullptr);
    if (gst_element_set_state(source, target) == GST_STATE_CHANGE_FAILURE)
        MediaWarning(V4l2Debug(),
                     m_card->Path() + ": v4l2src does not start again after the standard changed");
    if (fields)
        gst_object_unref(fields);
    gst_object_unref(caps);
    gst_object_unref(source);
    return hr;
}

bool V4l2CaptureFilter::ProcAmpRangeOf(LONG property, ProcAmpRange* range) {
    const V4l2Card::Control c = m_card->ProcAmp(property);
    if (!c.id)
        return false;
    *range = {c.min, c.max, c.step, c.def};
    return true;
}

HRESULT V4l2CaptureFilter::ProcAmpValue(LONG property, LONG* value) {
    return m_card->GetControl(m_card->ProcAmp(property).id, value);
}

HRESULT V4l2CaptureFilter::SetProcAmpValue(LONG property, LONG value) {
    return m_card->SetControl(m_card->ProcAmp(property).id, value);
}

HRESULT V4l2CaptureFilter::OutputFormat(AM_MEDIA_TYPE* mt) {
    const V4l2Card::Format f = m_card->CaptureFormat();
    const LONG width = static_cast<LONG>(f.width);
    const LONG height = static_cast<LONG>(f.height);
    const HRESULT hr = MakeVideoType(width, height, m_card->FrameTime(), mt);
    if (hr != S_OK || f.pixelFormat != V4L2_PIX_FMT_YUYV)
        return hr;
    // Packed 4:2:2 as the device delivers it.
    mt->subtype = MEDIASUBTYPE_YUY2;
    mt->lSampleSize = static_cast<ULONG>(width * height * 2);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    vih->bmiHeader.biBitCount = 16;
    vih->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;
    vih->bmiHeader.biSizeImage = mt->lSampleSize;
    vih->dwBitRate =
        static_cast<DWORD>(double(mt->lSampleSize) * 8 * UNITS / double(vih->AvgTimePerFrame));
    return S_OK;
}

REFERENCE_TIME V4l2CaptureFilter::CardFrameTime() {
    return m_card->CaptureFormat().period.FrameTime();
}

HRESULT V4l2CaptureFilter::TakeCaptureFormat(LONG width, LONG height, REFERENCE_TIME frameTime) {
    // The picture size is the device's; only the frame time is ours to choose.
    const V4l2Card::Format f = m_card->CaptureFormat();
    if (width != static_cast<LONG>(f.width) || height != static_cast<LONG>(f.height))
        return VFW_E_INVALIDMEDIATYPE;
    m_card->SetFrameTime(frameTime);
    return S_OK;
}

HRESULT V4l2CaptureFilter::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    if (!m_capture->Connected())
        return S_OK;
    if (m_card->Gone())
        return STATUS_DEVICE_GONE;
    const V4l2Card::Format f = m_card->CaptureFormat();
    const REFERENCE_TIME asked = m_card->FrameTime();
    // The device's own period when it cannot give the asked one; videorate makes up the rest.
    const V4l2Card::Period period = m_card->ApplyFrameTime(asked);
    const bool rate = !SameRate(period.FrameTime(), asked);

    GstElement* source = gst_element_factory_make("v4l2src", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* valve = gst_element_factory_make("valve", nullptr);
    GstElement* videorate = rate ? gst_element_factory_make("videorate", nullptr) : nullptr;
    GstElement* rateCaps = rate ? gst_element_factory_make("capsfilter", nullptr) : nullptr;
    if (!source || !caps || !queue || !valve || (rate && (!videorate || !rateCaps)))
        return VFW_E_CANNOT_RENDER;
    g_object_set(source, "device", m_card->Path().c_str(), nullptr);
    SetDeviceCaps(caps, f, period);
    // A late consumer loses the oldest frames, never stalls the device.
    SetUpPinOutput(*m_capture, queue, valve, 64u);
    gst_bin_add_many(bin, source, caps, queue, valve, nullptr);
    bool linked = gst_element_link(source, caps);
    if (rate) {
        int num = 0, den = 1;
        FrameRateOf(asked, &num, &den);
        GstCaps* wanted =
            gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, num, den, nullptr);
        g_object_set(rateCaps, "caps", wanted, nullptr);
        gst_caps_unref(wanted);
        gst_bin_add_many(bin, videorate, rateCaps, nullptr);
        linked = linked && gst_element_link_many(caps, videorate, rateCaps, queue, nullptr);
    } else {
        linked = linked && gst_element_link(caps, queue);
    }
    if (!linked)
        return VFW_E_CANNOT_CONNECT;
    GstElement* beforeValve = queue;
    GstElement* fields = nullptr;
    if (const char* order = FieldOrderOf(f)) {
        // v4l2src leaves the order of V4L2_FIELD_INTERLACED to the caps' default (top first);
        // the recording's flags and the preview's deinterlacer need the standard's.
        fields = gst_element_factory_make("capssetter", nullptr);
        if (!fields)
            return VFW_E_CANNOT_RENDER;
        GstCaps* c =
            gst_caps_new_simple("video/x-raw", "interlace-mode", G_TYPE_STRING, "interleaved",
                                "field-order", G_TYPE_STRING, order, nullptr);
        g_object_set(fields, "caps", c, nullptr);
        gst_caps_unref(c);
        gst_bin_add(bin, fields);
        if (!gst_element_link(queue, fields))
            return VFW_E_CANNOT_CONNECT;
        beforeValve = fields;
    }
    if (!gst_element_link(beforeValve, valve))
        return VFW_E_CANNOT_CONNECT;
    m_capture->ResetCounters();
    DeliverFramesThrough(*m_capture, queue, valve, asked);
    m_source = source;
    m_captureValve = valve;
    m_deviceCaps = caps;
    m_fields = fields;
    return S_OK;
}

HRESULT V4l2CaptureFilter::Prepare() {
    // Every filter of the graph has added its elements by now: a recording of the card's sound
    // has claimed the device already, and the playback waits for it.
    if (m_sound && m_source)
        m_sound->Start();
    return S_OK;
}

void V4l2CaptureFilter::RemovingElements() {
    if (m_sound)
        m_sound->Stop();
}

void V4l2CaptureFilter::SourceRemoved(GstElement*) {
    m_deviceCaps = nullptr;
    m_fields = nullptr;
}
