/*
 * Sleep-and-poll waits measured on the steady clock, with 10 ms between looks.
 */
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <thread>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        // At the deadline the predicate is asked once more, so a condition that came true during
        // the last sleep still counts as met.
        if (std::chrono::steady_clock::now() >= end)
            return predicate();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ProcessUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return predicate();
        },
        timeout);
}

} // namespace testsupport
