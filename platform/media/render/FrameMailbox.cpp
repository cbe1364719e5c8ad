/*
 * Put replaces the held frame under the mutex and writes the eventfd only when no wake-up is
 * pending. OnWake, run by the notifier on the user-interface thread, empties the counter, clears
 * the pending flag and then calls the callback.
 */
#include "platform/media/render/FrameMailbox.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

FrameMailbox::FrameMailbox(std::function<void()> arrived) : m_arrived(std::move(arrived)) {
    // Non-blocking, so neither the write in Put nor the read in OnWake can stall a thread.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without an eventfd there is no notifier: Put still stores frames, but nothing ever wakes the
    // user-interface thread.
    if (m_wake < 0) {
        std::fprintf(stderr, "the picture cannot be painted: eventfd: %s\n", std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_wake, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnWake(); });
}

FrameMailbox::~FrameMailbox() {
    // The notifier goes first, so it never watches a descriptor that has already been closed.
    m_notifier.reset();
    if (m_wake >= 0)
        close(m_wake);
}

void FrameMailbox::Put(const QImage& frame) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_frame = frame;
        wake = !m_woken;
        m_woken = true;
    }
    if (wake && m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }
}

QImage FrameMailbox::Latest() const {
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void FrameMailbox::OnWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
    {
        std::lock_guard lock(m_mutex);
        // The flag is cleared before the callback, so a frame put during the repaint sends a fresh
        // wake-up instead of being missed.
        m_woken = false;
    }
    if (m_arrived)
        m_arrived();
}
