/*
 * Maps the per-device state file into shared memory, or falls back to a heap copy when the file
 * cannot be opened, locked, sized or mapped. Attach serialises attachers with flock and keeps a
 * table of live user pids inside the file itself. It reinitialises the state only when no other
 * user is alive or an earlier initialisation never finished.
 */
#include "EmuShared.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace v4l2emu {

static_assert(std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<int64_t>::is_always_lock_free,
              "the shared fields must work across processes");

namespace {

bool Alive(pid_t pid) {
    // EPERM from kill means the process exists but belongs to another user, so it still counts as
    // alive. A pid of 0 is an empty slot.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

SharedState* Private(const std::function<void(SharedState&)>& init) {
    auto* state = new SharedState{};
    init(*state);
    state->ready = true;
    return state;
}

// This library's own file is never the device: it is opened, mapped and closed by the C
// library, past the calls the library interposes (which would take the registry's lock, held
// while the card is made).
template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
void CloseOwn(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    next(fd);
}

} // namespace

SharedState* SharedState::Attach(const std::string& path,
                                 const std::function<void(SharedState&)>& init) {
    const char* name = path.c_str();
    static const auto openNext = Next<int (*)(const char*, int, ...)>("open");
    static const auto mmapNext = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
    const int fd = openNext(name, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Private(init);
    // A new file is extended with zeros, so its ready flag starts false and its user slots start
    // empty.
    if (flock(fd, LOCK_EX) != 0 || ftruncate(fd, sizeof(SharedState)) != 0) {
        CloseOwn(fd);
        return Private(init);
    }
    void* map = mmapNext(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        CloseOwn(fd);
        return Private(init);
    }
    auto* state = static_cast<SharedState*>(map);
    bool others = false;
    unsigned freeSlot = kMaxSharedUsers;
    for (unsigned i = 0; i < kMaxSharedUsers; ++i) {
        // This process's own pid is dropped, so a second attach from the same process does not
        // count it as another user.
        if (state->users[i] == getpid() || !Alive(state->users[i]))
            state->users[i] = 0;
        if (state->users[i] != 0)
            others = true;
        else if (freeSlot == kMaxSharedUsers)
            freeSlot = i;
    }
    // When every slot is held by a live process, this one goes unrecorded but still shares the
    // state.
    if (freeSlot < kMaxSharedUsers)
        state->users[freeSlot] = getpid();
    if (!others || !state->ready) {
        // ready is cleared before init, so a process that dies midway leaves the next attacher to
        // start over.
        state->ready = false;
        init(*state);
        state->ready = true;
    }
    flock(fd, LOCK_UN);
    // The mapping outlives the descriptor, so the file need not stay open.
    CloseOwn(fd);
    return state;
}

} // namespace v4l2emu
