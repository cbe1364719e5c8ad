#pragma once

// Picture carriers of the Korean (and US) plans in Hz, for code that works without a region:
// broadcast channels 2..69, cable channels 1..125 (standard cable plan); 0 for a number the plan
// does not have. Everything with a tuner takes its region's plans (CardTuner::PlanOf).

#include "platform/base/Win32Types.h"
#include "platform/media/tv/TvRegions.h"

// The channel numbers of each band.
constexpr LONG kAntennaMin = 2, kAntennaMax = 69;
constexpr LONG kCableMin = 1, kCableMax = 125;

inline LONG BroadcastPictureHz(LONG channel) {
    return PictureHzOf(RegionByCode("KR").antenna, static_cast<int>(channel));
}

inline LONG CablePictureHz(LONG channel) {
    return PictureHzOf(RegionByCode("KR").cable, static_cast<int>(channel));
}
