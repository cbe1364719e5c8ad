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

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// NTSC-M carrier frequency in Hz -> the tuner's units: 62.5 kHz, or 62.5 Hz when the tuner
// reports V4L2_TUNER_CAP_LOW.
std::uint32_t TunerUnitsOfHz(LONG hz, bool lowUnits);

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
        bool lines525 = true;          // a 525-line standard (NTSC, PAL-M), or unknown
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
    HRESULT SelectInput(std::uint32_t index);
    HRESULT CurrentInput(std::uint32_t* index);
    HRESULT SelectAudio(std::uint32_t index);
    HRESULT CurrentAudio(std::uint32_t* index);

    // Tuner: channel numbers of the NTSC-M plans on the current band.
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
    std::chrono::milliseconds lockTimeout{300};
    std::chrono::milliseconds lockPoll{20};

    // Picture controls by VideoProcAmp property (brightness, contrast, hue, saturation).
    Control ProcAmp(LONG property) const;
    HRESULT SetControl(std::uint32_t id, LONG value);
    HRESULT GetControl(std::uint32_t id, LONG* value);
    // V4L2_CID_AUDIO_MUTE when present.
    bool HasMute() const { return m_hasMute; }

    // Capture format and the frame time asked of it.
    Format CaptureFormat() const { return m_format; }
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

    mutable std::mutex m_mutex;
    mutable std::mutex m_failureMutex; // guards m_lastFailure only; taken inside m_mutex
    std::string m_lastFailure;
    LONG m_channel = 0;
    TunerInputType m_inputType = TunerInputAntenna;
    REFERENCE_TIME m_frameTime = 0;
};
