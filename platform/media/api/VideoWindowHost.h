#pragma once

// The seam between the media layer (no widgets) and the screen: each video renderer filter
// shows its picture through a VideoSurface that a VideoWindowHost makes. The widget host lives
// in platform/media/render (WidgetVideoHost); without a host the renderer keeps its frames off
// screen (HeadlessSurface), which is enough for tests that only look at frames.
//
// An on-screen surface owns an X window (NativeWindow) that the renderer's video sink draws
// into directly, one whole frame per request. The window exists for the surface's whole life:
// it sits inside the owner's picture while there is one and waits unmapped otherwise, so a
// sink holding its id never draws into a destroyed window. A surface without a screen has no
// window and receives every frame as an image instead (PresentFrame); so does an on-screen
// surface where there is no X (Qt's Wayland platform), which paints the frames itself.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>

class QImage;

// What the renderer hears from an on-screen surface. User-interface thread.
class VideoWindowListener {
public:
    // The window is now `width` x `height` pixels, and the X server already has that size.
    virtual void WindowResized(int width, int height) = 0;
    // Part of the window lost its picture (uncovered, remapped): draw the last frame again.
    virtual void WindowExposed() = 0;

protected:
    ~VideoWindowListener() = default;
};

class VideoSurface {
public:
    virtual ~VideoSurface() = default; // user-interface thread

    // User-interface thread: what the renderer's IVideoWindow was told (arguments as given).
    virtual void SetOwner(HWND owner) = 0;
    virtual void SetMessageDrain(HWND drain) = 0;
    virtual void SetGeometry(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual void SetVisible(bool visible) = 0;

    // User-interface thread: the X window the sink draws into, valid until the surface is
    // destroyed; 0 for a surface without a screen.
    virtual std::uintptr_t NativeWindow() const { return 0; }
    // User-interface thread: the window's current size in pixels (0 x 0 while it has none).
    virtual void WindowSize(int* width, int* height) const {
        *width = 0;
        *height = 0;
    }
    // User-interface thread: who hears about the window (null: nobody). The listener outlives
    // the surface or is reset first.
    virtual void SetListener(VideoWindowListener*) {}

    // Any thread (GStreamer's streaming thread), surfaces without an X window only: the newest
    // frame. The image may share the frame's memory; the surface keeps a copy of the QImage
    // (which keeps that memory alive) for as long as it needs it.
    virtual void PresentFrame(const QImage&) {}
};

class VideoWindowHost {
public:
    virtual ~VideoWindowHost() = default;

    // User-interface thread: a surface for a new video renderer.
    virtual std::unique_ptr<VideoSurface> CreateSurface() = 0;
    // Any thread: queues `message` for window `hwnd` (graph event notification); a handle that
    // names no window is ignored.
    virtual void PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
