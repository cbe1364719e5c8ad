#pragma once

// How the picture adjustment values 0..255 of the panel, the settings page and the registry
// map onto a device property's own range [min, max], and back. The device value is not
// offset by min, and reading adds one to the 8-bit result; both are kept as the stored
// registry values and the panel depend on them (a 256-step device creeps up by one per
// save and restore, and 255 reads back as 0).
//
// Products are taken in 64 bits so that wide ranges cannot overflow; every result that fits
// 32 bits equals the 32-bit arithmetic with truncating division.

#include <cstdint>

namespace procamp {

// A device range the formulas can use: max not below min.
constexpr bool RangeUsable(long min, long max) {
    return max >= min;
}

// Device value for adjustment `value` (its low 8 bits). Saturation spans max - min, the
// others max - min + 1.
constexpr long DeviceValue(int value, long min, long max, bool saturation) {
    const std::int64_t range = std::int64_t(max) - min + (saturation ? 0 : 1);
    return static_cast<long>(range * (value & 0xFF) / 256);
}

// Adjustment value 0..255 for a device value; the same formula for every property.
constexpr int AdjustmentValue(long deviceValue, long min, long max) {
    const std::int64_t range = std::int64_t(max) - min + 1;
    const std::int64_t scaled = std::int64_t(deviceValue) * 256 / range;
    return static_cast<int>(static_cast<std::uint64_t>(scaled + 1) & 0xFF);
}

} // namespace procamp
