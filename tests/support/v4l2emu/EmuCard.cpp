/*
 * Emulates an analog V4L2 capture card for tests, with a tuner, inputs, audio, video standards,
 * one fixed format and priorities. Ioctl takes the card mutex, fails a handle marked gone with
 * ENODEV, then offers the request to DeviceIoctl, ControlIoctl, EventIoctl and QueueIoctl in turn;
 * each answers ENOTTY for a request it does not handle. Input, audio, frequency, standard and
 * controls live in the SharedState that the constructor attaches at the configured path, and
 * SetFresh is what fills such a state in. Ioctl, Detach and Unplug move stopped frame threads out
 * of m_ended under the lock and join them after releasing it. UpdateReadiness keeps each handle's
 * eventfd readable except while that handle's DQBUF would have to wait.
 */
#include "EmuCard.h"

#include "EmuStandards.h"
#include "V4l2Emu.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace v4l2emu {

namespace {

// The tuner's range in MHz, turned into tuner units by RangeLow and RangeHigh: 44 MHz is
// 44000*2/125 = 704 units (704000 on a low tuner), and 958 MHz is 15328 units.
constexpr uint32_t kRangeLowMHz = 44;
constexpr uint32_t kRangeHighMHz = 958;
constexpr uint32_t kTunerCaps = V4L2_TUNER_CAP_NORM | V4L2_TUNER_CAP_FREQ_BANDS;
constexpr const char* kAudioNames[] = {"Television", "Line In"};
// Must equal the number of kAudioNames; ENUMAUDIO and S_AUDIO check indexes against it before
// indexing the names.
constexpr unsigned kAudioCount = 2;

// Any pixel format not listed, YUYV included, gets the YUYV name.
const char* FormatName(uint32_t pixelFormat) {
    switch (pixelFormat) {
    case V4L2_PIX_FMT_UYVY:
        return "UYVY 4:2:2";
    case V4L2_PIX_FMT_BGR24:
        return "24-bit BGR 8-8-8";
    case V4L2_PIX_FMT_RGB24:
        return "24-bit RGB 8-8-8";
    default:
        return "YUYV 4:2:2";
    }
}

// Uses the steady clock, so tuning times and lock delays are unaffected by changes to the wall
// clock.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Copies at most size-1 bytes, so a longer name is cut short. The last byte is left untouched: its
// terminator comes from the zeroing every caller does first.
void CopyName(uint8_t* dst, size_t size, const char* name) {
    std::strncpy(reinterpret_cast<char*>(dst), name, size - 1);
}

// Keeps the first `keep` bytes of *p (the fields the caller fills in) and zeroes the rest, as the
// kernel's ioctl core clears what a driver does not set.
template <typename T> void ClearAfter(T* p, size_t keep) {
    // keep must not exceed sizeof(T). For example, ClearAfter(in, sizeof(in->index)) keeps
    // v4l2_input's leading 4-byte index and zeroes all the rest.
    std::memset(reinterpret_cast<uint8_t*>(p) + keep, 0, sizeof(T) - keep);
}

// The one format of the standard: its size, whatever size was asked for, as a driver that
// cannot scale answers.
void FillFormat(v4l2_format* f, uint32_t pixelFormat, v4l2_std_id standard) {
    const Geometry g = GeometryOf(standard);
    // Zeroes the whole union so every pix field not set below, and any other union member, reads
    // as 0.
    std::memset(&f->fmt, 0, sizeof(f->fmt));
    f->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    v4l2_pix_format& p = f->fmt.pix;
    p.width = g.width;
    p.height = g.height;
    p.pixelformat = pixelFormat;
    p.field = V4L2_FIELD_INTERLACED;
    p.bytesperline = BytesPerLine(pixelFormat, g.width);
    p.sizeimage = SizeImage(pixelFormat, g.width, g.height);
    // 525-line standards report SMPTE 170M colour, and all others the 470 System B/G colorspace.
    p.colorspace = Is525(standard) ? V4L2_COLORSPACE_SMPTE170M : V4L2_COLORSPACE_470_SYSTEM_BG;
    // Marks the extended pix format fields as valid, in line with V4L2_CAP_EXT_PIX_FORMAT in
    // QUERYCAP.
    p.priv = V4L2_PIX_FMT_PRIV_MAGIC;
}

void FillParm(v4l2_streamparm* p, bool frameRateControl, v4l2_std_id standard) {
    std::memset(&p->parm, 0, sizeof(p->parm));
    // TIMEPERFRAME is advertised only with frame-rate control. Either way, timeperframe is the
    // standard's fixed period, so a rate asked for through S_PARM is overwritten rather than
    // applied.
    p->parm.capture.capability = frameRateControl ? V4L2_CAP_TIMEPERFRAME : 0;
    p->parm.capture.timeperframe = GeometryOf(standard).period;
    p->parm.capture.readbuffers = 2;
}

// Signal 0 only probes for the process. EPERM means it exists but belongs to someone else. A pid
// of 0 or less counts as no process, which keeps kill away from process groups.
bool Alive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// Appends the standard set to the record of S_STD calls: one line each, the kernel's name (or
// the bits in hex) then the bits.
void Record(const std::string& log, v4l2_std_id id) {
    // An empty log path turns recording off.
    if (log.empty())
        return;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s 0x%08llx\n", NameOfStd(id).c_str(),
                                static_cast<unsigned long long>(id));
    // The C library's own calls: the emulator's open() would take the registry's lock, held now.
    static const auto openNext =
        reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    static const auto writeNext =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    static const auto closeNext = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    // O_APPEND makes every S_STD add one line to the end, even across processes. A failed open
    // drops the line silently.
    const int fd = openNext(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A short or failed write is only reported on stderr; S_STD still succeeds.
    if (writeNext(fd, line, size_t(n)) != n)
        std::fprintf(stderr, "v4l2emu: cannot record the standard in %s\n", log.c_str());
    closeNext(fd);
}

} // namespace

BufferMemory::~BufferMemory() {
    // Only the card's own mapping and descriptor are released here. Mappings made by users stay
    // valid on their own until they are unmapped.
    munmap(data, length);
    close(fd);
}

// The members are initialised in declaration order: m_config, then m_shared, then m_controls. So
// the SetFresh callback can read m_config, and m_controls can bind to m_shared->controls.
EmuCard::EmuCard(EmuConfig config)
    : m_config(std::move(config)),
      m_shared(
          SharedState::Attach(m_config.statePath, [this](SharedState& state) { SetFresh(state); })),
      m_controls(m_config.family, m_shared->controls) {}

// The state of a card just plugged in: the first input, the first station, default controls.
void EmuCard::SetFresh(SharedState& state) const {
    state.input = 0;
    // Bit 0 of an input's audioset is audio 0, "Television". An input lacking it starts on audio
    // 1, "Line In".
    state.audio = m_config.inputs[0].audioset & 1u ? 0 : 1;
    // Tunes to the first configured station, or to the bottom of the range when there are none.
    state.frequency =
        m_config.stationsKHz.empty() ? RangeLow() : UnitsOfKHz(m_config.stationsKHz.front());
    // Backdates the tuning by lockMs so Locked() holds at once. With lockMs 300, tunedAtNs = now -
    // 300000000, and the difference Locked measures is already 300000000.
    state.tunedAtNs = NowNs() - int64_t(m_config.lockMs) * 1000000;
    // NTSC-M when the card supports it, otherwise 0, meaning no standard set.
    state.standard = m_config.standards & V4L2_STD_NTSC_M;
    state.bufferOwner = 0;
    // A temporary EmuControls over the state's control values, used only to reset them.
    EmuControls(m_config.family, state.controls).Reset();
}

uint32_t EmuCard::UnitsOfKHz(uint32_t khz) const {
    // One unit is 62.5 kHz (khz*2/125) or, on a low tuner, 62.5 Hz (khz*16). For example, 55250
    // kHz gives 884 units, or 884000 on a low tuner; KHzOfUnits maps both back to 55250.
    return m_config.lowTuner ? khz * 16 : khz * 2 / 125;
}
int64_t EmuCard::KHzOfUnits(uint32_t units) const {
    return m_config.lowTuner ? int64_t(units) / 16 : int64_t(units) * 125 / 2;
}
uint32_t EmuCard::RangeLow() const {
    return UnitsOfKHz(kRangeLowMHz * 1000);
}
uint32_t EmuCard::RangeHigh() const {
    return UnitsOfKHz(kRangeHighMHz * 1000);
}

EmuCard::~EmuCard() {
    {
        Lock lock(m_mutex);
        // StopStreaming runs under the lock. Any frame thread it leaves in m_ended is joined
        // below, once the mutex is free.
        StopStreaming();
    }
    for (std::thread& t : m_ended)
        t.join();
}

void EmuCard::Attach(EmuHandle* handle) {
    Lock lock(m_mutex);
    m_handles.insert(handle);
    // A new handle starts unsignalled, so UpdateReadiness makes its eventfd readable unless its
    // DQBUF would block.
    UpdateReadiness();
}

void EmuCard::Detach(EmuHandle* handle) {
    std::vector<std::thread> ended;
    {
        Lock lock(m_mutex);
        // When the queue's owner closes, its queue is torn down and ownership cleared, so another
        // handle or read() can claim the queue afresh.
        if (m_owner == handle) {
            StopStreaming();
            FreeBuffers();
            m_owner = nullptr;
            m_fileio = false;
        }
        m_handles.erase(handle);
        UpdateReadiness();
        // Frame threads stopped here are taken out under the lock and joined after it is released.
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
}

void EmuCard::Unplug(bool fresh) {
    std::vector<std::thread> ended;
    {
        Lock lock(m_mutex);
        // Handles are marked gone first, so any later call on them fails with ENODEV.
        for (EmuHandle* h : m_handles)
            h->gone = true;
        if (fresh)
            SetFresh(*m_shared);
        if (m_owner) {
            StopStreaming();
            FreeBuffers();
            m_owner = nullptr;
            m_fileio = false;
        }
        // Makes every gone handle's eventfd readable exactly once. From then on UpdateReadiness
        // skips these handles, so they stay ready for good.
        for (EmuHandle* h : m_handles) {
            if (!h->signalled)
                eventfd_write(h->eventFd, 1);
            h->signalled = true;
        }
        // Wakes every call waiting on the condition variable so it can see that its handle is
        // gone.
        m_changed.notify_all();
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
}

void EmuCard::ChildAfterFork() {
    // The thread objects name threads of the parent: they are overwritten, never joined.
    new (&m_thread) std::thread();
    for (std::thread& t : m_ended)
        new (&t) std::thread();
    m_ended.clear();
    // The child has no frame thread, so it does not count as streaming.
    m_streaming = false;
    // Releases the lock PrepareFork took before the fork; the child's copy of the mutex is still
    // held.
    m_mutex.unlock();
}

bool EmuCard::Supports(unsigned long request) {
    // A fixed list that ignores the configuration; Offers narrows it per card, and unsupported
    // features answer ENOTTY.
    switch (request) {
    case VIDIOC_QUERYCAP:
    case VIDIOC_ENUMINPUT:
    case VIDIOC_G_INPUT:
    case VIDIOC_S_INPUT:
    case VIDIOC_ENUMAUDIO:
    case VIDIOC_G_AUDIO:
    case VIDIOC_S_AUDIO:
    case VIDIOC_G_TUNER:
    case VIDIOC_S_TUNER:
    case VIDIOC_G_FREQUENCY:
    case VIDIOC_S_FREQUENCY:
    case VIDIOC_ENUM_FREQ_BANDS:
    case VIDIOC_ENUMSTD:
    case VIDIOC_G_STD:
    case VIDIOC_S_STD:
    case VIDIOC_QUERYSTD:
    case VIDIOC_ENUM_FMT:
    case VIDIOC_G_FMT:
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_ENUM_FRAMESIZES:
    case VIDIOC_ENUM_FRAMEINTERVALS:
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM:
    case VIDIOC_G_PRIORITY:
    case VIDIOC_S_PRIORITY:
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERY_EXT_CTRL:
    case VIDIOC_QUERYMENU:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS:
    case VIDIOC_SUBSCRIBE_EVENT:
    case VIDIOC_UNSUBSCRIBE_EVENT:
    case VIDIOC_DQEVENT:
    case VIDIOC_REQBUFS:
    case VIDIOC_CREATE_BUFS:
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
        return true;
    default:
        return false;
    }
}

bool EmuCard::CheckPriority(const EmuHandle* h) const {
    uint32_t highest = V4L2_PRIORITY_UNSET;
    for (const EmuHandle* other : m_handles)
        highest = std::max(highest, other->priority);
    // A handle passes only if no attached handle, itself included, has a higher priority. With one
    // handle at DEFAULT (2) and one at RECORD (3), only the RECORD handle may change settings.
    return h->priority >= highest;
}

int EmuCard::Ioctl(EmuHandle* handle, bool nonblocking, unsigned long request, void* arg) {
    std::vector<std::thread> ended;
    int result;
    {
        Lock lock(m_mutex);
        // Checked under the lock, so no request runs on a handle that Unplug has already marked.
        if (handle->gone)
            return ENODEV;
        // Each stage answers ENOTTY for requests it does not handle, passing them on. The last two
        // get the lock so a blocking DQEVENT or DQBUF can wait on m_changed with the mutex
        // released.
        result = DeviceIoctl(handle, request, arg);
        if (result == ENOTTY)
            result = ControlIoctl(handle, request, arg);
        if (result == ENOTTY)
            result = EventIoctl(handle, nonblocking, request, arg, lock);
        if (result == ENOTTY)
            result = QueueIoctl(handle, nonblocking, request, arg, lock);
        // Threads stopped by this request, e.g. by STREAMOFF, are joined after unlocking.
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
    return result;
}

int EmuCard::StationAt(uint32_t frequency) const {
    // Matches in kHz within kStationToleranceKHz, and the first station that matches wins. With a
    // normal tuner, 884 units is 55250 kHz and matches a station at 55250.
    const int64_t khz = KHzOfUnits(frequency);
    for (size_t i = 0; i < m_config.stationsKHz.size(); ++i)
        if (std::llabs(khz - int64_t(m_config.stationsKHz[i])) <= int64_t(kStationToleranceKHz))
            return int(i);
    return -1;
}

bool EmuCard::Locked() const {
    // The tuner locks lockMs after the last S_FREQUENCY, since each retune resets tunedAtNs.
    return NowNs() - m_shared->tunedAtNs >= int64_t(m_config.lockMs) * 1000000;
}

uint32_t EmuCard::Signal() const {
    // Full strength (0xffff) only when locked onto a station, and 0 otherwise.
    return Locked() && StationAt(m_shared->frequency) >= 0 ? 0xffff : 0;
}

uint32_t EmuCard::InputStatus(uint32_t input) const {
    // A tuner input has a signal only when Signal() is nonzero, a camera always has one, and an
    // input with no feed never does.
    switch (m_config.inputs[input].feed) {
    case Feed::Tuner:
        return Signal() ? 0 : V4L2_IN_ST_NO_SIGNAL;
    case Feed::Camera:
        return 0;
    case Feed::None:
        break;
    }
    return V4L2_IN_ST_NO_SIGNAL;
}

v4l2_std_id EmuCard::DetectedStandard() const {
    const uint32_t input = m_shared->input;
    switch (m_config.inputs[input].feed) {
    case Feed::Tuner:
        // A station comes in the standard the tuner is set to.
        return Signal() ? v4l2_std_id(m_shared->standard) : V4L2_STD_UNKNOWN;
    case Feed::Camera:
        // Detection by line rate tells only 525 from 625 lines, so it reports every supported
        // standard of that line count. Otherwise the source standard is reported exactly, masked
        // by the supported set. A sourceStd of 0 gives V4L2_STD_UNKNOWN.
        if (m_config.detect == Detect::LineRate)
            return m_config.sourceStd == 0     ? V4L2_STD_UNKNOWN
                   : Is525(m_config.sourceStd) ? V4L2_STD_525_60 & m_config.standards
                                               : V4L2_STD_625_50 & m_config.standards;
        return m_config.sourceStd & m_config.standards;
    case Feed::None:
        break;
    }
    return V4L2_STD_UNKNOWN;
}

bool EmuCard::Offers(unsigned long request) const {
    switch (request) {
    case VIDIOC_G_TUNER:
    case VIDIOC_S_TUNER:
    case VIDIOC_G_FREQUENCY:
    case VIDIOC_S_FREQUENCY:
    case VIDIOC_ENUM_FREQ_BANDS:
        return m_config.tuner;
    case VIDIOC_ENUMAUDIO:
    case VIDIOC_G_AUDIO:
    case VIDIOC_S_AUDIO:
        return m_config.audio;
    case VIDIOC_S_PARM:
    case VIDIOC_ENUM_FRAMEINTERVALS:
        return m_config.frameRateControl;
    case VIDIOC_ENUMSTD:
    case VIDIOC_G_STD:
    case VIDIOC_S_STD:
        // A card with no standards answers ENOTTY to all standard ioctls. QUERYSTD additionally
        // needs some means of detection.
        return m_config.standards != 0;
    case VIDIOC_QUERYSTD:
        return m_config.standards != 0 && m_config.detect != Detect::None;
    default:
        return true;
    }
}

// Capability, input, audio, tuner, standard, format and priority ioctls.
int EmuCard::DeviceIoctl(EmuHandle* h, unsigned long request, void* arg) {
    // A feature the card lacks answers ENOTTY, which Ioctl passes on down its chain.
    if (!Offers(request))
        return ENOTTY;
    const uint32_t inputCount = uint32_t(m_config.inputs.size());
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof(*cap));
        CopyName(cap->driver, sizeof(cap->driver), "v4l2emu");
        CopyName(cap->card, sizeof(cap->card), kCardName);
        CopyName(cap->bus_info, sizeof(cap->bus_info), "platform:v4l2emu");
        // Encodes kernel version 6.1.0 as major<<16 | minor<<8.
        cap->version = (6u << 16) | (1u << 8);
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE | V4L2_CAP_STREAMING |
                           V4L2_CAP_EXT_PIX_FORMAT;
        if (m_config.tuner)
            cap->device_caps |= V4L2_CAP_TUNER;
        if (m_config.audio)
            cap->device_caps |= V4L2_CAP_AUDIO;
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in.
        cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto* in = static_cast<v4l2_input*>(arg);
        if (in->index >= inputCount)
            return EINVAL;
        const InputDef& def = m_config.inputs[in->index];
        ClearAfter(in, sizeof(in->index));
        CopyName(in->name, sizeof(in->name), def.name);
        in->type = def.type;
        // Without audio the card links no audio inputs, whatever the input's audioset says.
        in->audioset = m_config.audio ? def.audioset : 0;
        in->tuner = 0;
        in->std = m_config.standards;
        in->status = InputStatus(in->index);
        in->capabilities = m_config.standards ? V4L2_IN_CAP_STD : 0;
        return 0;
    }
    case VIDIOC_G_INPUT:
        *static_cast<int*>(arg) = int(m_shared->input.load());
        return 0;
    case VIDIOC_S_INPUT: {
        const unsigned input = *static_cast<unsigned*>(arg);
        if (input >= inputCount)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        // Reselecting the same input keeps the audio choice. A real change picks audio from bit 0
        // of the new input's audioset, as SetFresh does.
        if (input != m_shared->input) {
            m_shared->input = input;
            m_shared->audio = m_config.inputs[input].audioset & 1u ? 0 : 1;
        }
        return 0;
    }
    case VIDIOC_ENUMAUDIO:
    case VIDIOC_G_AUDIO: {
        auto* a = static_cast<v4l2_audio*>(arg);
        // G_AUDIO answers for the current audio input. ENUMAUDIO instead checks the index the
        // caller supplied.
        if (request == VIDIOC_G_AUDIO)
            a->index = m_shared->audio;
        else if (a->index >= kAudioCount)
            return EINVAL;
        ClearAfter(a, sizeof(a->index));
        CopyName(a->name, sizeof(a->name), kAudioNames[a->index]);
        a->capability = V4L2_AUDCAP_STEREO;
        return 0;
    }
    case VIDIOC_S_AUDIO: {
        const auto* a = static_cast<const v4l2_audio*>(arg);
        if (a->index >= kAudioCount ||
            !(m_config.inputs[m_shared->input].audioset & (1u << a->index)))
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        m_shared->audio = a->index;
        return 0;
    }
    case VIDIOC_G_TUNER: {
        auto* t = static_cast<v4l2_tuner*>(arg);
        if (t->index != 0)
            return EINVAL;
        ClearAfter(t, sizeof(t->index));
        CopyName(t->name, sizeof(t->name), "Television");
        t->type = V4L2_TUNER_ANALOG_TV;
        t->capability = kTunerCaps | (m_config.lowTuner ? V4L2_TUNER_CAP_LOW : 0);
        t->rangelow = RangeLow();
        t->rangehigh = RangeHigh();
        t->rxsubchans = V4L2_TUNER_SUB_MONO;
        t->audmode = V4L2_TUNER_MODE_MONO;
        t->signal = Signal();
        return 0;
    }
    case VIDIOC_S_TUNER: {
        const auto* t = static_cast<const v4l2_tuner*>(arg);
        if (t->index != 0)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        return 0; // the tuner is mono: every audmode ends up as mono
    }
    case VIDIOC_G_FREQUENCY: {
        auto* f = static_cast<v4l2_frequency*>(arg);
        if (f->tuner != 0)
            return EINVAL;
        ClearAfter(f, sizeof(f->tuner));
        f->type = V4L2_TUNER_ANALOG_TV;
        f->frequency = m_shared->frequency;
        return 0;
    }
    case VIDIOC_S_FREQUENCY: {
        const auto* f = static_cast<const v4l2_frequency*>(arg);
        if (f->tuner != 0 || f->type != V4L2_TUNER_ANALOG_TV)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        // An out-of-range frequency is clamped rather than refused; for example, 20 units on a
        // normal tuner becomes 704. Resetting tunedAtNs makes Signal read 0 for the next lockMs.
        m_shared->frequency = std::clamp(f->frequency, RangeLow(), RangeHigh());
        m_shared->tunedAtNs = NowNs();
        return 0;
    }
    case VIDIOC_ENUM_FREQ_BANDS: {
        auto* b = static_cast<v4l2_frequency_band*>(arg);
        if (b->tuner != 0 || b->type != V4L2_TUNER_ANALOG_TV || b->index != 0)
            return EINVAL;
        // Keeps tuner, type and index, the fields before capability, and zeroes everything from
        // capability on.
        ClearAfter(b, offsetof(v4l2_frequency_band, capability));
        b->capability = kTunerCaps | (m_config.lowTuner ? V4L2_TUNER_CAP_LOW : 0);
        b->rangelow = RangeLow();
        b->rangehigh = RangeHigh();
        b->modulation = V4L2_BAND_MODULATION_VSB;
        return 0;
    }
    case VIDIOC_ENUMSTD: {
        auto* s = static_cast<v4l2_standard*>(arg);
        StdName entry{};
        // EnumStd fails for an index past the last supported standard, which ends the caller's
        // enumeration with EINVAL.
        if (!EnumStd(m_config.standards, s->index, &entry))
            return EINVAL;
        ClearAfter(s, sizeof(s->index));
        s->id = entry.id;
        CopyName(s->name, sizeof(s->name), entry.name);
        s->frameperiod = GeometryOf(entry.id).period;
        s->framelines = Is525(entry.id) ? 525 : 625;
        return 0;
    }
    case VIDIOC_G_STD:
        *static_cast<v4l2_std_id*>(arg) = m_shared->standard;
        return 0;
    case VIDIOC_S_STD: {
        // Bits the card does not support are dropped, and a set left with none is refused.
        const v4l2_std_id id = *static_cast<v4l2_std_id*>(arg) & m_config.standards;
        if (!id)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        // The decoder's standard and the capture size go together: a change waits until no
        // process's queue holds buffers (em28xx, stk1160 and cx231xx refuse it so while
        // streaming); the standard already set is taken at any time.
        const pid_t owner = m_shared->bufferOwner;
        // The Alive check stops a stale pid of a process that has ended from blocking the change.
        // For this process, m_buffers alone decides.
        if (id != m_shared->standard && (!m_buffers.empty() || (owner != getpid() && Alive(owner))))
            return EBUSY;
        m_shared->standard = id;
        // The standard is recorded on every successful S_STD, including one that repeats the
        // current standard.
        Record(m_config.stdLog, id);
        return 0;
    }
    case VIDIOC_QUERYSTD:
        *static_cast<v4l2_std_id*>(arg) = DetectedStandard();
        return 0;
    case VIDIOC_ENUM_FMT: {
        auto* f = static_cast<v4l2_fmtdesc*>(arg);
        // Only one format exists, so index 0 is the only valid one.
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index != 0)
            return EINVAL;
        // The two input fields are saved so they survive the memset.
        const uint32_t index = f->index, type = f->type;
        std::memset(f, 0, sizeof(*f));
        f->index = index;
        f->type = type;
        CopyName(f->description, sizeof(f->description), FormatName(m_config.pixelFormat));
        f->pixelformat = m_config.pixelFormat;
        return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        // G_FMT and TRY_FMT only report. S_FMT is refused while another handle owns the queue or
        // any buffers exist.
        if (request == VIDIOC_S_FMT) {
            if (!CheckPriority(h))
                return EBUSY;
            if (QueueBusy(h) || !m_buffers.empty())
                return EBUSY;
        }
        // The requested size is ignored: the answer is always the current standard's full
        // geometry.
        FillFormat(f, m_config.pixelFormat, m_shared->standard);
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        if (s->index != 0 || s->pixel_format != m_config.pixelFormat)
            return EINVAL;
        ClearAfter(s, offsetof(v4l2_frmsizeenum, type));
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        const Geometry g = GeometryOf(m_shared->standard);
        // While RefuseSize is set, the card lists half the reported size. With a 640x480 geometry,
        // it offers only 320x240.
        s->discrete = m_sizeRefused.load() ? v4l2_frmsize_discrete{g.width / 2, g.height / 2}
                                           : v4l2_frmsize_discrete{g.width, g.height};
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* i = static_cast<v4l2_frmivalenum*>(arg);
        const Geometry g = GeometryOf(m_shared->standard);
        // An interval exists only for the card's format at the current standard's full size.
        if (i->index != 0 || i->pixel_format != m_config.pixelFormat || i->width != g.width ||
            i->height != g.height)
            return EINVAL;
        ClearAfter(i, offsetof(v4l2_frmivalenum, type));
        i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        i->discrete = g.period;
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto* p = static_cast<v4l2_streamparm*>(arg);
        if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (request == VIDIOC_S_PARM && !CheckPriority(h))
            return EBUSY;
        // S_PARM cannot change the rate: both requests return the standard's fixed period.
        FillParm(p, m_config.frameRateControl, m_shared->standard);
        return 0;
    }
    case VIDIOC_G_PRIORITY: {
        // Reports the highest priority held by any attached handle, the caller included.
        uint32_t highest = V4L2_PRIORITY_UNSET;
        for (const EmuHandle* other : m_handles)
            highest = std::max(highest, other->priority);
        *static_cast<uint32_t*>(arg) = highest;
        return 0;
    }
    case VIDIOC_S_PRIORITY: {
        const uint32_t prio = *static_cast<uint32_t*>(arg);
        // UNSET (0) is accepted and changes nothing.
        if (prio == V4L2_PRIORITY_UNSET)
            return 0; // leaves it as it is
        if (prio > V4L2_PRIORITY_RECORD)
            return EINVAL;
        // While another handle holds RECORD, this handle may not set a priority below RECORD. It
        // can still join at RECORD.
        for (const EmuHandle* other : m_handles)
            if (other != h && other->priority == V4L2_PRIORITY_RECORD &&
                prio < V4L2_PRIORITY_RECORD)
                return EBUSY;
        h->priority = prio;
        return 0;
    }
    default:
        return ENOTTY;
    }
}

void EmuCard::UpdateReadiness() {
    for (EmuHandle* h : m_handles) {
        if (h->gone)
            continue; // stays ready: every call fails at once
        // Only the owner of a streaming queue can have to wait; anyone else's DQBUF or read()
        // returns at once (with a frame or an error), so their descriptors read as ready.
        const bool wouldBlock = h == m_owner && m_streaming && m_done.empty() && m_inFlight > 0;
        // signalled means the eventfd is readable, so a handle already in the wanted state is left
        // alone.
        if (wouldBlock == !h->signalled)
            continue;
        // eventfd_read/eventfd_write reach the kernel directly, not through the read()/write()
        // this library interposes. The counter is > 0 when reading, so the read never blocks.
        eventfd_t value = 1;
        // The read clears the counter to 0, making the descriptor not readable; the write makes it
        // readable again.
        if (wouldBlock)
            eventfd_read(h->eventFd, &value);
        else
            eventfd_write(h->eventFd, value);
        h->signalled = !wouldBlock;
    }
}

} // namespace v4l2emu
