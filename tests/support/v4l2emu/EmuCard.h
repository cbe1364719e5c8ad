#pragma once

// The emulated card: its tuner, inputs, standard, controls, format, event queues and its one
// buffer queue, and the thread that fills queued buffers at the frame rate.
//
// Threads: any thread of the process may call any method; one mutex (m_mutex) guards all state
// below it. A blocking VIDIOC_DQBUF, VIDIOC_DQEVENT or read() waits on a condition variable, so
// other calls (STREAMOFF from another thread, S_CTRL) go on meanwhile. Painting happens on the
// frame thread outside the mutex, into a buffer that no caller may touch while it is queued.

#include "EmuConfig.h"
#include "EmuControls.h"
#include "EmuShared.h"
#include "FramePainter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <linux/videodev2.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace v4l2emu {

// One open file of the device, shared by every descriptor dup()ed from it.
struct EmuHandle {
    explicit EmuHandle(int fd) : eventFd(fd), process(getpid()) {}
    const int eventFd;   // the descriptor the open returned; its readiness mirrors DQBUF's
    const pid_t process; // the process that opened it (a forked child inherits it)
    // Set once when the card is unplugged, never cleared: the handle's descriptors are dead.
    std::atomic<bool> gone{false};
    // Guarded by the card's mutex:
    bool signalled = false;
    uint32_t priority = V4L2_PRIORITY_DEFAULT;
    std::vector<v4l2_event_subscription> subscriptions;
    std::deque<v4l2_event> events;
    uint32_t eventSequence = 0;
};

// Memory of one buffer: a memfd that user mappings share, and the card's own mapping of it.
struct BufferMemory {
    BufferMemory(int fd, uint8_t* data, size_t length) : fd(fd), data(data), length(length) {}
    ~BufferMemory();
    const int fd;
    uint8_t* const data;
    const size_t length;
};

class EmuCard {
public:
    explicit EmuCard(EmuConfig config);
    ~EmuCard();

    const EmuConfig& Config() const { return m_config; }
    // Whether `request` is an ioctl the card answers (others get ENOTTY before any argument
    // check, a NULL argument to these gets EFAULT).
    static bool Supports(unsigned long request);

    void Attach(EmuHandle* handle);
    // The last descriptor of `handle` is closing: gives up its queue and priority.
    void Detach(EmuHandle* handle);

    // Each returns 0 or a positive errno; `nonblocking` is the descriptor's O_NONBLOCK.
    int Ioctl(EmuHandle* handle, bool nonblocking, unsigned long request, void* arg);
    // Bytes read (>= 0) or -errno.
    ssize_t Read(EmuHandle* handle, bool nonblocking, void* buf, size_t count);
    // A mapping of the buffer whose m.offset is `offset`, or MAP_FAILED with *error set.
    void* Mmap(void* addr, size_t length, int prot, int flags, off_t offset, int* error);
    // Whether `handle` has an event to dequeue (POLLPRI readiness).
    bool HasEvent(EmuHandle* handle);
    // The card vanishes: every open handle is gone for good (its calls fail with ENODEV and its
    // descriptor polls ready, so a blocked or polling client wakes), streaming stops and the
    // buffers are freed. Handles attached later work on the card as before; with `fresh`, on a
    // card just plugged in (see V4L2EMU_PATH_FILE in V4l2Emu.h).
    void Unplug(bool fresh = false);

    // fork(): the card's lock is taken before and given back after in both processes; the
    // child, which has none of the parent's threads, forgets the frame threads without joining.
    void PrepareFork() { m_mutex.lock(); }
    void ParentAfterFork() { m_mutex.unlock(); }
    void ChildAfterFork();
    // While set, the card lists a frame size other than the one it reports (VIDIOC_G_FMT
    // says 640x480, VIDIOC_ENUM_FRAMESIZES offers only 320x240): a client that asks for the
    // reported size finds no format the card offers, as with a driver whose lists are wrong.
    void RefuseSize(bool refused) { m_sizeRefused.store(refused); }

private:
    std::atomic<bool> m_sizeRefused{false};

    enum class BufState { Dequeued, Queued, Active, Done };
    struct Buffer {
        std::shared_ptr<BufferMemory> memory;
        BufState state = BufState::Dequeued;
        uint32_t bytesused = 0;
        uint32_t sequence = 0;
        timeval timestamp = {};
    };
    using Lock = std::unique_lock<std::mutex>;

    int DeviceIoctl(EmuHandle* h, unsigned long request, void* arg);
    int ControlIoctl(EmuHandle* h, unsigned long request, void* arg);
    int ExtControls(EmuHandle* h, unsigned long request, v4l2_ext_controls* c);
    int EventIoctl(EmuHandle* h, bool nonblocking, unsigned long request, void* arg, Lock& lock);
    int QueueIoctl(EmuHandle* h, bool nonblocking, unsigned long request, void* arg, Lock& lock);
    int ReqBufs(EmuHandle* h, v4l2_requestbuffers* r);
    int CreateBufs(EmuHandle* h, v4l2_create_buffers* c);
    int DqBuf(EmuHandle* h, bool nonblocking, v4l2_buffer* b, Lock& lock);

    bool CheckPriority(const EmuHandle* h) const;
    bool QueueBusy(const EmuHandle* h) const { return m_owner && m_owner != h; }
    bool Allocate(unsigned count, size_t length);
    void FreeBuffers();
    void FillBuffer(uint32_t index, v4l2_buffer* b) const;
    void StartStreaming();
    void StopStreaming();
    void FrameLoop(uint64_t generation);
    FrameSpec CurrentFrame(uint64_t tick) const;
    // The size of a picture of the card's format at the current standard's geometry.
    uint32_t CurrentSizeImage() const;
    void UpdateReadiness();
    void SendControlEvent(const EmuHandle* from, uint32_t id, uint32_t changes);
    void QueueEvent(EmuHandle* h, const v4l2_event& ev);
    void FillControlEvent(uint32_t id, uint32_t changes, v4l2_event* ev) const;

    // Whether the card has the feature `request` belongs to (tuner, audio inputs, frame-rate
    // control); a request it lacks answers ENOTTY.
    bool Offers(unsigned long request) const;
    // Tuner units (62.5 kHz, or 62.5 Hz for a V4L2_TUNER_CAP_LOW tuner) and kHz.
    void SetFresh(SharedState& state) const;
    uint32_t UnitsOfKHz(uint32_t khz) const;
    int64_t KHzOfUnits(uint32_t units) const;
    uint32_t RangeLow() const;
    uint32_t RangeHigh() const;

    // Tuner and picture state.
    int StationAt(uint32_t frequency) const; // index into stations, or -1
    bool Locked() const;
    uint32_t Signal() const;
    uint32_t InputStatus(uint32_t input) const;
    // VIDIOC_QUERYSTD on the current input: the camera feed's source standard as far as the
    // family tells it, the tuner's standard on a station, V4L2_STD_UNKNOWN without a signal.
    v4l2_std_id DetectedStandard() const;

    const EmuConfig m_config;
    // The painter belongs to the frame thread (only one runs at a time).
    FramePainter m_painter;

    SharedState* const m_shared; // input, audio, frequency, standard, controls (EmuShared.h)

    mutable std::mutex m_mutex;
    // The following fields are protected by m_mutex.
    std::condition_variable m_changed; // a buffer or event is done, or streaming stopped
    std::condition_variable m_wakeThread;
    std::set<EmuHandle*> m_handles;
    EmuControls m_controls;       // values in m_shared
    EmuHandle* m_owner = nullptr; // the handle that owns the buffer queue
    bool m_fileio = false;        // the queue is read()'s, not the app's
    bool m_streaming = false;
    std::vector<Buffer> m_buffers;
    std::deque<uint32_t> m_queued, m_done;
    uint32_t m_inFlight = 0; // buffers Queued or Active
    uint32_t m_sequence = 0;
    int m_readIndex = -1; // read(): the buffer being consumed, and how far
    size_t m_readOffset = 0;
    uint64_t m_generation = 0;        // bumped at each stop so a running frame thread quits
    std::thread m_thread;             // the frame thread of the current streaming run
    std::vector<std::thread> m_ended; // stopped frame threads, joined once the mutex is free
};

} // namespace v4l2emu
