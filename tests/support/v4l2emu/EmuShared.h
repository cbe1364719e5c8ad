#pragma once

// The card's state that every process opening the device path sees, as a kernel driver keeps it
// once per device: the input, sound input, frequency and when it was tuned, the standard and the
// control values. It lives in a small file mapped shared: V4L2EMU_STATE, by default one under
// /dev/shm per user and device path. The first process to attach while no earlier user of the file
// is alive sets it up afresh (a test run starts from the card's defaults); the rest take it as it
// is. Fields are lock-free atomics: each process serialises its own writes under its card's mutex,
// and a change is one word, as a register write is.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace v4l2emu {

constexpr unsigned kMaxSharedControls = 16;
constexpr unsigned kMaxSharedUsers = 64;

struct SharedState {
    std::atomic<uint32_t> input;
    std::atomic<uint32_t> audio;
    std::atomic<uint32_t> frequency; // tuner units
    std::atomic<int64_t> tunedAtNs;  // CLOCK_MONOTONIC (steady_clock), system-wide
    std::atomic<uint64_t> standard;  // V4L2_STD_*; its geometry is the capture format's
    // The process whose buffer queue holds buffers (0 for none): the standard and the format
    // stay while any process has buffers, as a driver's stay while its queue is busy.
    std::atomic<pid_t> bufferOwner;
    std::atomic<int32_t> controls[kMaxSharedControls];
    bool ready;                   // filled in by a user still alive or gone
    pid_t users[kMaxSharedUsers]; // processes attached; dead ones are dropped at each attach

    // The state in the file at `path`: shared when the file can be made, else private to this
    // process. When no earlier user is alive, `init` fills it in first, under the file's lock.
    static SharedState* Attach(const std::string& path,
                               const std::function<void(SharedState&)>& init);
};

} // namespace v4l2emu
