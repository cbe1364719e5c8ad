#include "platform/media/filters/VideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <QImage>

namespace {

struct MappedFrame {
    GstSample* sample;
    GstVideoFrame frame;
};

void ReleaseFrame(void* data) {
    auto* mapped = static_cast<MappedFrame*>(data);
    gst_video_frame_unmap(&mapped->frame);
    gst_sample_unref(mapped->sample);
    delete mapped;
}

// A queue that keeps only the newest frames: a late sink loses frames, never holds up the card.
GstElement* FreshestQueue() {
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    if (queue)
        g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u,
                     "max-size-time", guint64(0), nullptr);
    return queue;
}

// Raw video caps of the stream's format; a connection that names no format carries the
// layer's own raw video, I420.
GstCaps* StreamCaps(const AM_MEDIA_TYPE& mt) {
    const char* format = mt.subtype == MEDIASUBTYPE_YUY2 ? "YUY2" : "I420";
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, nullptr);
}

} // namespace

VideoRenderer* VideoRenderer::Create(std::unique_ptr<VideoSurface> surface) {
    return new VideoRenderer(std::move(surface));
}

VideoRenderer::VideoRenderer(std::unique_ptr<VideoSurface> surface)
    : BaseFilter(u"Video Renderer"), m_surface(std::move(surface)) {
    m_input = AddPin(u"Input", PINDIR_INPUT, nullptr);
    m_surface->SetListener(this);
}

VideoRenderer::~VideoRenderer() {
    m_surface->SetListener(nullptr);
}

HRESULT VideoRenderer::put_Owner(OAHWND owner) {
    m_owner = owner;
    m_surface->SetOwner(static_cast<HWND>(owner));
    return S_OK;
}

HRESULT VideoRenderer::get_Owner(OAHWND* owner) {
    if (!owner)
        return E_POINTER;
    *owner = m_owner;
    return S_OK;
}

HRESULT VideoRenderer::put_MessageDrain(OAHWND drain) {
    m_drain = drain;
    m_surface->SetMessageDrain(static_cast<HWND>(drain));
    return S_OK;
}

HRESULT VideoRenderer::get_MessageDrain(OAHWND* drain) {
    if (!drain)
        return E_POINTER;
    *drain = m_drain;
    return S_OK;
}

HRESULT VideoRenderer::put_WindowStyle(LONG style) {
    m_style = style;
    return S_OK;
}

HRESULT VideoRenderer::get_WindowStyle(LONG* style) {
    if (!style)
        return E_POINTER;
    *style = m_style;
    return S_OK;
}

HRESULT VideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_surface->SetGeometry(left, top, width, height);
    return S_OK;
}

HRESULT VideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = m_left;
    *top = m_top;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT VideoRenderer::put_Visible(LONG visible) {
    if (visible != OATRUE && visible != OAFALSE)
        return E_INVALIDARG;
    m_visible = visible;
    m_surface->SetVisible(visible == OATRUE);
    return S_OK;
}

HRESULT VideoRenderer::get_Visible(LONG* visible) {
    if (!visible)
        return E_POINTER;
    *visible = m_visible;
    return S_OK;
}

HRESULT VideoRenderer::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Video;
    return S_OK;
}

HRESULT VideoRenderer::AcceptInput(StreamPin&, const AM_MEDIA_TYPE& mt) {
    return mt.majortype == MEDIATYPE_Video ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

HRESULT VideoRenderer::AddElements(GstBin* bin) {
    if (!m_input->Connected())
        return S_OK;
    const std::uintptr_t window = m_surface->NativeWindow();
    return window ? AddOverlayElements(bin, window) : AddFrameElements(bin);
}

HRESULT VideoRenderer::AddOverlayElements(GstBin* bin, std::uintptr_t window) {
    GstCaps* stream = nullptr;
    AM_MEDIA_TYPE mt;
    if (m_input->ConnectionMediaType(&mt) == S_OK) {
        stream = StreamCaps(mt);
        FreeMediaType(mt);
    }
    const OverlaySinkKind kind = ChooseOverlaySink(stream);
    if (stream)
        gst_caps_unref(stream);

    GstElement* queue = FreshestQueue();
    GstElement* sink = nullptr;
    GstElement* convert = nullptr;
    GstElement* scaled = nullptr;
    if (kind == OverlaySinkKind::XVideo) {
        // The port converts and scales; videoconvert passes the frames through untouched
        // whenever the port takes the stream's own format.
        convert = gst_element_factory_make("videoconvert", nullptr);
        sink = gst_element_factory_make("xvimagesink", nullptr);
        if (sink)
            g_object_set(sink, "force-aspect-ratio", FALSE, nullptr);
    } else {
        // One pass converts and scales to the window's size: the capsfilter holds that size
        // with square pixels, so the picture fills the window as the renderer's rectangle,
        // stretched as the XVideo port stretches it (no black borders keeping its shape).
        convert = gst_element_factory_make("videoconvertscale", nullptr);
        if (convert)
            g_object_set(convert, "add-borders", FALSE, nullptr);
        scaled = gst_element_factory_make("capsfilter", nullptr);
        sink = gst_element_factory_make("ximagesink", nullptr);
        if (sink)
            g_object_set(sink, "pixel-aspect-ratio", "1/1", nullptr);
    }
    if (!queue || !convert || !sink || (kind == OverlaySinkKind::XImage && !scaled)) {
        for (GstElement* e : {queue, convert, scaled, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return VFW_E_CANNOT_RENDER;
    }
    // Input stays with the widgets; exposures come from the surface, so the sink needs no
    // event thread of its own. Set before the window, so the sink never selects its events.
    g_object_set(sink, "handle-events", FALSE, "handle-expose", FALSE, "sync", FALSE, nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);

    gst_bin_add_many(bin, queue, convert, sink, nullptr);
    bool linked;
    if (scaled) {
        gst_bin_add(bin, scaled);
        linked = gst_element_link_many(queue, convert, scaled, sink, nullptr);
    } else {
        linked = gst_element_link_many(queue, convert, sink, nullptr);
    }
    if (!linked)
        return VFW_E_CANNOT_CONNECT;
    m_queue = queue;
    m_sink = sink;
    m_scaled = scaled;
    int width = 0, height = 0;
    m_surface->WindowSize(&width, &height);
    SetScaledSize(width, height);
    return S_OK;
}

HRESULT VideoRenderer::AddFrameElements(GstBin* bin) {
    GstElement* queue = FreshestQueue();
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!queue || !convert || !sink)
        return VFW_E_CANNOT_RENDER;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(sink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &VideoRenderer::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add_many(bin, queue, convert, sink, nullptr);
    if (!gst_element_link_many(queue, convert, sink, nullptr))
        return VFW_E_CANNOT_CONNECT;
    m_queue = queue;
    return S_OK;
}

// The software scaler's output size: the window's, or the stream's own while the window has
// none yet. The filter's caps change under flowing frames, so they never refuse a size: the
// window's size comes first and any size follows. Frames already on their way at the old size
// pass (the sink shows them as they are), while the reconfigure event the new caps send
// upstream makes the scaler settle on the first choice, the window's size, from its next
// frame on. A filter holding only the new size would refuse those frames in flight and stop
// the stream ("not-negotiated").
void VideoRenderer::SetScaledSize(int width, int height) {
    if (!m_scaled)
        return;
    GstCaps* caps = gst_caps_new_empty();
    if (width > 0 && height > 0)
        gst_caps_append_structure(caps, gst_structure_new("video/x-raw", "width", G_TYPE_INT, width,
                                                          "height", G_TYPE_INT, height,
                                                          "pixel-aspect-ratio", GST_TYPE_FRACTION,
                                                          1, 1, nullptr));
    gst_caps_append_structure(caps, gst_structure_new("video/x-raw", "pixel-aspect-ratio",
                                                      GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(m_scaled, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void VideoRenderer::WindowResized(int width, int height) {
    if (!m_sink)
        return;
    // The sink reads the window's new size first, so the frames scaled to it land whole.
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_sink));
    SetScaledSize(width, height);
}

void VideoRenderer::WindowExposed() {
    if (m_sink)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_sink));
}

GstPad* VideoRenderer::PadOf(StreamPin* pin) {
    if (pin != m_input || !m_queue)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_queue, "sink");
    gst_object_unref(pad);
    return pad;
}

void VideoRenderer::RemoveElements() {
    m_queue = nullptr;
    m_sink = nullptr;
    m_scaled = nullptr;
}

// Streaming thread. The renderer outlives its pipeline (the graph holds it until the pipeline
// is down), so `self` is valid here.
GstFlowReturn VideoRenderer::OnSample(GstAppSink* sink, gpointer self) {
    auto* renderer = static_cast<VideoRenderer*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    auto* mapped = new MappedFrame{sample, {}};
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&mapped->frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        gst_sample_unref(sample);
        delete mapped;
        return GST_FLOW_OK;
    }
    QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                 GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32,
                 &ReleaseFrame, mapped);
    renderer->m_surface->PresentFrame(image);
    return GST_FLOW_OK;
}
