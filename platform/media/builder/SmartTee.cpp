/*
 * Implements the smart tee filter. PinFormat and AcceptInput decide the formats, and AddElements
 * builds the GStreamer tee with one branch per connected output when the graph is built. PadOf
 * maps the pins to the pads of those elements, and PinStreamControl opens or closes a branch
 * through its valve. The built elements are reached only through m_tee and the branch pointers,
 * which RemoveElements clears.
 */
#include "platform/media/builder/SmartTee.h"

#include <cstring>

namespace {

// In 100-nanosecond units; used when the upstream format gives no frame time.
constexpr REFERENCE_TIME kFallbackFrameTime = 333667; // 29.97 frames per second

} // namespace

SmartTee* SmartTee::Create() {
    return new SmartTee();
}

SmartTee::SmartTee() : BaseFilter(u"Smart Tee") {
    m_input = AddPin(u"Input", PINDIR_INPUT, nullptr);
    m_capture = AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                       StreamPin::kDroppedFrames | StreamPin::kStreamControl);
    m_preview = AddPin(u"Preview", PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, StreamPin::kStreamControl);
}

HRESULT SmartTee::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    std::lock_guard lock(TopologyMutex());
    // Outputs deliver what comes in: the upstream pin's configured format where it has one.
    if (&pin != m_input && m_input->Partner()) {
        ComPtr<IAMStreamConfig> config;
        AM_MEDIA_TYPE* format = nullptr;
        if (m_input->Partner()->QueryInterface(IID_IAMStreamConfig, config.PutVoid()) == S_OK &&
            config->GetFormat(&format) == S_OK && format) {
            const HRESULT hr = CopyMediaType(mt, format);
            DeleteMediaType(format);
            return hr;
        }
    }
    *mt = AM_MEDIA_TYPE();
    // Without an upstream configured format, and always for the input pin, the format is only a
    // major type: the input connection's, or video when that is GUID_NULL.
    mt->majortype = m_input->ConnectionMajorType();
    if (mt->majortype == GUID_NULL)
        mt->majortype = MEDIATYPE_Video;
    mt->formattype = FORMAT_None;
    return S_OK;
}

HRESULT SmartTee::AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) {
    // Only the input pin accepts a type, and only a video one.
    return &pin == m_input && mt.majortype == MEDIATYPE_Video ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

void SmartTee::PinStreamControl(StreamPin& pin, bool open) {
    // Any pin other than the capture output selects the preview branch; before AddElements has
    // built the branch its valve is null and the call changes nothing.
    const Branch& branch = &pin == m_capture ? m_captureBranch : m_previewBranch;
    if (branch.valve)
        g_object_set(branch.valve, "drop", open ? FALSE : TRUE, nullptr);
}

REFERENCE_TIME SmartTee::UpstreamFrameTime() {
    AM_MEDIA_TYPE mt;
    // The capture output reports the upstream pin's format, so a VIDEOINFOHEADER with
    // AvgTimePerFrame 400000 gives 400000 (25 frames per second); no format, a short one or a zero
    // time gives the fallback.
    if (PinFormat(*m_capture, &mt) != S_OK)
        return kFallbackFrameTime;
    REFERENCE_TIME frameTime = kFallbackFrameTime;
    if (mt.formattype == FORMAT_VideoInfo && mt.pbFormat &&
        mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        VIDEOINFOHEADER vih;
        // Copied out so the header is read without relying on the alignment of the format buffer.
        std::memcpy(&vih, mt.pbFormat, sizeof vih);
        if (vih.AvgTimePerFrame > 0)
            frameTime = vih.AvgTimePerFrame;
    }
    FreeMediaType(mt);
    return frameTime;
}

SmartTee::Branch SmartTee::AddBranch(GstBin* bin, StreamPin* pin) {
    Branch b;
    b.queue = gst_element_factory_make("queue", nullptr);
    b.valve = gst_element_factory_make("valve", nullptr);
    GstElement* deinterlace =
        pin == m_preview ? gst_element_factory_make("deinterlace", nullptr) : nullptr;
    // Any element that cannot be made gives an empty Branch, which the caller recognizes by its
    // null valve.
    if (!b.queue || !b.valve || (pin == m_preview && !deinterlace))
        return {};
    // The capture queue holds 64 frames and the preview queue holds 8.
    const guint frames = pin == m_capture ? 64u : 8u;
    SetUpPinOutput(*pin, b.queue, b.valve, frames);
    gst_bin_add_many(bin, b.queue, b.valve, nullptr);
    bool linked;
    if (deinterlace) {
        // Auto mode: interlaced caps are deinterlaced, progressive ones pass untouched.
        gst_bin_add(bin, deinterlace);
        linked = gst_element_link_many(m_tee, b.queue, deinterlace, b.valve, nullptr);
    } else {
        linked = gst_element_link_many(m_tee, b.queue, b.valve, nullptr);
    }
    if (!linked)
        return {};
    if (pin == m_capture) {
        // Only the capture branch is given the upstream frame time, and only after its elements
        // are linked.
        DeliverFramesThrough(*pin, b.queue, b.valve, UpstreamFrameTime());
    }
    return b;
}

HRESULT SmartTee::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    // While the input is unconnected, no elements are added and the call succeeds.
    if (!m_input->Connected())
        return S_OK;
    m_tee = gst_element_factory_make("tee", nullptr);
    if (!m_tee)
        return VFW_E_CANNOT_RENDER;
    // A tee with no connected output still takes its frames.
    g_object_set(m_tee, "allow-not-linked", TRUE, nullptr);
    gst_bin_add(bin, m_tee);
    // The capture counters start again from zero with each build.
    m_capture->ResetCounters();
    if (m_capture->Connected() && !(m_captureBranch = AddBranch(bin, m_capture)).valve)
        return VFW_E_CANNOT_CONNECT;
    if (m_preview->Connected() && !(m_previewBranch = AddBranch(bin, m_preview)).valve)
        return VFW_E_CANNOT_CONNECT;
    return S_OK;
}

GstPad* SmartTee::PadOf(StreamPin* pin) {
    GstPad* pad = nullptr;
    if (pin == m_input && m_tee)
        pad = gst_element_get_static_pad(m_tee, "sink");
    else if (pin == m_capture && m_captureBranch.valve)
        pad = gst_element_get_static_pad(m_captureBranch.valve, "src");
    else if (pin == m_preview && m_previewBranch.valve)
        pad = gst_element_get_static_pad(m_previewBranch.valve, "src");
    if (pad)
        gst_object_unref(pad); // the element keeps its pad
    return pad;
}

void SmartTee::RemoveElements() {
    std::lock_guard lock(TopologyMutex());
    // Only the pointers are cleared; PadOf returns null and PinStreamControl does nothing until
    // the next AddElements.
    m_tee = nullptr;
    m_captureBranch = {};
    m_previewBranch = {};
}
