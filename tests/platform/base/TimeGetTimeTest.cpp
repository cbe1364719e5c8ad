/*
 * Checks that timeGetTime counts forward in milliseconds: a 30 ms sleep must read as at least 30
 * and under 5000.
 */
#include "platform/base/TimeGetTime.h"

#include <gtest/gtest.h>

#include <thread>

TEST(TimeGetTime, CountsMillisecondsForward) {
    const DWORD start = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD elapsed = timeGetTime() - start; // unsigned: correct across the wrap
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);
}
