#pragma once

// The virtual TV card: the state its filters share (crossbar routing, tuner band and channel,
// region and standards, picture adjustments, formats) and the live GStreamer elements that
// show that state.
//
// Its stations sit on the region's plans: each at its own channel number where the plan has
// it, else at the plan's next free channel above (or, past the plan's end, the last free one
// below). Its composite and S-video sources send the region's input standard; the decoder takes
// that when told to detect, and a pinned standard of another colour system shows the picture
// without colour, one of another line count shows black. The picture is 640x480 at 29.97
// frames a second in a 525-line region, 720x576 at 25 in a 625-line one.
//
// Every filter of the card (capture, crossbar, tuner, audio capture) holds the card; any change
// is applied at once to the elements of a running graph. Threads: any (the channel scan worker
// tunes while the user-interface thread switches inputs); one lock guards everything.

#include "platform/media/api/CaptureDriver.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/tv/TvRegions.h"

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VirtualCard {
public:
    VirtualCard();

    // Crossbar (indices as in kCrossbarInputs / kCrossbarOutputs).
    LONG RoutedTo(LONG output) const;
    void Route(LONG output, LONG input);

    // Tuner.
    void SetInputType(TunerInputType type);
    TunerInputType InputType() const;
    void Tune(LONG channel);
    LONG Channel() const;
    // Whether the tuned channel of the current band carries a station.
    bool SignalPresent() const;
    // The picture carrier of the tuned channel in Hz; 0 when the band's plan has no such channel.
    LONG PictureHz() const;
    // The region: plans, tuner standard, the sources' standard and the picture's size.
    void SetRegion(const TvRegion& region);
    const TvRegion& Region() const;
    // The channels that carry a station on a band, in the stations' order.
    std::vector<LONG> StationChannels(TunerInputType band) const;

    // The decoder: 0 detects the composite and S-video sources' standard, a standard pins it.
    void PinStandard(TvStandard standard);
    // The standard the decoder is in for the routed input.
    TvStandard Standard() const;
    // Whether the decoder is locked to a picture's lines.
    bool Locked() const;

    // Picture adjustments in device units (range checked by the caller).
    LONG ProcAmp(LONG property) const;
    void SetProcAmp(LONG property, LONG value);

    // Capture formats.
    struct VideoFormat {
        LONG width;
        LONG height;
        REFERENCE_TIME frameTime; // 100 ns units per frame
    };
    VideoFormat Video() const;
    void SetVideo(const VideoFormat& format);
    // The region's own frame time (100 ns units).
    REFERENCE_TIME NativeFrameTime() const;

    // Live elements of a running graph; the card keeps them showing its state.
    struct VideoElements {
        GstElement* source;  // videotestsrc
        GstElement* overlay; // timeoverlay
        GstElement* balance; // videobalance
    };
    void AttachVideo(const VideoElements& elements);
    void DetachVideo(GstElement* source);
    void AttachAudio(GstElement* source);
    void DetachAudio(GstElement* source);

    // What the picture and the sound are now (for tests and the elements).
    struct Picture {
        std::string pattern;
        std::string text; // the overlay's text; empty: no overlay
        bool moving;
        bool colour = true; // false: shown without colour (a decoder in another colour system)
    };
    Picture CurrentPicture() const;
    int CurrentToneHz() const; // 0: silence

private:
    const struct VirtualStation* TunedStation() const; // lock held
    TvStandard StandardLocked() const;
    Picture PictureLocked() const;
    int ToneLocked() const;
    void ApplyLocked();

    mutable std::mutex m_mutex;
    LONG m_routes[2];
    TunerInputType m_inputType = TunerInputAntenna;
    LONG m_channel;
    const TvRegion* m_region;
    std::vector<VirtualStation> m_antennaStations, m_cableStations; // placed on the plans
    TvStandard m_pinned = 0;
    LONG m_procAmp[4];
    VideoFormat m_video;
    std::vector<VideoElements> m_videoElements;
    std::vector<GstElement*> m_audioElements;
};

// The sync pattern, for measuring whether picture and sound stay together in a recording: with
// VONDRA_SYNC_PATTERN set (to anything but "0"), the card's picture is black but for one white
// frame each second (the first frame that starts at or after the second), and its sound is
// silence but for a 1 kHz beep of 50 ms that starts with that frame's time. Both follow the
// streams' own timestamps, frame and sample counts from the start of the graph.
bool SyncPatternOn();
inline constexpr std::int64_t kSyncBeepNs = 50'000'000;
inline constexpr int kSyncBeepHz = 1000;
// The time (ns) of the flash of second `k` for frames of `frameNs` each: the first frame's
// that starts at or after the second.
inline std::int64_t SyncFlashNs(std::int64_t k, std::int64_t frameNs) {
    const std::int64_t second = k * 1'000'000'000;
    return (second + frameNs - 1) / frameNs * frameNs;
}

// The driver that lists the virtual card: one video capture device and one audio capture
// device, both on the same card.
class VirtualCardDriver : public CaptureDriver {
public:
    VirtualCardDriver();
    std::vector<CaptureDevice> Devices(REFCLSID category) override;

    const std::shared_ptr<VirtualCard>& Card() const { return m_card; }

private:
    std::shared_ptr<VirtualCard> m_card;
};
