/*
 * Reports the monotonic clock as milliseconds, truncated to 32 bits.
 */
#include "platform/base/TimeGetTime.h"

#include <ctime>

DWORD timeGetTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ull +
                    static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
    // The cast keeps only the low 32 bits of the 64-bit count.
    return static_cast<DWORD>(ms);
}
