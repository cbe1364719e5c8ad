#pragma once

// How the picture adjustment values 0..255 of the panel, the settings page and the registry
// map onto a device property's own range [min, max], and back. The mapping is linear with
// 0 at min and 255 at max; the device value lands on the device's stepping grid counted from
// min. Reading is the exact inverse, so a value saved and restored comes back unchanged on
// every range of 256 steps or more, and smaller ranges read back monotonically.
//
// Rounding is half away from zero. All products are taken in 64 bits, so ranges as wide as
// the whole 32-bit span cannot overflow.

#include <cstdint>

namespace procamp {

// A device range the formulas can use: max not below min.
constexpr bool RangeUsable(long min, long max) {
    return max >= min;
}

namespace detail {
// num / den rounded half away from zero, for num >= 0 and den > 0.
constexpr std::int64_t RoundedQuotient(std::int64_t num, std::int64_t den) {
    return (2 * num + den) / (2 * den);
}
} // namespace detail

// Device value for adjustment `value` (its low 8 bits) on [min, max] with stepping delta
// `step` (0 or less counts as 1). The ends map exactly onto min and max; values between
// them go to the nearest step from min, never past max.
constexpr long DeviceValue(int value, long min, long max, long step) {
    const int v = value & 0xFF;
    if (max <= min || v == 0)
        return min;
    if (v == 255)
        return max;
    const std::int64_t range = std::int64_t(max) - min;
    const std::int64_t delta = step > 0 ? step : 1;
    const std::int64_t steps = detail::RoundedQuotient(v * range, 255 * delta);
    const std::int64_t offset = steps * delta < range ? steps * delta : range;
    return static_cast<long>(min + offset);
}

// Adjustment value 0..255 for a device value on [min, max]; values outside the range read as
// its nearer end, and a range of a single value reads as 0.
constexpr int AdjustmentValue(long deviceValue, long min, long max) {
    if (max <= min || deviceValue <= min)
        return 0;
    if (deviceValue >= max)
        return 255;
    const std::int64_t range = std::int64_t(max) - min;
    return static_cast<int>(
        detail::RoundedQuotient((std::int64_t(deviceValue) - min) * 255, range));
}

} // namespace procamp
