/*
 * Wraps one V4L2 capture node's control descriptor: Open queries what the device offers once,
 * before the card is shared, and the rest reads or changes inputs, TV standards, tuner frequency,
 * picture controls and frame period through Ioctl or Call. Ioctl is the only path to the device
 * and marks the card gone on ENODEV or EIO, after which Call and StatusOf turn every failure into
 * STATUS_DEVICE_GONE. Tuner state, region, format and frame time sit under m_mutex; SetStandardNow
 * takes it itself, so ApplyStandard is always reached with it released. A standard change may run
 * through the registered stream pause, which stops and restarts the stream around SetStandardNow.
 */
#include "platform/media/drivers/v4l2/V4l2Card.h"

#include "platform/media/drivers/v4l2/V4l2Debug.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Indexed by VideoProcAmp property (0 to 3); Query fills m_controls in the same order and ProcAmp
// indexes it by the same property.
constexpr std::uint32_t kProcAmpControls[4] = {
    V4L2_CID_BRIGHTNESS, // VideoProcAmp_Brightness
    V4L2_CID_CONTRAST,   // VideoProcAmp_Contrast
    V4L2_CID_HUE,        // VideoProcAmp_Hue
    V4L2_CID_SATURATION, // VideoProcAmp_Saturation
};

// V4L2 fixed-size name fields need not end in NUL, so strnlen bounds the copy to the array's size.
std::string Text(const unsigned char* text, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(text),
                       strnlen(reinterpret_cast<const char*>(text), size));
}

// Only `text` is lowered, so `part` must already be lowercase to match.
bool ContainsNoCase(const std::string& text, const char* part) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

// The colour systems, each in every line count it comes in.
constexpr TvStandard kColourSystems[] = {
    tvstd::NTSC | tvstd::NTSC_443,
    tvstd::PAL | tvstd::PAL_M | tvstd::PAL_N | tvstd::PAL_Nc | tvstd::PAL_60,
    tvstd::SECAM,
};

// The standard of the region's a card lacks: its nearest the card has. NTSC-M for the Korean
// and Japanese NTSC-M (cx88 has no NTSC-M-KR); otherwise the standards of the same colour
// system and line count. 0 when the card has none of them.
TvStandard NearestOffered(TvStandard wanted, TvStandard offered) {
    // A wanted set the card fully offers is taken unchanged.
    if ((wanted & offered) == wanted)
        return wanted;
    if (wanted & (tvstd::NTSC_M_KR | tvstd::NTSC_M_JP) && offered & tvstd::NTSC_M)
        return tvstd::NTSC_M;
    // Any count LinesOf gives other than 625 is treated as 525 lines.
    const TvStandard lines = LinesOf(wanted) == 625 ? tvstd::LINES_625 : tvstd::LINES_525;
    // The first colour system sharing a bit with `wanted` decides; its intersection is returned
    // even when empty, without trying the other systems.
    for (const TvStandard system : kColourSystems)
        if (wanted & system)
            return system & lines & offered;
    return 0;
}

} // namespace

// Masking is the caller's: CameraStandard passes the answer already limited to the card's
// standards.
TvStandard DetectedStandardOf(TvStandard answer) {
    if (answer == 0 || LinesOf(answer) == 0)
        return 0;
    // Counts how many colour-system groups the answer touches; a set spanning PAL and SECAM, say,
    // counts 2 and settles nothing.
    int systems = 0;
    for (const TvStandard system : kColourSystems)
        systems += (answer & system) != 0;
    return systems == 1 ? answer : 0;
}

// A zero numerator or denominator gives 0, meaning no known period.
REFERENCE_TIME V4l2Card::Period::FrameTime() const {
    if (denominator == 0 || numerator == 0)
        return 0;
    // UNITS is 10,000,000 per second; {1001, 30000} gives 333666.67 + 0.5 truncated to 333667, and
    // {1, 25} gives 400000.
    return static_cast<REFERENCE_TIME>((static_cast<long double>(numerator) * UNITS) / denominator +
                                       0.5L);
}

std::uint32_t TunerUnitsOfHz(LONG hz, bool lowUnits) {
    // 62.5 Hz = 1000 / 16 Hz; 62.5 kHz = 1000000 / 16 Hz. Rounded to the nearest unit.
    const std::uint64_t sixteenths = static_cast<std::uint64_t>(hz) * 16u;
    const std::uint64_t unit = lowUnits ? 1000u : 1000000u;
    // Example: 55,250,000 Hz times 16 is 884,000,000; in 62.5 kHz units that is 884, in 62.5 Hz
    // units 884,000. Adding half a unit before dividing rounds to nearest.
    return static_cast<std::uint32_t>((sixteenths + unit / 2) / unit);
}

LONG ConnectorTypeOf(bool tuner, const std::string& name) {
    // The input's V4L2 type tells a tuner; a camera input's name tells the rest, as drivers
    // write them: a name that says composite is one, even where the signal comes over the
    // S-video socket ("Composite over S-Video"); then the S-video spellings, "Y/C" among them.
    if (tuner)
        return PhysConn_Video_Tuner;
    if (ContainsNoCase(name, "composite") || ContainsNoCase(name, "cvbs"))
        return PhysConn_Video_Composite;
    if (ContainsNoCase(name, "s-video") || ContainsNoCase(name, "svideo") ||
        ContainsNoCase(name, "s-vhs") || ContainsNoCase(name, "y/c"))
        return PhysConn_Video_SVideo;
    return PhysConn_Video_Composite;
}

std::shared_ptr<V4l2Card> V4l2Card::Open(const std::string& path) {
    // O_NONBLOCK keeps a read from waiting for a frame; the stream itself is read through
    // v4l2src's own descriptor.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        MediaWarning(V4l2Debug(), ErrnoText(path + ": open", errno));
        return nullptr;
    }
    // The constructor is private, so the pointer is built with new; when Query fails the returned
    // null drops it and the destructor closes the descriptor.
    std::shared_ptr<V4l2Card> card(new V4l2Card(path, fd));
    if (!card->Query())
        return nullptr;
    return card;
}

V4l2Card::V4l2Card(std::string path, int fd)
    : m_path(std::move(path)), m_fd(fd), m_region(&RegionByCode("")) {}

V4l2Card::~V4l2Card() {
    ::close(m_fd);
}

int V4l2Card::Ioctl(unsigned long request, void* arg) {
    // A gone card answers ENODEV without another ioctl.
    if (m_gone)
        return ENODEV;
    int rc;
    do
        rc = ::ioctl(m_fd, request, arg);
    while (rc < 0 && errno == EINTR);
    if (rc >= 0)
        return 0;
    const int error = errno;
    // Gone is sticky: nothing resets m_gone once set.
    if (error == ENODEV || error == EIO)
        m_gone = true;
    return error;
}

HRESULT V4l2Card::Call(unsigned long request, const char* name, void* arg) {
    const int error = Ioctl(request, arg);
    if (error != 0) {
        std::string cause = ErrnoText(m_path + ": " + name, error);
        // The same text in a row is logged once, so a card polled after it vanished does not flood
        // the log; a different failure in between makes the next repeat log again.
        std::lock_guard lock(m_failureMutex);
        // A failure repeated call after call (a card that is gone, polled) is warned of once.
        if (cause != m_lastFailure)
            MediaWarning(V4l2Debug(), cause);
        m_lastFailure = std::move(cause);
    }
    return StatusOf(error);
}

std::string V4l2Card::LastFailure() const {
    std::lock_guard lock(m_failureMutex);
    return m_lastFailure;
}

HRESULT V4l2Card::StatusOf(int error) const {
    if (error == 0)
        return S_OK;
    // Checking m_gone too means any error after the card went away, EBUSY included, reports the
    // device as gone.
    if (error == ENODEV || error == EIO || m_gone)
        return STATUS_DEVICE_GONE;
    return error == EINVAL ? E_INVALIDARG : E_FAIL;
}

bool V4l2Card::Query() {
    v4l2_capability cap{};
    if (Ioctl(VIDIOC_QUERYCAP, &cap) != 0)
        return false;
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node rather than the whole
    // device, so it decides whether this node captures video.
    const std::uint32_t caps =
        cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
        return false;
    m_cardName = Text(cap.card, sizeof cap.card);
    m_busInfo = Text(cap.bus_info, sizeof cap.bus_info);

    // Enumeration stops at the first index the driver refuses; input types other than tuner and
    // camera are skipped but still consume an index.
    for (std::uint32_t i = 0;; ++i) {
        v4l2_input in{};
        in.index = i;
        if (Ioctl(VIDIOC_ENUMINPUT, &in) != 0)
            break;
        if (in.type != V4L2_INPUT_TYPE_TUNER && in.type != V4L2_INPUT_TYPE_CAMERA)
            continue;
        const bool tuner = in.type == V4L2_INPUT_TYPE_TUNER;
        const std::string name = Text(in.name, sizeof in.name);
        m_inputs.push_back({in.index, name, ConnectorTypeOf(tuner, name), in.tuner, in.audioset});
        // Only the first tuner input's V4L2 tuner becomes the card's tuner.
        if (tuner && !m_hasTuner) {
            m_hasTuner = true;
            m_tuner = in.tuner;
        }
    }
    if (m_gone || m_inputs.empty())
        return false;

    if (caps & V4L2_CAP_AUDIO)
        for (std::uint32_t i = 0; i < 32; ++i) {
            v4l2_audio a{};
            a.index = i;
            if (Ioctl(VIDIOC_ENUMAUDIO, &a) != 0)
                break;
            LONG type = PhysConn_Audio_Line;
            for (const Input& in : m_inputs)
                if (in.type == PhysConn_Video_Tuner && (in.audios & (1u << a.index)))
                    type = PhysConn_Audio_Tuner;
            m_audios.push_back({a.index, Text(a.name, sizeof a.name), type});
        }

    if (m_hasTuner) {
        v4l2_tuner t{};
        t.index = m_tuner;
        // A tuner that refuses VIDIOC_G_TUNER is treated as absent, so HasTuner, Tune and Signal
        // behave as on a card without one.
        if (Ioctl(VIDIOC_G_TUNER, &t) == 0)
            m_lowUnits = (t.capability & V4L2_TUNER_CAP_LOW) != 0;
        else
            m_hasTuner = false;
    }

    for (int p = 0; p < 4; ++p) {
        v4l2_queryctrl q{};
        q.id = kProcAmpControls[p];
        // Only enabled integer controls are kept; a step the driver reports as 0 becomes 1.
        // Controls not kept stay with id 0, which ProcAmp callers read as missing.
        if (Ioctl(VIDIOC_QUERYCTRL, &q) == 0 && !(q.flags & V4L2_CTRL_FLAG_DISABLED) &&
            q.type == V4L2_CTRL_TYPE_INTEGER)
            m_controls[p] = {q.id, q.minimum, q.maximum, std::max(1, q.step), q.default_value};
    }
    v4l2_queryctrl mute{};
    mute.id = V4L2_CID_AUDIO_MUTE;
    m_hasMute = Ioctl(VIDIOC_QUERYCTRL, &mute) == 0 && !(mute.flags & V4L2_CTRL_FLAG_DISABLED);

    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // A format with zero width or height is ignored and the Format defaults (640x480, 525 lines,
    // 1001/30000) stay.
    if (Ioctl(VIDIOC_G_FMT, &fmt) == 0 && fmt.fmt.pix.width && fmt.fmt.pix.height) {
        m_format.width = fmt.fmt.pix.width;
        m_format.height = fmt.fmt.pix.height;
        m_format.pixelFormat = fmt.fmt.pix.pixelformat;
        m_format.field = fmt.fmt.pix.field;
    }
    for (std::uint32_t i = 0; i < 64; ++i) {
        v4l2_standard s{};
        s.index = i;
        if (Ioctl(VIDIOC_ENUMSTD, &s) != 0)
            break;
        // The offered set is the OR of every enumerated standard's id; a driver that lists none
        // leaves 0, which turns standard handling off everywhere.
        m_standards |= s.id;
    }
    v4l2_std_id standard = 0;
    if (m_standards && Ioctl(VIDIOC_G_STD, &standard) == 0 && standard != 0)
        m_format.lines525 = (standard & V4L2_STD_525_60) != 0;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_PARM, &parm) == 0) {
        m_timePerFrame = (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) != 0;
        const v4l2_fract& t = parm.parm.capture.timeperframe;
        if (t.numerator && t.denominator)
            m_format.period = {t.numerator, t.denominator};
    }
    // The asked frame time starts as the device's own period, which SetStandardNow relies on to
    // tell whether it was ever changed.
    m_frameTime = m_format.period.FrameTime();

    // The channel the tuner sits on now, when it is one of the antenna plan's.
    if (m_hasTuner) {
        v4l2_frequency f{};
        f.tuner = m_tuner;
        f.type = V4L2_TUNER_ANALOG_TV;
        // m_region is still the constructor's default here, so the antenna plan of that region is
        // searched; the first channel whose carrier rounds to the tuner's exact frequency wins.
        if (Ioctl(VIDIOC_G_FREQUENCY, &f) == 0)
            for (const TvChannel& ch : m_region->antenna.channels)
                if (m_channel == 0 &&
                    TunerUnitsOfHz(LONG(ch.pictureKHz * 1000), m_lowUnits) == f.frequency)
                    m_channel = ch.number;
    }
    return !m_gone;
}

HRESULT V4l2Card::SelectInput(std::uint32_t index) {
    int i = static_cast<int>(index);
    const HRESULT hr = Call(VIDIOC_S_INPUT, "VIDIOC_S_INPUT", &i);
    // On failure the input is left as the driver has it and no standard is applied.
    if (hr != S_OK)
        return hr;
    for (const Input& in : m_inputs)
        if (in.index == index) {
            if (in.type == PhysConn_Video_Tuner)
                return ApplyStandard(Region().tunerStandard, false);
            bool detected = false;
            const TvStandard standard = CameraStandard(&detected);
            return ApplyStandard(standard, detected);
        }
    // An index the enumeration skipped or never saw switches input but sets no standard.
    return m_gone ? STATUS_DEVICE_GONE : S_OK;
}

const TvRegion& V4l2Card::Region() const {
    std::lock_guard lock(m_mutex);
    return *m_region;
}

TvStandard V4l2Card::InputStandard() const {
    std::lock_guard lock(m_mutex);
    return m_inputStandard;
}

bool V4l2Card::CurrentInputIs(bool tuner) {
    int current = 0;
    // An unreadable or unknown current input answers false, so no standard is applied by the
    // callers.
    if (Ioctl(VIDIOC_G_INPUT, &current) != 0)
        return false;
    for (const Input& in : m_inputs)
        if (in.index == static_cast<std::uint32_t>(current))
            return (in.type == PhysConn_Video_Tuner) == tuner;
    return false;
}

HRESULT V4l2Card::SetRegion(const TvRegion& region) {
    {
        std::lock_guard lock(m_mutex);
        if (m_region != &region) {
            // The same region set twice neither retunes nor, below, changes anything but possibly
            // the standard.
            m_region = &region;
            // The channel's number now means the region's carrier.
            if (m_channel && m_hasTuner)
                TuneLocked(m_channel);
        }
    }
    // Runs after the lock is released because ApplyStandard may reach SetStandardNow, which takes
    // m_mutex itself. A standard the card refuses only reaches the log; the result is not
    // returned.
    if (m_standards && CurrentInputIs(true))
        ApplyStandard(region.tunerStandard, false);
    return m_gone ? STATUS_DEVICE_GONE : S_OK;
}

HRESULT V4l2Card::SetInputStandard(TvStandard standard) {
    // 0 is always accepted and means detect; a nonzero value must lie wholly within the offered
    // set.
    if (standard != 0 && (!m_standards || (standard & m_standards) != standard))
        return E_INVALIDARG;
    {
        std::lock_guard lock(m_mutex);
        m_inputStandard = standard;
    }
    if (m_standards && CurrentInputIs(false)) {
        bool detected = false;
        const TvStandard wanted = CameraStandard(&detected);
        ApplyStandard(wanted, detected);
    }
    return m_gone ? STATUS_DEVICE_GONE : S_OK;
}

HRESULT V4l2Card::CurrentStandard(TvStandard* standard) {
    v4l2_std_id id = 0;
    const HRESULT hr = Call(VIDIOC_G_STD, "VIDIOC_G_STD", &id);
    if (hr == S_OK)
        *standard = id;
    return hr;
}

HRESULT V4l2Card::HorizontalLocked(bool* locked) {
    *locked = false;
    int current = 0;
    HRESULT hr = Call(VIDIOC_G_INPUT, "VIDIOC_G_INPUT", &current);
    if (hr != S_OK)
        return hr;
    v4l2_input in{};
    in.index = static_cast<std::uint32_t>(current);
    hr = Call(VIDIOC_ENUMINPUT, "VIDIOC_ENUMINPUT", &in);
    if (hr == S_OK)
        *locked = !(in.status & (V4L2_IN_ST_NO_SIGNAL | V4L2_IN_ST_NO_H_LOCK));
    return hr;
}

void V4l2Card::SetStreamPause(StreamPause pause) {
    std::lock_guard lock(m_pauseMutex);
    m_pause = std::move(pause);
}

TvStandard V4l2Card::CameraStandard(bool* detected) {
    *detected = false;
    // Order of choice: pinned standard, then what VIDIOC_QUERYSTD settles within the card's
    // standards, then the region's input standard.
    const TvStandard pinned = InputStandard();
    if (pinned)
        return pinned;
    v4l2_std_id answer = 0;
    const int error = Ioctl(VIDIOC_QUERYSTD, &answer);
    if (error == 0) {
        if (const TvStandard found = DetectedStandardOf(answer & m_standards)) {
            *detected = true;
            return found;
        }
    } else if (error != ENOTTY && error != EINVAL && error != ENODATA) {
        // Drivers that cannot tell answer ENOTTY (or EINVAL); ENODATA is no signal. Anything
        // else is worth the log, though the region's standard still serves.
        MediaWarning(V4l2Debug(), ErrnoText(m_path + ": VIDIOC_QUERYSTD", error));
    }
    return Region().inputStandard;
}

HRESULT V4l2Card::ApplyStandard(TvStandard wanted, bool detected) {
    if (!m_standards)
        return m_gone ? STATUS_DEVICE_GONE : S_OK;
    // No offered standard close to `wanted` is logged and answered S_OK, leaving the card's
    // standard unchanged.
    const TvStandard standard = NearestOffered(wanted, m_standards);
    if (standard == 0) {
        MediaWarning(V4l2Debug(),
                     m_path + ": offers no standard like " +
                         std::string(NameOfStandard(wanted).empty() ? std::to_string(wanted)
                                                                    : NameOfStandard(wanted)));
        return S_OK;
    }
    v4l2_std_id current = 0;
    // Skips the change when the card already sits in the standard or, for a detected one, in a
    // nonempty subset of it; a failing VIDIOC_G_STD falls through to setting it.
    if (Ioctl(VIDIOC_G_STD, &current) == 0 &&
        (current == standard || (detected && current != 0 && (current & ~standard) == 0)))
        return S_OK;
    if (m_gone)
        return STATUS_DEVICE_GONE;
    StreamPause pause;
    {
        std::lock_guard lock(m_pauseMutex);
        // Copied under its lock and run unlocked, so the pause can stop and restart the stream
        // without m_pauseMutex held.
        pause = m_pause;
    }
    const auto change = [this, standard] { return SetStandardNow(standard); };
    return pause ? pause(change) : change();
}

HRESULT V4l2Card::SetStandardNow(TvStandard standard) {
    v4l2_std_id id = standard;
    const HRESULT hr = Call(VIDIOC_S_STD, "VIDIOC_S_STD", &id);
    if (hr != S_OK)
        return hr;
    // The size of the standard's picture; a driver that cannot give it answers its own.
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_G_FMT, &fmt) == 0) {
        // Asks for 720 by 576 on 625 lines, else 720 by 480; bytesperline and sizeimage are zeroed
        // so the driver works them out for the new size. A refused VIDIOC_S_FMT is only logged.
        fmt.fmt.pix.width = 720;
        fmt.fmt.pix.height = LinesOf(standard) == 625 ? 576 : 480;
        fmt.fmt.pix.bytesperline = 0;
        fmt.fmt.pix.sizeimage = 0;
        Call(VIDIOC_S_FMT, "VIDIOC_S_FMT", &fmt);
    }
    fmt = {};
    // Reads back what the driver settled on, since it may have adjusted the asked size.
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const bool haveFormat =
        Ioctl(VIDIOC_G_FMT, &fmt) == 0 && fmt.fmt.pix.width && fmt.fmt.pix.height;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const bool haveParm = Ioctl(VIDIOC_G_PARM, &parm) == 0 &&
                          parm.parm.capture.timeperframe.numerator &&
                          parm.parm.capture.timeperframe.denominator;
    // The lock is taken only after every ioctl, keeping the device calls outside it.
    std::lock_guard lock(m_mutex);
    if (haveFormat) {
        m_format.width = fmt.fmt.pix.width;
        m_format.height = fmt.fmt.pix.height;
        m_format.pixelFormat = fmt.fmt.pix.pixelformat;
        m_format.field = fmt.fmt.pix.field;
    }
    m_format.lines525 = (standard & V4L2_STD_525_60) != 0;
    // Taken before the period is replaced, so it is the old standard's own frame time.
    const REFERENCE_TIME native = m_format.period.FrameTime();
    if (haveParm) {
        const v4l2_fract& t = parm.parm.capture.timeperframe;
        m_format.period = {t.numerator, t.denominator};
    } else {
        // Without a readable period the standard's nominal one is assumed: 1001/30000 for 525
        // lines, 1/25 otherwise.
        m_format.period = m_format.lines525 ? Period{1001, 30000} : Period{1, 25};
    }
    // A frame time that was the card's own follows the standard; one asked for stays.
    if (m_frameTime == native)
        m_frameTime = m_format.period.FrameTime();
    return m_gone ? STATUS_DEVICE_GONE : S_OK;
}

V4l2Card::Format V4l2Card::CaptureFormat() const {
    std::lock_guard lock(m_mutex);
    return m_format;
}

HRESULT V4l2Card::CurrentInput(std::uint32_t* index) {
    int i = 0;
    const HRESULT hr = Call(VIDIOC_G_INPUT, "VIDIOC_G_INPUT", &i);
    if (hr == S_OK)
        *index = static_cast<std::uint32_t>(i);
    return hr;
}

HRESULT V4l2Card::SelectAudio(std::uint32_t index) {
    v4l2_audio a{};
    a.index = index;
    return Call(VIDIOC_S_AUDIO, "VIDIOC_S_AUDIO", &a);
}

HRESULT V4l2Card::CurrentAudio(std::uint32_t* index) {
    v4l2_audio a{};
    const HRESULT hr = Call(VIDIOC_G_AUDIO, "VIDIOC_G_AUDIO", &a);
    if (hr == S_OK)
        *index = a.index;
    return hr;
}

LONG V4l2Card::PictureHzLocked(TunerInputType band, LONG channel) const {
    // The cable plan serves only the cable band; every other band uses the antenna plan.
    return PictureHzOf(band == TunerInputCable ? m_region->cable : m_region->antenna,
                       static_cast<int>(channel));
}

HRESULT V4l2Card::TuneLocked(LONG channel) {
    // The number is kept even without a tuner or off the plan, so a later SetRegion or
    // SetInputType retunes it.
    m_channel = channel;
    const LONG hz = PictureHzLocked(m_inputType, channel);
    if (!m_hasTuner)
        return E_FAIL;
    if (hz == 0)
        return S_OK; // a number off the plan tunes to nothing
    v4l2_frequency f{};
    f.tuner = m_tuner;
    f.type = V4L2_TUNER_ANALOG_TV;
    f.frequency = TunerUnitsOfHz(hz, m_lowUnits);
    return Call(VIDIOC_S_FREQUENCY, "VIDIOC_S_FREQUENCY", &f);
}

HRESULT V4l2Card::Tune(LONG channel) {
    std::lock_guard lock(m_mutex);
    return TuneLocked(channel);
}

LONG V4l2Card::Channel() const {
    std::lock_guard lock(m_mutex);
    return m_channel;
}

HRESULT V4l2Card::SetInputType(TunerInputType type) {
    std::lock_guard lock(m_mutex);
    if (m_inputType == type)
        return S_OK;
    m_inputType = type;
    // Channel 0 means nothing tuned, so only the band is recorded.
    return m_channel ? TuneLocked(m_channel) : S_OK;
}

TunerInputType V4l2Card::InputType() const {
    std::lock_guard lock(m_mutex);
    return m_inputType;
}

LONG V4l2Card::TunedHz() const {
    std::lock_guard lock(m_mutex);
    return PictureHzLocked(m_inputType, m_channel);
}

HRESULT V4l2Card::Signal(bool* present) {
    *present = false;
    if (!m_hasTuner)
        return E_FAIL;
    // With no channel on the plan there is nothing to lock to: not present, and no error.
    if (TunedHz() == 0)
        return S_OK;
    v4l2_tuner t{};
    t.index = m_tuner;
    const HRESULT hr = Call(VIDIOC_G_TUNER, "VIDIOC_G_TUNER", &t);
    // Drivers report a lock as 0 or 0xffff rather than a strength: any non-zero is a signal.
    *present = hr == S_OK && t.signal != 0;
    return hr;
}

HRESULT V4l2Card::WaitForSignal(bool* present) {
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout;
    for (;;) {
        const HRESULT hr = Signal(present);
        // Returns at the first error, the first signal or the deadline; with the defaults it polls
        // every 50 ms for about half a second.
        if (hr != S_OK || *present || std::chrono::steady_clock::now() >= deadline)
            return hr;
        // The tuner needs time to lock after a frequency change; nothing tells when it has.
        std::this_thread::sleep_for(lockPoll);
    }
}

V4l2Card::Control V4l2Card::ProcAmp(LONG property) const {
    // Properties outside 0 to 3 give a Control with id 0, as for a control the device lacks.
    return property >= 0 && property < 4 ? m_controls[property] : Control{};
}

HRESULT V4l2Card::SetControl(std::uint32_t id, LONG value) {
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return Call(VIDIOC_S_CTRL, "VIDIOC_S_CTRL", &c);
}

HRESULT V4l2Card::GetControl(std::uint32_t id, LONG* value) {
    v4l2_control c{};
    c.id = id;
    const HRESULT hr = Call(VIDIOC_G_CTRL, "VIDIOC_G_CTRL", &c);
    if (hr == S_OK)
        *value = c.value;
    return hr;
}

REFERENCE_TIME V4l2Card::FrameTime() const {
    std::lock_guard lock(m_mutex);
    return m_frameTime;
}

void V4l2Card::SetFrameTime(REFERENCE_TIME frameTime) {
    std::lock_guard lock(m_mutex);
    m_frameTime = frameTime;
}

V4l2Card::Period V4l2Card::ApplyFrameTime(REFERENCE_TIME frameTime) {
    const Period own = CaptureFormat().period;
    // A device without V4L2_CAP_TIMEPERFRAME keeps its own period and nothing is asked of it.
    if (!m_timePerFrame)
        return own;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The frame time goes as a fraction of UNITS: 333667 is asked as 333667/10000000 seconds, and
    // the driver writes back the nearest period it can deliver.
    parm.parm.capture.timeperframe = {static_cast<std::uint32_t>(frameTime),
                                      static_cast<std::uint32_t>(UNITS)};
    if (Ioctl(VIDIOC_S_PARM, &parm) != 0)
        return own;
    const v4l2_fract& got = parm.parm.capture.timeperframe;
    // A refused request or a zero fraction in the answer leaves the device's own period as the
    // answer.
    if (!got.numerator || !got.denominator)
        return own;
    return {got.numerator, got.denominator};
}
