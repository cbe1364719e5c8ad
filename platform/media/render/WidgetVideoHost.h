#pragma once

// The on-screen side of the video renderer: each renderer filter's sink draws into an X window
// of its surface (OverlayWindow) that sits inside a VideoWidget, a native child widget of the
// window named by put_Owner, at the rectangle SetWindowPosition gives. Mouse events on the
// picture are forwarded to the message-drain window as WindowMessageEvents (WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK, ... with Win32's arguments), so the owner sees them as if they happened on
// itself; keys stay with the owner, which keeps the focus.
//
// Thread: created and used on the user-interface thread. On X, frames never pass through Qt:
// the sink draws them from GStreamer's streaming thread on its own X connection. Without X
// (Qt's Wayland platform) the surface has no X window; the renderer hands it each frame from the
// streaming thread and the widget paints the newest one.

#include "platform/media/api/VideoWindowHost.h"

class WidgetVideoHost : public VideoWindowHost {
public:
    std::unique_ptr<VideoSurface> CreateSurface() override;
    void PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
