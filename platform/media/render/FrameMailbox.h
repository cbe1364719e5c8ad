#pragma once

// The newest frame of a renderer that paints its picture itself (a surface without an X window:
// Qt's Wayland platform), handed from GStreamer's streaming thread to the widget that paints it.
//
// The streaming thread puts each frame in (Put); only the newest is kept. The first frame after
// the user-interface thread last looked wakes it through an eventfd, which a QSocketNotifier
// watches, so a frame costs no allocation here and a burst of frames wakes it once. On waking it
// calls `arrived`, which asks the widget for a repaint; the paint reads the newest frame then.
//
// Threads: Put on any thread; the constructor, the destructor, Latest and the callback on the
// user-interface thread. m_mutex protects m_frame and m_woken.

#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

class FrameMailbox {
public:
    explicit FrameMailbox(std::function<void()> arrived);
    ~FrameMailbox();
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // The newest frame (it may share the streaming buffer, which it keeps mapped).
    void Put(const QImage& frame);
    // The newest frame; null before the first.
    QImage Latest() const;

private:
    void OnWake();

    std::function<void()> m_arrived;
    int m_wake = -1; // eventfd
    std::unique_ptr<QSocketNotifier> m_notifier;
    mutable std::mutex m_mutex;
    QImage m_frame;
    bool m_woken = false; // a wake-up is on its way
};
