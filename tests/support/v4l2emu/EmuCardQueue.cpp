// EmuCard: the buffer queue, streaming, read() and mmap().

#include "EmuCard.h"

#include "EmuStandards.h"
#include "V4l2Emu.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>

namespace v4l2emu {

namespace {

// Upper limit on buffers for REQBUFS and CREATE_BUFS combined.
constexpr uint32_t kMaxBuffers = 32;
// Number of buffers read() mode allocates and keeps circulating.
constexpr uint32_t kReadBuffers = 2;
// m.offset of buffer i is i * kOffsetStride; a buffer is at most this long.
constexpr size_t kOffsetStride = size_t(1) << 24;
// Capabilities reported by REQBUFS and CREATE_BUFS.
constexpr uint32_t kBufCaps = V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;

// Creates a memfd of the given length and maps it shared. The emulator then writes into the same
// pages that a user mmap of that fd sees. On any failure the fd is closed and nullptr is returned.
std::shared_ptr<BufferMemory> NewMemory(size_t length) {
    const int fd = memfd_create("v4l2emu-buffer", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, off_t(length)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    return std::make_shared<BufferMemory>(fd, static_cast<uint8_t*>(data), length);
}

} // namespace

// Appends count buffers of length bytes each and records this pid as the owner in the shared
// state. On a failure partway, the buffers already made stay in m_buffers, so callers FreeBuffers
// when they need all or nothing.
bool EmuCard::Allocate(unsigned count, size_t length) {
    for (unsigned i = 0; i < count; ++i) {
        Buffer buffer;
        buffer.memory = NewMemory(length);
        if (!buffer.memory)
            return false;
        m_buffers.push_back(std::move(buffer));
        m_shared->bufferOwner = getpid();
    }
    return true;
}

// The shared owner pid is cleared only when this process is the one recorded. Queue lists, the
// in-flight count and the read position are reset together with the buffers.
void EmuCard::FreeBuffers() {
    if (!m_buffers.empty() && m_shared->bufferOwner == getpid())
        m_shared->bufferOwner = 0;
    m_buffers.clear(); // user mappings keep their memfd alive on their own (orphaned buffers)
    m_queued.clear();
    m_done.clear();
    m_inFlight = 0;
    m_readIndex = -1;
}

// Example: index 2 gets offset 2 << 24 = 0x2000000, which Mmap maps back to buffer 2. Queued and
// Active buffers report QUEUED. Done buffers report DONE plus their frame data, and Dequeued
// buffers report frame data only. A buffer holding no frame reports FIELD_ANY.
void EmuCard::FillBuffer(uint32_t index, v4l2_buffer* b) const {
    const Buffer& buffer = m_buffers[index];
    std::memset(b, 0, sizeof(*b));
    b->index = index;
    b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b->memory = V4L2_MEMORY_MMAP;
    b->m.offset = uint32_t(index * kOffsetStride);
    b->length = uint32_t(buffer.memory->length);
    b->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_EOF;
    switch (buffer.state) {
    case BufState::Queued:
    case BufState::Active:
        b->flags |= V4L2_BUF_FLAG_QUEUED;
        break;
    case BufState::Done:
        b->flags |= V4L2_BUF_FLAG_DONE;
        [[fallthrough]];
    case BufState::Dequeued:
        b->bytesused = buffer.bytesused;
        b->field = buffer.bytesused ? V4L2_FIELD_INTERLACED : V4L2_FIELD_ANY;
        b->timestamp = buffer.timestamp;
        b->sequence = buffer.sequence;
        break;
    }
}

// A count of 0 frees every buffer and clears the owner. Any other count replaces all buffers; for
// example, a request for 40 gets 32, sized for the current standard and format.
int EmuCard::ReqBufs(EmuHandle* h, v4l2_requestbuffers* r) {
    if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    // Refused while QueueBusy(h) holds, while read() mode is active, or while streaming.
    if (QueueBusy(h) || m_fileio || m_streaming)
        return EBUSY;
    FreeBuffers();
    m_owner = nullptr;
    if (r->count > 0) {
        if (!Allocate(std::min(r->count, kMaxBuffers), CurrentSizeImage())) {
            FreeBuffers();
            return ENOMEM;
        }
        m_owner = h;
    }
    r->count = uint32_t(m_buffers.size());
    r->capabilities = kBufCaps;
    r->flags = 0; // no cache hints
    std::memset(r->reserved, 0, sizeof(r->reserved));
    UpdateReadiness();
    return 0;
}

// Adds to the existing buffers. index and the capability fields are filled in before the count
// check, so a count of 0 reports them and changes nothing.
int EmuCard::CreateBufs(EmuHandle* h, v4l2_create_buffers* c) {
    if (c->format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || c->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    c->index = uint32_t(m_buffers.size());
    c->capabilities = kBufCaps;
    c->flags = 0;
    std::memset(c->reserved, 0, sizeof(c->reserved));
    if (c->count == 0)
        return 0;
    if (QueueBusy(h) || m_fileio)
        return EBUSY;
    const v4l2_pix_format& pix = c->format.fmt.pix;
    // sizeimage must hold a current frame and must fit within one offset stride; otherwise
    // adjacent buffers' offsets would overlap.
    if (pix.sizeimage < CurrentSizeImage() || pix.sizeimage > kOffsetStride)
        return EINVAL;
    // Example: with 30 buffers existing, a request for 5 creates 2, and count is written back as
    // 2.
    const uint32_t room = kMaxBuffers - uint32_t(m_buffers.size());
    if (room == 0)
        return ENOBUFS;
    const uint32_t count = std::min(c->count, room);
    // When Allocate fails partway, the buffers it already appended remain.
    if (!Allocate(count, pix.sizeimage))
        return ENOMEM;
    c->count = count;
    m_owner = h;
    UpdateReadiness();
    return 0;
}

int EmuCard::QueueIoctl(EmuHandle* h, bool nonblocking, unsigned long request, void* arg,
                        Lock& lock) {
    switch (request) {
    case VIDIOC_REQBUFS:
        return ReqBufs(h, static_cast<v4l2_requestbuffers*>(arg));
    case VIDIOC_CREATE_BUFS:
        return CreateBufs(h, static_cast<v4l2_create_buffers*>(arg));
    case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        // Any handle may query a buffer; owner and streaming state are not checked.
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || m_fileio || b->index >= m_buffers.size())
            return EINVAL;
        FillBuffer(b->index, b);
        return 0;
    }
    case VIDIOC_QBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (QueueBusy(h) || m_fileio)
            return EBUSY;
        // Only a Dequeued buffer can be queued, so queueing a buffer twice, or one that is Done,
        // answers EINVAL.
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP ||
            b->index >= m_buffers.size() || m_buffers[b->index].state != BufState::Dequeued)
            return EINVAL;
        Buffer& buffer = m_buffers[b->index];
        // Clears the previous frame's data so QUERYBUF shows nothing stale.
        buffer.state = BufState::Queued;
        buffer.bytesused = 0;
        buffer.sequence = 0;
        buffer.timestamp = {};
        m_queued.push_back(b->index);
        // m_inFlight counts buffers that are Queued or Active.
        ++m_inFlight;
        FillBuffer(b->index, b);
        UpdateReadiness();
        return 0;
    }
    case VIDIOC_DQBUF:
        return DqBuf(h, nonblocking, static_cast<v4l2_buffer*>(arg), lock);
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (QueueBusy(h) || m_fileio)
            return EBUSY;
        // STREAMOFF works even when not streaming, and it always returns every buffer to Dequeued.
        if (request == VIDIOC_STREAMOFF) {
            StopStreaming();
            return 0;
        }
        // STREAMON needs buffers. A second STREAMON while streaming does nothing.
        if (m_buffers.empty())
            return EINVAL;
        if (!m_streaming)
            StartStreaming();
        return 0;
    }
    default:
        return ENOTTY;
    }
}

// Every wake re-checks streaming, a gone handle and ownership, because StopStreaming, a close or
// another handle can change them while the mutex is released.
int EmuCard::DqBuf(EmuHandle* h, bool nonblocking, v4l2_buffer* b, Lock& lock) {
    if (QueueBusy(h) || m_fileio)
        return EBUSY;
    if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    for (;;) {
        if (!m_streaming)
            return EINVAL;
        if (!m_done.empty())
            break;
        if (nonblocking)
            return EAGAIN;
        m_changed.wait(lock);
        if (h->gone)
            return ENODEV;
        if (QueueBusy(h) || m_fileio)
            return EBUSY;
    }
    const uint32_t index = m_done.front();
    m_done.pop_front();
    m_buffers[index].state = BufState::Dequeued;
    FillBuffer(index, b);
    UpdateReadiness();
    return 0;
}

// Bumping m_generation gives the new thread the only current number; any earlier FrameLoop sees a
// mismatch and returns.
void EmuCard::StartStreaming() {
    m_streaming = true;
    m_sequence = 0;
    m_thread = std::thread(&EmuCard::FrameLoop, this, ++m_generation);
    UpdateReadiness();
}

// The thread is not joined here: it needs m_mutex, which the caller holds. It is parked in
// m_ended, and Read joins such threads once the mutex is released. The generation bump makes
// FrameLoop return at its next check.
void EmuCard::StopStreaming() {
    if (m_thread.joinable())
        m_ended.push_back(std::move(m_thread));
    ++m_generation;
    m_streaming = false;
    for (Buffer& buffer : m_buffers)
        buffer.state = BufState::Dequeued;
    m_queued.clear();
    m_done.clear();
    m_inFlight = 0;
    m_readIndex = -1;
    m_wakeThread.notify_all();
    m_changed.notify_all();
    UpdateReadiness();
}

// Size of one frame for the shared state's standard and the configured pixel format.
uint32_t EmuCard::CurrentSizeImage() const {
    const Geometry g = GeometryOf(m_shared->standard);
    return SizeImage(m_config.pixelFormat, g.width, g.height);
}

// A tuner input shows a station only when Locked() holds and the frequency falls on a station;
// otherwise it shows snow. A camera input's colour and rolling depend on how the source standard
// decodes under the current one.
FrameSpec EmuCard::CurrentFrame(uint64_t tick) const {
    FrameSpec spec;
    spec.sequence = uint32_t(tick);
    spec.amp = m_controls.Picture();
    const Geometry g = GeometryOf(m_shared->standard);
    spec.width = g.width;
    spec.height = g.height;
    switch (m_config.inputs[m_shared->input].feed) {
    case Feed::Tuner: {
        const int station = Locked() ? StationAt(m_shared->frequency) : -1;
        spec.picture = station >= 0 ? Picture::Station : Picture::Snow;
        if (station >= 0)
            spec.stationKHz = m_config.stationsKHz[size_t(station)];
        break;
    }
    case Feed::Camera: {
        spec.picture = Picture::Camera;
        const Decoding decoding = DecodingOf(m_config.sourceStd, m_shared->standard);
        spec.colour = decoding == Decoding::Full;
        spec.rolling = decoding == Decoding::Rolling;
        break;
    }
    case Feed::None:
        spec.picture = Picture::Black;
        break;
    }
    return spec;
}

// The frame thread of one streaming run: at each frame time it fills the oldest queued buffer
// (a frame with nothing queued is dropped) and hands it to DQBUF/read() and to poll.
void EmuCard::FrameLoop(uint64_t generation) {
    // Frame times are measured from this fixed start, so a late frame does not push later ones
    // back. Example: a period of 1001/30000 gives 33366666 ns, so tick 3 falls at start + 100.1
    // ms.
    const auto start = std::chrono::steady_clock::now();
    Lock lock(m_mutex);
    // The standard stays while the queue holds buffers (S_STD answers EBUSY).
    const v4l2_fract period = GeometryOf(m_shared->standard).period;
    const auto kFramePeriod =
        std::chrono::nanoseconds(int64_t(period.numerator) * 1000000000LL / period.denominator);
    for (uint64_t tick = 1;; ++tick) {
        // wait_until returns true only when the predicate holds, meaning this run was stopped or
        // replaced. A timeout with a false predicate means the frame time has come.
        if (m_wakeThread.wait_until(lock, start + tick * kFramePeriod,
                                    [&] { return m_generation != generation; }))
            return;
        // With nothing queued the frame is dropped and m_sequence does not advance.
        if (m_queued.empty())
            continue;
        const uint32_t index = m_queued.front();
        m_queued.pop_front();
        m_buffers[index].state = BufState::Active;
        // Holding a copy of the shared_ptr keeps the memory alive while painting without the lock,
        // even if FreeBuffers clears m_buffers in the meantime.
        const std::shared_ptr<BufferMemory> memory = m_buffers[index].memory;
        const FrameSpec spec = CurrentFrame(tick);
        // Painting happens without the mutex, so ioctls and read() are not held up by it.
        lock.unlock();
        m_painter.Paint(memory->data, spec, m_config.pixelFormat);
        lock.lock();
        // If the run ended while painting, m_buffers may have been reset, so index is not used
        // again.
        if (m_generation != generation)
            return;
        Buffer& buffer = m_buffers[index];
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Converts the timespec to a timeval, with nanoseconds divided down to microseconds.
        buffer.timestamp = {now.tv_sec, now.tv_nsec / 1000};
        buffer.bytesused = CurrentSizeImage();
        buffer.sequence = m_sequence++;
        buffer.state = BufState::Done;
        --m_inFlight;
        m_done.push_back(index);
        m_changed.notify_all();
        UpdateReadiness();
    }
}

// Returns a byte count or a negative errno.
ssize_t EmuCard::Read(EmuHandle* h, bool nonblocking, void* buf, size_t count) {
    std::vector<std::thread> ended;
    ssize_t result = 0;
    {
        Lock lock(m_mutex);
        if (h->gone)
            return -ENODEV;
        // A handle that owns MMAP buffers gets EBUSY.
        if (QueueBusy(h) || (m_owner == h && !m_fileio))
            return -EBUSY;
        // The first read() replaces any buffers with kReadBuffers of its own, queues all of them
        // and starts streaming.
        if (!m_fileio) {
            // The first read() starts capture into buffers of its own, as the kernel's file I/O
            // emulation does; closing the descriptor ends it.
            FreeBuffers();
            if (!Allocate(kReadBuffers, CurrentSizeImage())) {
                FreeBuffers();
                return -ENOMEM;
            }
            m_owner = h;
            m_fileio = true;
            for (uint32_t i = 0; i < m_buffers.size(); ++i) {
                m_buffers[i].state = BufState::Queued;
                m_queued.push_back(i);
            }
            m_inFlight = uint32_t(m_buffers.size());
            StartStreaming();
        }
        if (m_readIndex < 0) {
            // Waits until a frame is done, streaming stops, or the handle loses ownership; the
            // checks below tell those cases apart.
            while (m_done.empty() && m_streaming && m_owner == h) {
                if (nonblocking) {
                    UpdateReadiness();
                    return -EAGAIN;
                }
                m_changed.wait(lock);
            }
            if (h->gone)
                return -ENODEV;
            if (m_owner != h || !m_streaming)
                return -EBUSY;
            m_readIndex = int(m_done.front());
            m_done.pop_front();
            m_buffers[size_t(m_readIndex)].state = BufState::Dequeued;
            m_readOffset = 0;
        }
        Buffer& buffer = m_buffers[size_t(m_readIndex)];
        // Example: with bytesused 829440 and count 4096, 202 calls return 4096 bytes and the 203rd
        // returns 2048. m_readOffset carries the position between calls.
        const size_t n = std::min(count, size_t(buffer.bytesused) - m_readOffset);
        std::memcpy(buf, buffer.memory->data + m_readOffset, n);
        m_readOffset += n;
        result = ssize_t(n);
        // A fully read buffer goes back on the queue for the frame thread.
        if (m_readOffset >= buffer.bytesused) {
            buffer.state = BufState::Queued;
            m_queued.push_back(uint32_t(m_readIndex));
            ++m_inFlight;
            m_readIndex = -1;
        }
        UpdateReadiness();
        // Threads parked by StopStreaming are joined only after the mutex is released, because
        // they lock m_mutex themselves.
        ended.swap(m_ended);
    }
    for (std::thread& t : ended)
        t.join();
    return result;
}

// offset must be an exact multiple of the stride that names an existing buffer, for example
// 0x1000000 for buffer 1. length may be at most that buffer's length. The memfd is mapped from
// file offset 0. An mmap failure passes its errno back through error.
void* EmuCard::Mmap(void* addr, size_t length, int prot, int flags, off_t offset, int* error) {
    Lock lock(m_mutex);
    const size_t index = size_t(offset) / kOffsetStride;
    if (offset < 0 || size_t(offset) % kOffsetStride != 0 || m_fileio ||
        index >= m_buffers.size() || length == 0 || length > m_buffers[index].memory->length ||
        !(flags & MAP_SHARED) || !(prot & PROT_READ)) {
        *error = EINVAL;
        return MAP_FAILED;
    }
    void* mapping = mmap(addr, length, prot, flags, m_buffers[index].memory->fd, 0);
    if (mapping == MAP_FAILED)
        *error = errno;
    return mapping;
}

} // namespace v4l2emu
