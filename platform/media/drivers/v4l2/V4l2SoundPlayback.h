#pragma once

// A TV card's own sound (its ALSA capture device) played to the default output while the card
// previews, as a card cabled to the sound card's line-in would be heard. A pipeline of its own,
// beside the graph's:
//
//   alsasrc device=hw:M,D -> audioconvert -> audioresample -> S16LE -> volume -> audioconvert
//   -> autoaudiosink
//
// The volume element follows the process's software line-in (SoftwareLineIn): its gain and
// mute change live, so the panel's line-in volume and mute act on it.
//
// An ALSA hw device opens once. While a recording takes the card's device (the card's audio
// capture filter claims it, ClaimForRecording), the playback lets go of it and is silent; it
// plays again when the recording releases the device and the preview still runs. The level's
// "Line" stays on offer meanwhile, so the panel's setting carries over.
//
// Start, Stop and the claims come from the user-interface thread; the counters may be read from
// any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

typedef struct _GstElement GstElement;

class V4l2SoundPlayback {
public:
    explicit V4l2SoundPlayback(std::string alsaDevice);
    ~V4l2SoundPlayback();
    V4l2SoundPlayback(const V4l2SoundPlayback&) = delete;
    V4l2SoundPlayback& operator=(const V4l2SoundPlayback&) = delete;

    const std::string& Device() const { return m_device; }

    // The preview starts or stops. A failure to play (no such device, no output) leaves the
    // preview silent, nothing else.
    void Start();
    void Stop();

    // Whether the sound is flowing to the output now (started, not held by a recording, and
    // the pipeline playing).
    bool Playing() const;
    // Buffers that went through the volume element, and the largest absolute sample of the
    // last one (16-bit), since this object was made.
    std::uint64_t BuffersPlayed() const { return m_buffers.load(); }
    int LastPeak() const { return m_peak.load(); }

    // A recording takes ALSA device `device` or gives it back. Claims count: the device is free
    // again when every claim has been released.
    static void ClaimForRecording(const std::string& device);
    static void ReleaseFromRecording(const std::string& device);

    // For tests, which have no sound card: the source and sink descriptions (gst-launch syntax)
    // of every playback started from now on; empty strings restore alsasrc on the card's
    // device and autoaudiosink.
    static void ReplaceEnds(std::string source, std::string sink);

private:
    void Launch(); // with the registry's lock held
    void Halt();   // likewise
    void Follow(double gain, bool muted);

    const std::string m_device;
    GstElement* m_pipeline = nullptr;
    GstElement* m_volume = nullptr;
    bool m_wanted = false;  // between Start and Stop
    bool m_running = false; // the pipeline is set playing
    int m_follower = 0;     // the software line-in's id for this playback, 0 for none
    std::atomic<std::uint64_t> m_buffers{0};
    std::atomic<int> m_peak{0};
};
