#pragma once

// A video surface without a screen: it remembers what the renderer's window was told and the
// latest frame. Used when a DeviceSet has no VideoWindowHost (tests, tools).

#include "platform/media/api/VideoWindowHost.h"

#include <QImage>

#include <mutex>

class HeadlessSurface : public VideoSurface {
public:
    void SetOwner(HWND owner) override;
    void SetMessageDrain(HWND drain) override;
    void SetGeometry(LONG left, LONG top, LONG width, LONG height) override;
    void SetVisible(bool visible) override;
    void PresentFrame(const QImage& frame) override;

    // Any thread.
    QImage LatestFrame() const;
    int FrameCount() const;

private:
    mutable std::mutex m_mutex;
    QImage m_frame;
    int m_frames = 0;
};
