#pragma once

// The NTSC-M channel plans: picture carrier frequency of a channel number, in Hz.
// Broadcast channels 2..69, cable channels 1..125 (standard cable plan). 0 for a number the
// plan does not have. The sound carrier is 4.5 MHz above the picture carrier.

#include "platform/base/Win32Types.h"

constexpr LONG kSoundCarrierOffsetHz = 4500000;

// The channel numbers of each band.
constexpr LONG kAntennaMin = 2, kAntennaMax = 69;
constexpr LONG kCableMin = 1, kCableMax = 125;

constexpr LONG BroadcastPictureHz(LONG channel) {
    if (channel >= 2 && channel <= 4)
        return 55250000 + (channel - 2) * 6000000;
    if (channel >= 5 && channel <= 6)
        return 77250000 + (channel - 5) * 6000000;
    if (channel >= 7 && channel <= 13)
        return 175250000 + (channel - 7) * 6000000;
    if (channel >= 14 && channel <= 69)
        return 471250000 + (channel - 14) * 6000000;
    return 0;
}

constexpr LONG CablePictureHz(LONG channel) {
    if (channel == 1)
        return 73250000;
    if (channel >= 2 && channel <= 13)
        return BroadcastPictureHz(channel);
    if (channel >= 14 && channel <= 22)
        return 121250000 + (channel - 14) * 6000000;
    if (channel >= 23 && channel <= 94)
        return 217250000 + (channel - 23) * 6000000;
    if (channel >= 95 && channel <= 99)
        return 91250000 + (channel - 95) * 6000000;
    if (channel >= 100 && channel <= 125)
        return 649250000 + (channel - 100) * 6000000;
    return 0;
}
