/*
 * Ignores all window calls and keeps only the latest presented frame and a count of frames, both
 * under one mutex so any thread can read them.
 */
#include "platform/media/filters/HeadlessSurface.h"

void HeadlessSurface::SetOwner(HWND) {}
void HeadlessSurface::SetMessageDrain(HWND) {}
void HeadlessSurface::SetGeometry(LONG, LONG, LONG, LONG) {}
void HeadlessSurface::SetVisible(bool) {}

void HeadlessSurface::PresentFrame(const QImage& frame) {
    std::lock_guard lock(m_mutex);
    m_frame = frame;
    ++m_frames;
}

QImage HeadlessSurface::LatestFrame() const {
    std::lock_guard lock(m_mutex);
    return m_frame.copy(); // detached from the streaming buffer
}

int HeadlessSurface::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}
