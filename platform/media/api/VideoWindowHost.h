#pragma once

// The seam between the media layer (no widgets) and the screen: the video renderer filter
// paints through a VideoSurface that a VideoWindowHost makes. The widget host lives in
// platform/media/render (WidgetVideoHost); without a host the renderer keeps its frames
// off screen (HeadlessSurface), which is enough for tests that only look at frames.

#include "platform/base/Win32Types.h"

#include <memory>

class QImage;

class VideoSurface {
public:
    virtual ~VideoSurface() = default; // user-interface thread

    // User-interface thread: what the renderer's IVideoWindow was told (arguments as given).
    virtual void SetOwner(HWND owner) = 0;
    virtual void SetMessageDrain(HWND drain) = 0;
    virtual void SetGeometry(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual void SetVisible(bool visible) = 0;

    // Any thread (GStreamer's streaming thread): the newest frame. The image may share the
    // frame's memory; the surface keeps a copy of the QImage (which keeps that memory alive)
    // for as long as it shows it, and paints only on the user-interface thread.
    virtual void PresentFrame(const QImage& frame) = 0;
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
