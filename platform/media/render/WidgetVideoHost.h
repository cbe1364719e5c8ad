#pragma once

// The on-screen side of the video renderer: each renderer filter paints into a VideoWidget, a
// child widget of the window named by put_Owner, showing the latest frame scaled to its size.
// Mouse and key events on the picture are forwarded to the message-drain window as
// WindowMessageEvents (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_KEYDOWN, ... with Win32's
// arguments), so the owner sees them as if they happened on itself.
//
// Thread: created and used on the user-interface thread; frames arrive from GStreamer's
// streaming thread and are handed over through the widget's event queue.

#include "platform/media/api/VideoWindowHost.h"

class WidgetVideoHost : public VideoWindowHost {
public:
    std::unique_ptr<VideoSurface> CreateSurface() override;
    void PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
