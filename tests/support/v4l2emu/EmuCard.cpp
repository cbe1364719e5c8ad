#include "EmuCard.h"

#include "V4l2Emu.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace v4l2emu {

namespace {

constexpr uint32_t kRangeLow = 44 * 16;   // 44 MHz in 62.5 kHz units
constexpr uint32_t kRangeHigh = 958 * 16; // 958 MHz
constexpr uint32_t kTunerCaps = V4L2_TUNER_CAP_NORM | V4L2_TUNER_CAP_FREQ_BANDS;
constexpr v4l2_std_id kStd = V4L2_STD_NTSC_M;
constexpr v4l2_fract kFramePeriod = {1001, 30000};

struct InputDef {
    const char* name;
    uint32_t type;
    uint32_t audioset;
};
constexpr InputDef kInputs[] = {
    {"Television", V4L2_INPUT_TYPE_TUNER, 1u << 0},
    {"Composite1", V4L2_INPUT_TYPE_CAMERA, 1u << 1},
    {"S-Video", V4L2_INPUT_TYPE_CAMERA, 1u << 1},
};
constexpr unsigned kInputCount = sizeof(kInputs) / sizeof(kInputs[0]);
constexpr const char* kAudioNames[] = {"Television", "Line In"};
constexpr unsigned kAudioCount = 2;

void CopyName(uint8_t* dst, size_t size, const char* name) {
    std::strncpy(reinterpret_cast<char*>(dst), name, size - 1);
}

// Keeps the first `keep` bytes of *p (the fields the caller fills in) and zeroes the rest, as the
// kernel's ioctl core clears what a driver does not set.
template <typename T> void ClearAfter(T* p, size_t keep) {
    std::memset(reinterpret_cast<uint8_t*>(p) + keep, 0, sizeof(T) - keep);
}

void FillFormat(v4l2_format* f) {
    std::memset(&f->fmt, 0, sizeof(f->fmt));
    f->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    v4l2_pix_format& p = f->fmt.pix;
    p.width = kWidth;
    p.height = kHeight;
    p.pixelformat = V4L2_PIX_FMT_YUYV;
    p.field = V4L2_FIELD_INTERLACED;
    p.bytesperline = kBytesPerLine;
    p.sizeimage = kSizeImage;
    p.colorspace = V4L2_COLORSPACE_SMPTE170M;
    p.priv = V4L2_PIX_FMT_PRIV_MAGIC;
}

void FillParm(v4l2_streamparm* p) {
    std::memset(&p->parm, 0, sizeof(p->parm));
    p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    p->parm.capture.timeperframe = kFramePeriod;
    p->parm.capture.readbuffers = 2;
}

} // namespace

BufferMemory::~BufferMemory() {
    munmap(data, length);
    close(fd);
}

EmuCard::EmuCard(EmuConfig config)
    : m_config(std::move(config)), m_controls(m_config.family),
      m_frequency(m_config.stationsKHz.empty() ? kRangeLow
                                               : m_config.stationsKHz.front() * 2 / 125),
      m_tunedAt(std::chrono::steady_clock::now() - std::chrono::milliseconds(m_config.lockMs)) {}

EmuCard::~EmuCard() {
    {
        Lock lock(m_mutex);
        StopStreaming();
    }
    for (std::thread& t : m_ended)
        t.join();
}

void EmuCard::Attach(EmuHandle* handle) {
    Lock lock(m_mutex);
    m_handles.insert(handle);
    UpdateReadiness();
}

void EmuCard::Detach(EmuHandle* handle) {
    std::vector<std::thread> ended;
    {
        Lock lock(m_mutex);
        if (m_owner == handle) {
            StopStreaming();
            FreeBuffers();
            m_owner = nullptr;
            m_fileio = false;
        }
        m_handles.erase(handle);
        UpdateReadiness();
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
}

void EmuCard::Unplug(bool fresh) {
    std::vector<std::thread> ended;
    {
        Lock lock(m_mutex);
        for (EmuHandle* h : m_handles)
            h->gone = true;
        if (fresh) {
            m_controls = EmuControls(m_config.family);
            m_input = 0;
            m_audio = 0;
            m_frequency =
                m_config.stationsKHz.empty() ? kRangeLow : m_config.stationsKHz.front() * 2 / 125;
            m_tunedAt = std::chrono::steady_clock::now();
        }
        if (m_owner) {
            StopStreaming();
            FreeBuffers();
            m_owner = nullptr;
            m_fileio = false;
        }
        for (EmuHandle* h : m_handles) {
            if (!h->signalled)
                eventfd_write(h->eventFd, 1);
            h->signalled = true;
        }
        m_changed.notify_all();
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
}

bool EmuCard::Supports(unsigned long request) {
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
    return h->priority >= highest;
}

int EmuCard::Ioctl(EmuHandle* handle, bool nonblocking, unsigned long request, void* arg) {
    std::vector<std::thread> ended;
    int result;
    {
        Lock lock(m_mutex);
        if (handle->gone)
            return ENODEV;
        result = DeviceIoctl(handle, request, arg);
        if (result == ENOTTY)
            result = ControlIoctl(handle, request, arg);
        if (result == ENOTTY)
            result = EventIoctl(handle, nonblocking, request, arg, lock);
        if (result == ENOTTY)
            result = QueueIoctl(handle, nonblocking, request, arg, lock);
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
    return result;
}

int EmuCard::StationAt(uint32_t frequency) const {
    const int64_t khz = int64_t(frequency) * 125 / 2;
    for (size_t i = 0; i < m_config.stationsKHz.size(); ++i)
        if (std::llabs(khz - int64_t(m_config.stationsKHz[i])) <= int64_t(kStationToleranceKHz))
            return int(i);
    return -1;
}

bool EmuCard::Locked() const {
    return std::chrono::steady_clock::now() - m_tunedAt >=
           std::chrono::milliseconds(m_config.lockMs);
}

uint32_t EmuCard::Signal() const {
    return Locked() && StationAt(m_frequency) >= 0 ? 0xffff : 0;
}

uint32_t EmuCard::InputStatus(uint32_t input) const {
    switch (input) {
    case 0:
        return Signal() ? 0 : V4L2_IN_ST_NO_SIGNAL;
    case 1:
        return 0;
    default:
        return V4L2_IN_ST_NO_SIGNAL;
    }
}

// Capability, input, audio, tuner, standard, format and priority ioctls.
int EmuCard::DeviceIoctl(EmuHandle* h, unsigned long request, void* arg) {
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof(*cap));
        CopyName(cap->driver, sizeof(cap->driver), "v4l2emu");
        CopyName(cap->card, sizeof(cap->card), "Vondra Emulated TV Card");
        CopyName(cap->bus_info, sizeof(cap->bus_info), "platform:v4l2emu");
        cap->version = (6u << 16) | (1u << 8);
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_TUNER | V4L2_CAP_AUDIO |
                           V4L2_CAP_READWRITE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
        cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto* in = static_cast<v4l2_input*>(arg);
        if (in->index >= kInputCount)
            return EINVAL;
        const InputDef& def = kInputs[in->index];
        ClearAfter(in, sizeof(in->index));
        CopyName(in->name, sizeof(in->name), def.name);
        in->type = def.type;
        in->audioset = def.audioset;
        in->tuner = 0;
        in->std = kStd;
        in->status = InputStatus(in->index);
        in->capabilities = V4L2_IN_CAP_STD;
        return 0;
    }
    case VIDIOC_G_INPUT:
        *static_cast<int*>(arg) = int(m_input);
        return 0;
    case VIDIOC_S_INPUT: {
        const unsigned input = *static_cast<unsigned*>(arg);
        if (input >= kInputCount)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        if (input != m_input) {
            m_input = input;
            m_audio = kInputs[input].audioset & 1u ? 0 : 1;
        }
        return 0;
    }
    case VIDIOC_ENUMAUDIO:
    case VIDIOC_G_AUDIO: {
        auto* a = static_cast<v4l2_audio*>(arg);
        if (request == VIDIOC_G_AUDIO)
            a->index = m_audio;
        else if (a->index >= kAudioCount)
            return EINVAL;
        ClearAfter(a, sizeof(a->index));
        CopyName(a->name, sizeof(a->name), kAudioNames[a->index]);
        a->capability = V4L2_AUDCAP_STEREO;
        return 0;
    }
    case VIDIOC_S_AUDIO: {
        const auto* a = static_cast<const v4l2_audio*>(arg);
        if (a->index >= kAudioCount || !(kInputs[m_input].audioset & (1u << a->index)))
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        m_audio = a->index;
        return 0;
    }
    case VIDIOC_G_TUNER: {
        auto* t = static_cast<v4l2_tuner*>(arg);
        if (t->index != 0)
            return EINVAL;
        ClearAfter(t, sizeof(t->index));
        CopyName(t->name, sizeof(t->name), "Television");
        t->type = V4L2_TUNER_ANALOG_TV;
        t->capability = kTunerCaps;
        t->rangelow = kRangeLow;
        t->rangehigh = kRangeHigh;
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
        f->frequency = m_frequency;
        return 0;
    }
    case VIDIOC_S_FREQUENCY: {
        const auto* f = static_cast<const v4l2_frequency*>(arg);
        if (f->tuner != 0 || f->type != V4L2_TUNER_ANALOG_TV)
            return EINVAL;
        if (!CheckPriority(h))
            return EBUSY;
        m_frequency = std::clamp(f->frequency, kRangeLow, kRangeHigh);
        m_tunedAt = std::chrono::steady_clock::now();
        return 0;
    }
    case VIDIOC_ENUM_FREQ_BANDS: {
        auto* b = static_cast<v4l2_frequency_band*>(arg);
        if (b->tuner != 0 || b->type != V4L2_TUNER_ANALOG_TV || b->index != 0)
            return EINVAL;
        ClearAfter(b, offsetof(v4l2_frequency_band, capability));
        b->capability = kTunerCaps;
        b->rangelow = kRangeLow;
        b->rangehigh = kRangeHigh;
        b->modulation = V4L2_BAND_MODULATION_VSB;
        return 0;
    }
    case VIDIOC_ENUMSTD: {
        auto* s = static_cast<v4l2_standard*>(arg);
        if (s->index != 0)
            return EINVAL;
        ClearAfter(s, sizeof(s->index));
        s->id = kStd;
        CopyName(s->name, sizeof(s->name), "NTSC-M");
        s->frameperiod = kFramePeriod;
        s->framelines = 525;
        return 0;
    }
    case VIDIOC_G_STD:
        *static_cast<v4l2_std_id*>(arg) = kStd;
        return 0;
    case VIDIOC_S_STD:
        if (!(*static_cast<v4l2_std_id*>(arg) & kStd))
            return EINVAL;
        return CheckPriority(h) ? 0 : EBUSY;
    case VIDIOC_QUERYSTD:
        *static_cast<v4l2_std_id*>(arg) = InputStatus(m_input) ? V4L2_STD_UNKNOWN : kStd;
        return 0;
    case VIDIOC_ENUM_FMT: {
        auto* f = static_cast<v4l2_fmtdesc*>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index != 0)
            return EINVAL;
        const uint32_t index = f->index, type = f->type;
        std::memset(f, 0, sizeof(*f));
        f->index = index;
        f->type = type;
        CopyName(f->description, sizeof(f->description), "YUYV 4:2:2");
        f->pixelformat = V4L2_PIX_FMT_YUYV;
        return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (request == VIDIOC_S_FMT) {
            if (!CheckPriority(h))
                return EBUSY;
            if (QueueBusy(h) || !m_buffers.empty())
                return EBUSY;
        }
        FillFormat(f);
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        if (s->index != 0 || s->pixel_format != V4L2_PIX_FMT_YUYV)
            return EINVAL;
        ClearAfter(s, offsetof(v4l2_frmsizeenum, type));
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete = {kWidth, kHeight};
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* i = static_cast<v4l2_frmivalenum*>(arg);
        if (i->index != 0 || i->pixel_format != V4L2_PIX_FMT_YUYV || i->width != kWidth ||
            i->height != kHeight)
            return EINVAL;
        ClearAfter(i, offsetof(v4l2_frmivalenum, type));
        i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        i->discrete = kFramePeriod;
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto* p = static_cast<v4l2_streamparm*>(arg);
        if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (request == VIDIOC_S_PARM && !CheckPriority(h))
            return EBUSY;
        FillParm(p);
        return 0;
    }
    case VIDIOC_G_PRIORITY: {
        uint32_t highest = V4L2_PRIORITY_UNSET;
        for (const EmuHandle* other : m_handles)
            highest = std::max(highest, other->priority);
        *static_cast<uint32_t*>(arg) = highest;
        return 0;
    }
    case VIDIOC_S_PRIORITY: {
        const uint32_t prio = *static_cast<uint32_t*>(arg);
        if (prio == V4L2_PRIORITY_UNSET)
            return 0; // leaves it as it is
        if (prio > V4L2_PRIORITY_RECORD)
            return EINVAL;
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
        if (wouldBlock == !h->signalled)
            continue;
        // eventfd_read/eventfd_write reach the kernel directly, not through the read()/write()
        // this library interposes. The counter is > 0 when reading, so the read never blocks.
        eventfd_t value = 1;
        if (wouldBlock)
            eventfd_read(h->eventFd, &value);
        else
            eventfd_write(h->eventFd, value);
        h->signalled = !wouldBlock;
    }
}

} // namespace v4l2emu
