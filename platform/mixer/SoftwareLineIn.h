#pragma once

// The process's software line-in: the level at which a TV card's own sound is played to the
// output while watching (a card with an ALSA capture device of its own, rather than a cable
// into the sound card's line-in). One per process, shared by the playbacks that follow it and
// the mixer calls that offer it as a "Line" source where the sound card has no line-in.
//
// Volume runs 0..65535 per channel (two channels), full by default; mute is off by default.
// Every change (level, mute, a playback coming or going) is handed to each playback's follower
// and signalled on every watch descriptor. Safe to call from any thread; followers run on the
// changing thread with the level's lock held, so they must not call back into it.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class SoftwareLineIn {
public:
    static constexpr unsigned kChannels = 2;
    static constexpr std::uint32_t kMaximum = 65535;
    using Volume = std::array<std::uint32_t, kChannels>;
    // Handed the gain (0..1, the mean of the channels' levels) and the mute at each change.
    using Follower = std::function<void(double gain, bool muted)>;

    static SoftwareLineIn& Instance();

    Volume GetVolume() const;
    void SetVolume(const Volume& volume); // values above kMaximum are clamped
    bool Muted() const;
    void SetMuted(bool muted);
    // The gain the playbacks apply: 0..1.
    double Gain() const;

    // Whether any playback follows the level now.
    bool Playing() const;
    // A playback starts following the level; `follower` is called at once with the current
    // gain and mute, and again after every change until RemovePlayback with the returned id.
    int AddPlayback(Follower follower);
    void RemovePlayback(int id);

    // A new descriptor (an eventfd) that becomes readable at every change; -1 on failure.
    // Read it to consume; close it with CloseWatch.
    int OpenWatch();
    void CloseWatch(int fd);

private:
    SoftwareLineIn() = default;
    void ChangedLocked();
    double GainLocked() const;

    mutable std::mutex m_lock;
    Volume m_volume{kMaximum, kMaximum};
    bool m_muted = false;
    std::vector<std::pair<int, Follower>> m_playbacks;
    int m_nextId = 1;
    std::vector<int> m_watches;
};
