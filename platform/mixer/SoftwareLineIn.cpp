/*
 * Each mutator holds m_lock across both its change and ChangedLocked, so each follower is handed
 * the gain and mute as they stood right after that change, and changes from different threads are
 * reported one after another.
 */
#include "platform/mixer/SoftwareLineIn.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

SoftwareLineIn& SoftwareLineIn::Instance() {
    static SoftwareLineIn instance;
    return instance;
}

SoftwareLineIn::Volume SoftwareLineIn::GetVolume() const {
    std::lock_guard lock(m_lock);
    return m_volume;
}

void SoftwareLineIn::SetVolume(const Volume& volume) {
    std::lock_guard lock(m_lock);
    for (unsigned c = 0; c < kChannels; ++c)
        m_volume[c] = std::min(volume[c], kMaximum);
    ChangedLocked();
}

bool SoftwareLineIn::Muted() const {
    std::lock_guard lock(m_lock);
    return m_muted;
}

void SoftwareLineIn::SetMuted(bool muted) {
    std::lock_guard lock(m_lock);
    m_muted = muted;
    ChangedLocked();
}

double SoftwareLineIn::Gain() const {
    std::lock_guard lock(m_lock);
    return GainLocked();
}

double SoftwareLineIn::GainLocked() const {
    double sum = 0;
    for (std::uint32_t v : m_volume)
        sum += v;
    // The mean as a fraction of full: levels {65535, 0} give 65535 / 131070 = 0.5.
    return sum / (double(kMaximum) * kChannels);
}

bool SoftwareLineIn::Playing() const {
    std::lock_guard lock(m_lock);
    return !m_playbacks.empty();
}

int SoftwareLineIn::AddPlayback(Follower follower) {
    std::lock_guard lock(m_lock);
    const int id = m_nextId++;
    if (follower)
        follower(GainLocked(), m_muted);
    // ChangedLocked below then calls the new follower again with the same values, since a playback
    // coming is itself a change.
    m_playbacks.emplace_back(id, std::move(follower));
    ChangedLocked();
    return id;
}

void SoftwareLineIn::RemovePlayback(int id) {
    std::lock_guard lock(m_lock);
    const auto before = m_playbacks.size();
    std::erase_if(m_playbacks, [id](const auto& p) { return p.first == id; });
    // An unknown or already removed id changes nothing and signals nothing.
    if (m_playbacks.size() != before)
        ChangedLocked();
}

int SoftwareLineIn::OpenWatch() {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard lock(m_lock);
    m_watches.push_back(fd);
    return fd;
}

void SoftwareLineIn::CloseWatch(int fd) {
    {
        std::lock_guard lock(m_lock);
        // A descriptor not handed out by OpenWatch, or already closed through it, is left alone.
        if (std::erase(m_watches, fd) == 0)
            return;
    }
    close(fd);
}

void SoftwareLineIn::ChangedLocked() {
    const double gain = GainLocked();
    for (const auto& p : m_playbacks)
        if (p.second)
            p.second(gain, m_muted);
    const std::uint64_t one = 1;
    // Each write adds 1 to the eventfd's counter, so changes made before a watcher reads pile up
    // into one readable count.
    for (int fd : m_watches)
        [[maybe_unused]] auto n = write(fd, &one, sizeof one);
}
