#pragma once

// One V4L2 analogue capture device as the driver's filters share it: what the device reported
// when it was opened (inputs, sound inputs, tuner, picture controls, capture format) and a
// control descriptor of its own through which the crossbar, tuner and proc amp work. The
// stream itself goes through a second descriptor that v4l2src opens.
//
// A call that the device answers with ENODEV or EIO marks the card gone: every later call
// fails at once with STATUS_DEVICE_GONE instead of touching the device again.
//
// Threads: any (the channel scan worker tunes while the user-interface thread switches
// inputs); one lock guards the state, and the lock wait of AutoTune runs outside it.

#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/tv/TvRegions.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Carrier frequency in Hz -> the tuner's units: 62.5 kHz, or 62.5 Hz when the tuner reports
// V4L2_TUNER_CAP_LOW.
std::uint32_t TunerUnitsOfHz(LONG hz, bool lowUnits);

// What VIDIOC_QUERYSTD's answer settles: the set itself when it names one colour system (NTSC,
// PAL or SECAM) at one line count; 0 when it names none or several (no signal, a driver that
// tells only 50 Hz from 60 Hz).
TvStandard DetectedStandardOf(TvStandard answer);

// The crossbar connector type of an analogue input: the tuner, else S-video when the name says
// so ("S-Video", "SVideo" or "S-VHS", any case), else composite.
LONG ConnectorTypeOf(bool tuner, const std::string& name);

class V4l2Card {
public:
    struct Input {
        std::uint32_t index;
        std::string name;
        LONG type;            // PhysConn_Video_*
        std::uint32_t tuner;  // the V4L2 tuner of a tuner input
        std::uint32_t audios; // bit n: audio input n goes with it
    };
    struct Audio {
        std::uint32_t index;
        std::string name;
        LONG type; // PhysConn_Audio_Tuner when a tuner input carries it, else _Line
    };
    struct Control {
        std::uint32_t id = 0; // 0: the device lacks it
        LONG min = 0, max = 0, step = 1, def = 0;
    };
    // A frame period in seconds, as the device gives it.
    struct Period {
        std::uint32_t numerator;
        std::uint32_t denominator;
        REFERENCE_TIME FrameTime() const; // in 100 ns units, rounded
    };
    struct Format {
        std::uint32_t width = 640;
        std::uint32_t height = 480;
        std::uint32_t pixelFormat = 0; // V4L2_PIX_FMT_*
        std::uint32_t field = 0;       // V4L2_FIELD_*
        bool lines525 = true;          // a 525-line standard (NTSC, PAL-M), or unknown/none
        Period period{1001, 30000};    // the device's own frame period
    };

    // Opens and queries the device; null when it cannot be opened, is no video capture device
    // or has no analogue input.
    static std::shared_ptr<V4l2Card> Open(const std::string& path);
    ~V4l2Card();
    V4l2Card(const V4l2Card&) = delete;
    V4l2Card& operator=(const V4l2Card&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& CardName() const { return m_cardName; }
    const std::string& BusInfo() const { return m_busInfo; }
    bool Gone() const { return m_gone.load(); }

    // Crossbar.
    const std::vector<Input>& Inputs() const { return m_inputs; }
    const std::vector<Audio>& Audios() const { return m_audios; }
    // Switches to the input and sets the standard it needs: the region's tuner standard on a
    // tuner input; on composite and S-video the pinned input standard, else the one
    // VIDIOC_QUERYSTD settles (DetectedStandardOf), else the region's input standard. A card
    // already in that standard (or, detected, in one of its members) stays as it is.
    HRESULT SelectInput(std::uint32_t index);
    HRESULT CurrentInput(std::uint32_t* index);
    HRESULT SelectAudio(std::uint32_t index);
    HRESULT CurrentAudio(std::uint32_t* index);

    // TV standards. A card whose VIDIOC_ENUMSTD lists none (a digital grabber: ENOTTY) has no
    // standards: nothing here touches its standard, and everything else works as on any card.
    TvStandard Standards() const { return m_standards; }
    // The region: its plans give the tuner's frequencies, its tuner standard goes on the tuner
    // input (at once, when that is the current input, and the tuned channel is tuned again on
    // the region's plan), its input standard is composite's and S-video's fallback. Korea's
    // until told. Fails only when the card is gone; a standard refused is in the log.
    HRESULT SetRegion(const TvRegion& region);
    const TvRegion& Region() const;
    // The standard pinned for composite and S-video, 0 to detect; applied at once when such an
    // input is the current one. E_INVALIDARG for bits the card does not offer.
    HRESULT SetInputStandard(TvStandard standard);
    TvStandard InputStandard() const;
    // VIDIOC_G_STD.
    HRESULT CurrentStandard(TvStandard* standard);
    // Whether the current input reports its lines locked (no V4L2_IN_ST_NO_SIGNAL or
    // _NO_H_LOCK in VIDIOC_ENUMINPUT's status).
    HRESULT HorizontalLocked(bool* locked);
    // Setting a standard while the stream runs: most drivers refuse VIDIOC_S_STD (EBUSY) while
    // a queue holds buffers, and the picture size follows the standard. The capture filter
    // registers how to run `change` with its stream stopped and to start it again on the new
    // format (or runs it as it is when nothing streams); without one, `change` runs as it is.
    using StreamPause = std::function<HRESULT(const std::function<HRESULT()>& change)>;
    void SetStreamPause(StreamPause pause);

    // Tuner: channel numbers of the region's plans on the current band.
    bool HasTuner() const { return m_hasTuner; }
    bool LowUnits() const { return m_lowUnits; }
    HRESULT Tune(LONG channel);
    LONG Channel() const;
    HRESULT SetInputType(TunerInputType type);
    TunerInputType InputType() const;
    // The picture carrier of the tuned channel in Hz (0 for none).
    LONG TunedHz() const;
    // Whether the tuner reports a signal now.
    HRESULT Signal(bool* present);
    // Polls the tuner until it reports a signal or the lock time has passed.
    HRESULT WaitForSignal(bool* present);
    std::chrono::milliseconds lockTimeout{500};
    std::chrono::milliseconds lockPoll{50};

    // Picture controls by VideoProcAmp property (brightness, contrast, hue, saturation).
    Control ProcAmp(LONG property) const;
    HRESULT SetControl(std::uint32_t id, LONG value);
    HRESULT GetControl(std::uint32_t id, LONG* value);
    // V4L2_CID_AUDIO_MUTE when present.
    bool HasMute() const { return m_hasMute; }

    // Capture format and the frame time asked of it; the format follows the standard.
    Format CaptureFormat() const;
    bool HasTimePerFrame() const { return m_timePerFrame; }
    REFERENCE_TIME FrameTime() const;
    void SetFrameTime(REFERENCE_TIME frameTime);
    // Asks the device for the frame time (VIDIOC_S_PARM when it can set one) and returns the
    // period it delivers.
    Period ApplyFrameTime(REFERENCE_TIME frameTime);

    // The ioctl on the control descriptor: 0 or the error number (EINTR retried). ENODEV and
    // EIO mark the card gone.
    int Ioctl(unsigned long request, void* arg);
    // The last call of the card's that failed with a status, as the log has it: the device,
    // the call and the system's words ("/dev/video0: VIDIOC_S_INPUT: Device or resource
    // busy"); empty while none has.
    std::string LastFailure() const;

private:
    explicit V4l2Card(std::string path, int fd);
    bool Query();
    HRESULT StatusOf(int error) const;
    // Ioctl whose failure is a status for the caller: warned of with the device, `name` (the
    // request's) and errno, and kept as LastFailure.
    HRESULT Call(unsigned long request, const char* name, void* arg);
    HRESULT TuneLocked(LONG channel);
    LONG PictureHzLocked(TunerInputType band, LONG channel) const;
    // The standard composite and S-video take now: pinned, detected or the region's.
    TvStandard CameraStandard(bool* detected);
    // Sets `wanted` unless the card is in it (or, `detected`, in one of its members), through
    // the stream pause.
    HRESULT ApplyStandard(TvStandard wanted, bool detected);
    // VIDIOC_S_STD, then the format in the standard's size (VIDIOC_S_FMT), then the format and
    // frame period the card now gives.
    HRESULT SetStandardNow(TvStandard standard);
    bool CurrentInputIs(bool tuner);

    const std::string m_path;
    const int m_fd;
    std::atomic<bool> m_gone{false};
    std::string m_cardName;
    std::string m_busInfo;
    std::vector<Input> m_inputs;
    std::vector<Audio> m_audios;
    bool m_hasTuner = false;
    std::uint32_t m_tuner = 0;
    bool m_lowUnits = false;
    Control m_controls[4];
    bool m_hasMute = false;
    Format m_format;
    bool m_timePerFrame = false;

    TvStandard m_standards = 0; // every standard VIDIOC_ENUMSTD lists

    mutable std::mutex m_mutex;
    mutable std::mutex m_failureMutex; // guards m_lastFailure only; taken inside m_mutex
    std::string m_lastFailure;
    LONG m_channel = 0;
    TunerInputType m_inputType = TunerInputAntenna;
    REFERENCE_TIME m_frameTime = 0;
    const TvRegion* m_region;
    TvStandard m_inputStandard = 0;
    std::mutex m_pauseMutex; // guards m_pause only; never held while it runs
    StreamPause m_pause;
};
