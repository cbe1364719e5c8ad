// The C library entry points this library takes over. Each checks whether the call concerns the
// emulated device (its path, or a descriptor opened on it) and otherwise hands the call unchanged
// to the next definition (dlsym(RTLD_NEXT)), normally the C library's.
//
// Not interposed, on purpose: munmap (buffer mappings are real memfd mappings), write (the eventfd
// refuses a write that is not 8 bytes with EINVAL, as a capture device does), epoll (the eventfd's
// readiness is the device's), and the pre-2.33 __xstat family (Debian 12 programs call stat64).

#include "EmuCard.h"
#include "V4l2Emu.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <unordered_map>

using v4l2emu::EmuCard;
using v4l2emu::EmuHandle;

namespace {

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// The next definition of `name`, looked up once.
#define NEXT(name)                                                                                 \
    ([] {                                                                                          \
        static const auto fn = Next<decltype(&::name)>(#name);                                     \
        return fn;                                                                                 \
    }())

// Set in the child of a fork (pthread_atfork, registered with the registry).
bool g_forkedChild = false;

// Descriptors open on the device, and the card behind them. Created on first use and never
// destroyed: calls can arrive from any thread until the process is gone.
class Registry {
public:
    static Registry& Get() {
        static Registry* registry = new Registry;
        return *registry;
    }

    bool IsDevicePath(const char* path) { return path && Config().path == path; }
    bool IsUeventPath(const char* path) const { return path && m_ueventPath == path; }
    // Whether the card is unplugged now: its path and sysfs entry are absent. With
    // V4L2EMU_PATH_FILE, also while no real file is at the path.
    bool Unplugged() {
        if (m_unplugged.load(std::memory_order_acquire))
            return true;
        const v4l2emu::EmuConfig& config = Config();
        return config.pathFile && NEXT(access)(config.path.c_str(), F_OK) != 0;
    }
    void SetUnplugged(bool unplugged) {
        m_unplugged.store(unplugged, std::memory_order_release);
        if (unplugged)
            Card().Unplug();
    }
    const std::string& Uevent() const { return m_uevent; }

    std::shared_ptr<EmuHandle> Find(int fd) {
        if (fd < 0 || m_count.load(std::memory_order_acquire) == 0)
            return nullptr;
        std::lock_guard lock(m_mutex);
        auto it = m_fds.find(fd);
        return it == m_fds.end() ? nullptr : it->second;
    }
    EmuCard& Card() {
        std::lock_guard lock(m_mutex);
        if (!m_card) {
            m_card = new EmuCard(Config());
            if (Config().pathFile)
                WatchPathFile(m_card);
        }
        return *m_card;
    }

    void Add(int fd, std::shared_ptr<EmuHandle> handle) {
        std::lock_guard lock(m_mutex);
        if (m_fds.emplace(fd, std::move(handle)).second)
            m_count.fetch_add(1, std::memory_order_release);
    }
    // Forgets `fd`; when it was the handle's last descriptor the card lets the handle go.
    void Remove(int fd) {
        std::shared_ptr<EmuHandle> handle;
        bool last = true;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_fds.find(fd);
            if (it == m_fds.end())
                return;
            handle = std::move(it->second);
            m_fds.erase(it);
            m_count.fetch_sub(1, std::memory_order_release);
            for (const auto& entry : m_fds)
                if (entry.second == handle)
                    last = false;
        }
        if (last)
            Card().Detach(handle.get());
    }

private:
    // V4L2EMU_PATH_FILE: a thread for the rest of the process that unplugs `card` whenever the
    // file at its path is removed (or renamed away). Its return needs no thread: Unplugged()
    // looks at the file.
    void WatchPathFile(EmuCard* card) {
        const std::string path = Config().path;
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_DELETE | IN_MOVED_FROM) < 0) {
            std::fprintf(stderr, "v4l2emu: cannot watch %s: %s\n", folder.c_str(),
                         std::strerror(errno));
            if (fd >= 0)
                NEXT(close)(fd);
            return;
        }
        std::thread([fd, name, card] {
            alignas(inotify_event) char buffer[4096];
            for (;;) {
                const ssize_t got = NEXT(read)(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    if (got < 0 && errno == EINTR)
                        continue;
                    return;
                }
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && name == event->name)
                        card->Unplug(true);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        }).detach();
    }

    Registry() {
        pthread_atfork(nullptr, nullptr, [] { g_forkedChild = true; });
        m_ueventPath = "/sys/dev/char/" + std::to_string(v4l2emu::kMajor) + ":" +
                       std::to_string(v4l2emu::kMinor) + "/uevent";
        m_uevent = "MAJOR=" + std::to_string(v4l2emu::kMajor) +
                   "\nMINOR=" + std::to_string(v4l2emu::kMinor) + "\nDEVNAME=video" +
                   std::to_string(v4l2emu::kMinor) + "\n";
    }

    // The configuration, read from the environment once the C library has set it up. A
    // sanitizer's start-up runs before the C library's own and reaches these calls while
    // `environ` is still null; what it sees then is the defaults, and the next call reads again.
    const v4l2emu::EmuConfig& Config() {
        if (!m_configRead.load(std::memory_order_acquire)) {
            std::lock_guard lock(m_configMutex);
            if (!m_configRead.load(std::memory_order_relaxed)) {
                m_config = v4l2emu::EmuConfig::FromEnvironment();
                if (environ != nullptr)
                    m_configRead.store(true, std::memory_order_release);
            }
        }
        return m_config;
    }

    std::atomic<bool> m_configRead{false};
    std::atomic<bool> m_unplugged{false};
    std::mutex m_configMutex;
    v4l2emu::EmuConfig m_config; // written only until m_configRead is set
    std::string m_ueventPath, m_uevent;
    std::atomic<int> m_count{0}; // entries in m_fds, read without the mutex on the fast path
    std::mutex m_mutex;
    // The following fields are protected by m_mutex.
    std::unordered_map<int, std::shared_ptr<EmuHandle>> m_fds;
    EmuCard* m_card = nullptr;
};

int Fail(int error) {
    errno = error;
    return -1;
}

int OpenDevice(int flags) {
    if (Registry::Get().Unplugged())
        return Fail(ENOENT);
    int efdFlags = 0;
    if (flags & O_CLOEXEC)
        efdFlags |= EFD_CLOEXEC;
    if (flags & O_NONBLOCK)
        efdFlags |= EFD_NONBLOCK;
    const int fd = eventfd(0, efdFlags);
    if (fd < 0)
        return -1;
    Registry& registry = Registry::Get();
    auto handle = std::make_shared<EmuHandle>(fd);
    registry.Add(fd, handle);
    registry.Card().Attach(handle.get());
    return fd;
}

bool WantsMode(int flags) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// A descriptor's handle that the unplugging of the card has left dead.
bool Gone(const std::shared_ptr<EmuHandle>& handle) {
    return handle->gone.load(std::memory_order_acquire);
}

void FillStat(struct stat* st) {
    static const timespec born = [] {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }();
    std::memset(st, 0, sizeof(*st));
    st->st_dev = makedev(0, 5);
    st->st_ino = 0x76346c32; // any stable number
    st->st_mode = S_IFCHR | 0660;
    st->st_nlink = 1;
    st->st_gid = 44; // the video group
    st->st_rdev = makedev(v4l2emu::kMajor, v4l2emu::kMinor);
    st->st_blksize = 4096;
    st->st_atim = st->st_mtim = st->st_ctim = born;
}

// The path names the unplugged card (a descriptor of it still answers fstat).
bool MissingAt(const char* path) {
    Registry& registry = Registry::Get();
    return registry.IsDevicePath(path) && registry.Unplugged();
}

bool IsDeviceAt(int dirfd, const char* path, int flags) {
    Registry& registry = Registry::Get();
    if (registry.IsDevicePath(path))
        return true;
    return path && !*path && (flags & AT_EMPTY_PATH) && registry.Find(dirfd);
}

// A descriptor reading the device's sysfs uevent text. A memfd rather than fmemopen: C++ streams
// read a FILE's descriptor directly.
int UeventFd() {
    const std::string& text = Registry::Get().Uevent();
    const int fd = memfd_create("v4l2emu-uevent", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) {
        NEXT(close)(fd);
        return -1;
    }
    return fd;
}

void AfterDup(int oldfd, int newfd) {
    if (newfd < 0)
        return;
    Registry& registry = Registry::Get();
    if (auto handle = registry.Find(oldfd))
        registry.Add(newfd, std::move(handle));
}

// Whether a poll set holds a descriptor whose readiness the eventfd cannot show by itself: a
// pending event asked for with POLLPRI, or an unplugged card.
bool NeedsOwnReadiness(pollfd* fds, nfds_t nfds) {
    Registry& registry = Registry::Get();
    for (nfds_t i = 0; i < nfds; ++i)
        if (auto handle = registry.Find(fds[i].fd))
            if (Gone(handle) ||
                ((fds[i].events & POLLPRI) && registry.Card().HasEvent(handle.get())))
                return true;
    return false;
}

// Adds POLLPRI for pending events, and reports an unplugged card's descriptors as the kernel
// does a vanished device's, POLLERR | POLLHUP; `ready` counts the entries with revents.
int AddOwnReadiness(pollfd* fds, nfds_t nfds, int ready) {
    Registry& registry = Registry::Get();
    for (nfds_t i = 0; i < nfds; ++i) {
        auto handle = registry.Find(fds[i].fd);
        if (!handle)
            continue;
        const bool had = fds[i].revents != 0;
        if (Gone(handle))
            fds[i].revents = POLLERR | POLLHUP;
        else if ((fds[i].events & POLLPRI) && registry.Card().HasEvent(handle.get()))
            fds[i].revents |= POLLPRI;
        if (!had && fds[i].revents)
            ++ready;
    }
    return ready;
}

} // namespace

extern "C" {

// ---- the test's controls ----

void v4l2emu_unplug() {
    Registry::Get().SetUnplugged(true);
}

void v4l2emu_replug() {
    Registry::Get().SetUnplugged(false);
}

// ---- open ----

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (WantsMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (WantsMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(open64)(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (WantsMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(openat)(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (WantsMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(openat64)(dirfd, path, flags, mode);
}

int __open_2(const char* path, int flags) {
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(__open_2)(path, flags);
}

int __open64_2(const char* path, int flags) {
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(__open64_2)(path, flags);
}

int __openat_2(int dirfd, const char* path, int flags) {
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(__openat_2)(dirfd, path, flags);
}

int __openat64_2(int dirfd, const char* path, int flags) {
    if (Registry::Get().IsDevicePath(path))
        return OpenDevice(flags);
    return NEXT(__openat64_2)(dirfd, path, flags);
}

FILE* fopen(const char* path, const char* mode) {
    Registry& registry = Registry::Get();
    if (registry.IsUeventPath(path) && registry.Unplugged()) {
        errno = ENOENT;
        return nullptr;
    }
    if (registry.IsUeventPath(path)) {
        const int fd = UeventFd();
        return fd < 0 ? nullptr : fdopen(fd, "r");
    }
    return NEXT(fopen)(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    Registry& registry = Registry::Get();
    if (registry.IsUeventPath(path) && registry.Unplugged()) {
        errno = ENOENT;
        return nullptr;
    }
    if (registry.IsUeventPath(path)) {
        const int fd = UeventFd();
        return fd < 0 ? nullptr : fdopen(fd, "r");
    }
    return NEXT(fopen64)(path, mode);
}

// ---- descriptors ----

int close(int fd) {
    // A child forked from a threaded program (libdbus starting its helper, say) closes what it
    // inherited before exec; the card's locks may be held by threads the child does not have.
    if (!g_forkedChild)
        Registry::Get().Remove(fd);
    return NEXT(close)(fd);
}

int dup(int fd) {
    const int copy = NEXT(dup)(fd);
    AfterDup(fd, copy);
    return copy;
}

int dup2(int fd, int target) {
    if (fd != target)
        Registry::Get().Remove(target);
    const int copy = NEXT(dup2)(fd, target);
    if (fd != target)
        AfterDup(fd, copy);
    return copy;
}

int dup3(int fd, int target, int flags) {
    if (fd != target)
        Registry::Get().Remove(target);
    const int copy = NEXT(dup3)(fd, target, flags);
    AfterDup(fd, copy);
    return copy;
}

int fcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*); // an int or a pointer: both travel in one register
    va_end(ap);
    const int result = NEXT(fcntl)(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC)
        AfterDup(fd, result);
    return result;
}

int fcntl64(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const int result = NEXT(fcntl64)(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC)
        AfterDup(fd, result);
    return result;
}

// ---- the device's calls ----

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    auto handle = Registry::Get().Find(fd);
    if (!handle)
        return NEXT(ioctl)(fd, request, arg);
    if (Gone(handle))
        return Fail(ENODEV);
    const bool nonblocking = NEXT(fcntl)(fd, F_GETFL) & O_NONBLOCK;
    const int error =
        EmuCard::Supports(request)
            ? (arg ? Registry::Get().Card().Ioctl(handle.get(), nonblocking, request, arg) : EFAULT)
            : ENOTTY;
    return error ? Fail(error) : 0;
}

ssize_t read(int fd, void* buf, size_t count) {
    auto handle = Registry::Get().Find(fd);
    if (!handle)
        return NEXT(read)(fd, buf, count);
    if (Gone(handle))
        return Fail(ENODEV);
    if (!buf && count)
        return Fail(EFAULT);
    const bool nonblocking = NEXT(fcntl)(fd, F_GETFL) & O_NONBLOCK;
    const ssize_t n = Registry::Get().Card().Read(handle.get(), nonblocking, buf, count);
    return n < 0 ? Fail(int(-n)) : n;
}

ssize_t __read_chk(int fd, void* buf, size_t count, size_t buflen) {
    if (!Registry::Get().Find(fd))
        return NEXT(__read_chk)(fd, buf, count, buflen);
    return read(fd, buf, count);
}

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    auto handle = Registry::Get().Find(fd);
    if (!handle)
        return NEXT(mmap)(addr, length, prot, flags, fd, offset);
    if (Gone(handle)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    int error = 0;
    void* mapping = Registry::Get().Card().Mmap(addr, length, prot, flags, offset, &error);
    if (mapping == MAP_FAILED)
        errno = error;
    return mapping;
}

void* mmap64(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    return mmap(addr, length, prot, flags, fd, offset);
}

// ---- readiness for events (POLLPRI); POLLIN is the eventfd's own ----

// A poll that includes the card's descriptors returns at once when they have readiness of their
// own to report; otherwise it waits as asked, and if the card is unplugged meanwhile (the eventfd
// wakes it) it reports POLLERR | POLLHUP, as a wait on a vanished device ends.
int poll(struct pollfd* fds, nfds_t nfds, int timeout) {
    const int ready = NEXT(poll)(fds, nfds, NeedsOwnReadiness(fds, nfds) ? 0 : timeout);
    return ready < 0 ? ready : AddOwnReadiness(fds, nfds, ready);
}

int ppoll(struct pollfd* fds, nfds_t nfds, const struct timespec* timeout, const sigset_t* mask) {
    const timespec now = {0, 0};
    const int ready = NEXT(ppoll)(fds, nfds, NeedsOwnReadiness(fds, nfds) ? &now : timeout, mask);
    return ready < 0 ? ready : AddOwnReadiness(fds, nfds, ready);
}

int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
           struct timeval* timeout) {
    Registry& registry = Registry::Get();
    fd_set events;
    FD_ZERO(&events);
    bool pending = false;
    for (int fd = 0; exceptfds && fd < nfds && fd < FD_SETSIZE; ++fd) {
        if (!FD_ISSET(fd, exceptfds))
            continue;
        if (auto handle = registry.Find(fd)) {
            if (registry.Card().HasEvent(handle.get())) {
                FD_SET(fd, &events);
                pending = true;
            }
        }
    }
    if (!pending)
        return NEXT(select)(nfds, readfds, writefds, exceptfds, timeout);
    timeval now = {0, 0};
    int ready = NEXT(select)(nfds, readfds, writefds, exceptfds, &now);
    if (ready < 0)
        return ready;
    for (int fd = 0; fd < nfds && fd < FD_SETSIZE; ++fd) {
        if (FD_ISSET(fd, &events) && !FD_ISSET(fd, exceptfds)) {
            FD_SET(fd, exceptfds);
            ++ready;
        }
    }
    return ready;
}

// ---- stat: the path is a character device ----

int stat(const char* path, struct stat* st) {
    if (!Registry::Get().IsDevicePath(path))
        return NEXT(stat)(path, st);
    if (Registry::Get().Unplugged())
        return Fail(ENOENT);
    FillStat(st);
    return 0;
}

int stat64(const char* path, struct stat64* st) {
    if (!Registry::Get().IsDevicePath(path))
        return NEXT(stat64)(path, st);
    if (Registry::Get().Unplugged())
        return Fail(ENOENT);
    FillStat(reinterpret_cast<struct stat*>(st));
    return 0;
}

int lstat(const char* path, struct stat* st) {
    if (!Registry::Get().IsDevicePath(path))
        return NEXT(lstat)(path, st);
    if (Registry::Get().Unplugged())
        return Fail(ENOENT);
    FillStat(st);
    return 0;
}

int lstat64(const char* path, struct stat64* st) {
    if (!Registry::Get().IsDevicePath(path))
        return NEXT(lstat64)(path, st);
    if (Registry::Get().Unplugged())
        return Fail(ENOENT);
    FillStat(reinterpret_cast<struct stat*>(st));
    return 0;
}

int fstat(int fd, struct stat* st) {
    if (!Registry::Get().Find(fd))
        return NEXT(fstat)(fd, st);
    FillStat(st);
    return 0;
}

int fstat64(int fd, struct stat64* st) {
    if (!Registry::Get().Find(fd))
        return NEXT(fstat64)(fd, st);
    FillStat(reinterpret_cast<struct stat*>(st));
    return 0;
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    if (!IsDeviceAt(dirfd, path, flags))
        return NEXT(fstatat)(dirfd, path, st, flags);
    if (MissingAt(path))
        return Fail(ENOENT);
    FillStat(st);
    return 0;
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
    if (!IsDeviceAt(dirfd, path, flags))
        return NEXT(fstatat64)(dirfd, path, st, flags);
    if (MissingAt(path))
        return Fail(ENOENT);
    FillStat(reinterpret_cast<struct stat*>(st));
    return 0;
}

int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* stx) {
    if (!IsDeviceAt(dirfd, path, flags))
        return NEXT(statx)(dirfd, path, flags, mask, stx);
    if (MissingAt(path))
        return Fail(ENOENT);
    struct stat st;
    FillStat(&st);
    std::memset(stx, 0, sizeof(*stx));
    stx->stx_mask = STATX_BASIC_STATS;
    stx->stx_blksize = uint32_t(st.st_blksize);
    stx->stx_nlink = 1;
    stx->stx_gid = st.st_gid;
    stx->stx_mode = uint16_t(st.st_mode);
    stx->stx_ino = st.st_ino;
    stx->stx_rdev_major = v4l2emu::kMajor;
    stx->stx_rdev_minor = v4l2emu::kMinor;
    stx->stx_dev_minor = 5;
    stx->stx_atime = stx->stx_mtime =
        stx->stx_ctime = {st.st_mtim.tv_sec, uint32_t(st.st_mtim.tv_nsec), 0};
    return 0;
}

} // extern "C"
