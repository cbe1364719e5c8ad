// v4l2emu-probe DEVICE KHZ LOCK_MS FRAME_FILE
// A plain V4L2 client for the emulator's tests: tunes the tuner to KHZ, reports the signal right
// after tuning and once the lock delay (LOCK_MS) has passed, then streams through mmap buffers and
// writes the second frame it dequeues to FRAME_FILE. Prints "key value" lines; exits non-zero
// with a message on stderr when a call fails.
//
// v4l2emu-probe --forks DEVICE COUNT
// Streams on DEVICE while a second thread keeps reading a control, and forks COUNT children one
// after another meanwhile; each child closes the inherited descriptor, opens and closes the
// device once more and exits. A child not gone within 10 s counts as hung (and is killed).
// Prints "forks COUNT hung N".

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {

int g_fd = -1;

void Check(int result, const char* what) {
    if (result < 0) {
        std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
        std::exit(1);
    }
}

unsigned Signal() {
    v4l2_tuner tuner = {};
    Check(ioctl(g_fd, VIDIOC_G_TUNER, &tuner), "VIDIOC_G_TUNER");
    return tuner.signal;
}

void StartStreaming(std::vector<void*>* maps) {
    v4l2_requestbuffers req = {};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Check(ioctl(g_fd, VIDIOC_REQBUFS, &req), "VIDIOC_REQBUFS");
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf = {};
        buf.index = i;
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        Check(ioctl(g_fd, VIDIOC_QUERYBUF, &buf), "VIDIOC_QUERYBUF");
        maps->push_back(
            mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, g_fd, buf.m.offset));
        Check(ioctl(g_fd, VIDIOC_QBUF, &buf), "VIDIOC_QBUF");
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Check(ioctl(g_fd, VIDIOC_STREAMON, &type), "VIDIOC_STREAMON");
}

int Forks(const char* device, int count) {
    g_fd = open(device, O_RDWR);
    Check(g_fd, "open");
    std::vector<void*> maps;
    StartStreaming(&maps);
    std::atomic<bool> stop{false};
    // Frames go round, and a control is read without pause: the card's locks are taken all
    // the time on both threads.
    std::thread frames([&] {
        while (!stop) {
            v4l2_buffer buf = {};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            if (ioctl(g_fd, VIDIOC_DQBUF, &buf) == 0)
                ioctl(g_fd, VIDIOC_QBUF, &buf);
        }
    });
    std::thread controls([&] {
        while (!stop) {
            v4l2_control control = {V4L2_CID_BRIGHTNESS, 0};
            ioctl(g_fd, VIDIOC_G_CTRL, &control);
        }
    });
    int hung = 0;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(g_fd);
            const int again = open(device, O_RDWR);
            if (again >= 0)
                close(again);
            _exit(0);
        }
        Check(child, "fork");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            usleep(1000);
        if (done == 0) {
            ++hung;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    stop = true;
    frames.join();
    controls.join();
    std::printf("forks %d hung %d\n", count, hung);
    close(g_fd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--forks") == 0)
        return Forks(argv[2], std::atoi(argv[3]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DEVICE KHZ LOCK_MS FRAME_FILE\n", argv[0]);
        return 2;
    }
    const unsigned khz = unsigned(std::strtoul(argv[2], nullptr, 10));
    const auto lock = std::chrono::milliseconds(std::strtoul(argv[3], nullptr, 10));
    g_fd = open(argv[1], O_RDWR);
    Check(g_fd, "open");

    int input = 0;
    Check(ioctl(g_fd, VIDIOC_S_INPUT, &input), "VIDIOC_S_INPUT");
    v4l2_frequency freq = {};
    freq.type = V4L2_TUNER_ANALOG_TV;
    freq.frequency = khz * 2 / 125; // 62.5 kHz units
    Check(ioctl(g_fd, VIDIOC_S_FREQUENCY, &freq), "VIDIOC_S_FREQUENCY");
    const auto tuned = std::chrono::steady_clock::now();
    std::printf("signal-at-tune %u\n", Signal());

    // The lock delay is the behaviour under test: wait for the signal, or until the delay has
    // certainly passed (then a station would have shown it).
    unsigned signal = 0;
    while ((signal = Signal()) == 0 &&
           std::chrono::steady_clock::now() - tuned < lock * 2 + std::chrono::seconds(1))
        usleep(5000);
    std::printf("signal-after-lock %u\n", signal);

    v4l2_requestbuffers req = {};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Check(ioctl(g_fd, VIDIOC_REQBUFS, &req), "VIDIOC_REQBUFS");
    std::vector<void*> maps(req.count);
    std::vector<size_t> lengths(req.count);
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf = {};
        buf.index = i;
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        Check(ioctl(g_fd, VIDIOC_QUERYBUF, &buf), "VIDIOC_QUERYBUF");
        maps[i] = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, g_fd, buf.m.offset);
        if (maps[i] == MAP_FAILED)
            Check(-1, "mmap");
        lengths[i] = buf.length;
        Check(ioctl(g_fd, VIDIOC_QBUF, &buf), "VIDIOC_QBUF");
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Check(ioctl(g_fd, VIDIOC_STREAMON, &type), "VIDIOC_STREAMON");
    for (int frame = 0; frame < 2; ++frame) {
        pollfd pfd = {g_fd, POLLIN, 0};
        if (poll(&pfd, 1, 20000) != 1) {
            std::fprintf(stderr, "no frame within 20 s\n");
            return 1;
        }
        v4l2_buffer buf = {};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        Check(ioctl(g_fd, VIDIOC_DQBUF, &buf), "VIDIOC_DQBUF");
        std::printf("frame %u sequence %u bytesused %u field %u\n", buf.index, buf.sequence,
                    buf.bytesused, buf.field);
        if (frame == 1) {
            FILE* out = std::fopen(argv[4], "wb");
            if (!out || std::fwrite(maps[buf.index], 1, buf.bytesused, out) != buf.bytesused)
                Check(-1, "writing the frame");
            std::fclose(out);
        }
        Check(ioctl(g_fd, VIDIOC_QBUF, &buf), "VIDIOC_QBUF");
    }
    Check(ioctl(g_fd, VIDIOC_STREAMOFF, &type), "VIDIOC_STREAMOFF");
    for (unsigned i = 0; i < req.count; ++i)
        munmap(maps[i], lengths[i]);
    close(g_fd);
    return 0;
}
