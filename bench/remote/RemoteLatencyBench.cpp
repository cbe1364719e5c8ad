// Latency of the receiver's whole path: a byte written to the pseudo-terminal that Sigwake
// reads as COM1, to the key press received by a focused X client. Sigwake runs as built,
// under a private Xvfb; the X server's own round-trip time is measured in the same run as the
// floor any key event pays.

#include "tests/platform/serial/PtyPair.h"
#include "tests/remote/KeyRecorder.h"
#include "tests/remote/RemoteTestSupport.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKeys = 1000;
constexpr int kWarmUp = 20;

std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

struct Figures {
    double median = 0, p99 = 0;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    return {at(0.5), at(0.99)};
}

} // namespace

int main() {
    testsupport::XvfbServer xvfb;
    testsupport::TempConfig config;
    testsupport::PtyPair com1;
    if (!xvfb.Started() || !com1.Ok() || !remotetest::PointPortAt("COM1", com1.SlavePath())) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    remotetest::KeyRecorder recorder;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::Subprocess sigwake({OwnFolder() + "/Sigwake"});
    const bool ready = testsupport::WaitUntil(
        [&] {
            termios t{};
            return tcgetattr(com1.Master(), &t) == 0 && (t.c_iflag & IXOFF) != 0;
        },
        20s);
    if (!recorder.Ok() || !ready) {
        std::fprintf(stderr, "Sigwake did not open its port\n");
        return 1;
    }

    // Keypad digits (NumLock is off, so each is pressed with the lock set and put back), a
    // cursor key and a keypad operator.
    const unsigned char bytes[] = {0x16, 0x75, 0x79, 0x45, 0x72, 0x7C};
    std::vector<double> keyMicros, roundTripMicros;
    for (int i = 0; i < kWarmUp + kKeys; ++i) {
        const unsigned char byte = bytes[i % std::size(bytes)];
        const auto start = Clock::now();
        com1.Write({byte});
        const auto press = recorder.Collect(1, 10s);
        const auto end = Clock::now();
        const auto release = recorder.Collect(1, 10s);
        if (press.size() != 1 || !press[0].press || release.size() != 1 || release[0].press) {
            std::fprintf(stderr, "key %d did not arrive as a press and a release\n", i);
            return 1;
        }
        if (i >= kWarmUp)
            keyMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    for (int i = 0; i < kWarmUp + kKeys; ++i) {
        const auto start = Clock::now();
        recorder.RoundTrip();
        const auto end = Clock::now();
        if (i >= kWarmUp)
            roundTripMicros.push_back(
                std::chrono::duration<double, std::micro>(end - start).count());
    }
    const Figures keys = Summarise(keyMicros), trip = Summarise(roundTripMicros);
    std::printf("byte to key press (%d keys): median %.0f us, p99 %.0f us\n", kKeys, keys.median,
                keys.p99);
    std::printf("X server round trip (%d):    median %.0f us, p99 %.0f us\n", kKeys, trip.median,
                trip.p99);
    return 0;
}
