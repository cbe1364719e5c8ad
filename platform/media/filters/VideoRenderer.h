#pragma once

// The video renderer: takes raw video on its "Input" pin and shows it through a VideoSurface.
// Its IVideoWindow is the surface's window; the values it was given are kept so the get_ calls
// answer them.
//
// Streaming, on screen (the surface has an X window): queue (leaky, the freshest frames win)
// -> the sink of OverlaySink's choice, drawing into the surface's window through
// GstVideoOverlay: xvimagesink (the server scales), or videoconvertscale -> capsfilter (the
// window's size) -> ximagesink. Either way one frame reaches the window in one X request. The
// sink handles no input (handle-events off), so the picture's mouse input stays with the
// widgets; it redraws when the surface says the window was exposed or resized.
//
// Streaming, without an X window (off screen, or on screen where Qt paints the picture, on
// Wayland): queue -> videoconvert -> BGRx -> appsink. Each frame is wrapped, without a copy, in
// a QImage that keeps the GStreamer buffer mapped until the surface lets go of it.

#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/graph/StreamFilter.h"
#include "platform/media/api/VideoWindowHost.h"
#include "platform/media/filters/OverlaySink.h"

typedef struct _GstAppSink GstAppSink;

class VideoRenderer : public BaseFilter<IVideoWindow>, private VideoWindowListener {
public:
    // A new renderer painting through `surface`, referenced.
    static VideoRenderer* Create(std::unique_ptr<VideoSurface> surface);

    VideoSurface* Surface() const { return m_surface.get(); }
    // The sink of the running graph's on-screen picture, or null (stopped, or off screen).
    // User-interface thread.
    GstElement* OverlaySinkElement() const { return m_sink; }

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

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    void RemoveElements() override;

private:
    explicit VideoRenderer(std::unique_ptr<VideoSurface> surface);
    ~VideoRenderer() override;
    HRESULT AddOverlayElements(GstBin* bin, std::uintptr_t window);
    HRESULT AddFrameElements(GstBin* bin);
    void SetScaledSize(int width, int height);
    void WindowResized(int width, int height) override;
    void WindowExposed() override;
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);

    std::unique_ptr<VideoSurface> m_surface;
    StreamPin* m_input;
    OAHWND m_owner = 0;
    OAHWND m_drain = 0;
    LONG m_style = 0;
    LONG m_visible = OAFALSE;
    LONG m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    // Elements of the running graph (owned by the pipeline); user-interface thread.
    GstElement* m_queue = nullptr;
    GstElement* m_sink = nullptr;   // the overlay sink, on screen only
    GstElement* m_scaled = nullptr; // capsfilter of the window's size, ximagesink only
};
