/*
 * Builds the card's control table from the chip family's ranges and keeps each control's value in
 * an array of atomics supplied by the caller, where slot i belongs to table entry i. Lookups walk
 * the table by id. Set clamps the value and rounds it to the step before storing it. Picture turns
 * the four picture controls' current values into a ProcAmp for the frame painter. The table is
 * built in ascending id order, which Next's enumeration depends on.
 */
#include "EmuControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace v4l2emu {

namespace {

struct Range {
    int32_t minimum, maximum, step, defaultValue;
};

struct FamilyRanges {
    Range brightness, contrast, saturation, hue;
};

// Ranges and defaults as the three families' drivers report them.
constexpr FamilyRanges kBttv = {
    {0, 65280, 256, 32768}, {0, 65280, 256, 27648}, {0, 65280, 256, 32768}, {0, 65280, 256, 32768}};
constexpr FamilyRanges kSaa7134 = {
    {0, 255, 1, 128}, {0, 127, 1, 68}, {0, 127, 1, 64}, {-128, 127, 1, 0}};
constexpr FamilyRanges kCx88 = {
    {0, 255, 1, 128}, {0, 255, 1, 63}, {0, 255, 1, 127}, {0, 255, 1, 128}};

// Saa7134 breaks out to the shared return, so every path returns a table.
const FamilyRanges& RangesOf(Family family) {
    switch (family) {
    case Family::Bttv:
        return kBttv;
    case Family::Cx88:
        return kCx88;
    case Family::Saa7134:
        break;
    }
    return kSaa7134;
}

ControlDef Slider(uint32_t id, const char* name, Range r) {
    return {id,        name,   V4L2_CTRL_TYPE_INTEGER, r.minimum,
            r.maximum, r.step, r.defaultValue,         V4L2_CTRL_FLAG_SLIDER};
}

// Where `value` sits relative to the default, as a fraction of the whole range.
double Offset(const ControlDef& def, int32_t value) {
    // Divides by the number of distinct positions, not by max - min. Saa7134 hue runs -128..127 in
    // steps of 1, which spans 256 positions, so a value of 64 gives 0.25, and Picture turns that
    // into a quarter turn.
    return double(value - def.defaultValue) / double(def.maximum - def.minimum + def.step);
}

} // namespace

EmuControls::EmuControls(Family family, std::atomic<int32_t>* values) : m_values(values) {
    const FamilyRanges& r = RangesOf(family);
    m_defs = {
        {V4L2_CID_USER_CLASS, "User Controls", V4L2_CTRL_TYPE_CTRL_CLASS, 0, 0, 0, 0,
         V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY},
        Slider(V4L2_CID_BRIGHTNESS, "Brightness", r.brightness),
        Slider(V4L2_CID_CONTRAST, "Contrast", r.contrast),
        Slider(V4L2_CID_SATURATION, "Saturation", r.saturation),
        Slider(V4L2_CID_HUE, "Hue", r.hue),
        {V4L2_CID_AUDIO_MUTE, "Mute", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 0, 0},
    };
}

void EmuControls::Reset() {
    // Also writes the class control's slot, whose default is 0.
    for (size_t i = 0; i < m_defs.size(); ++i)
        m_values[i] = m_defs[i].defaultValue;
}

const ControlDef* EmuControls::Find(uint32_t id) const {
    for (const ControlDef& def : m_defs)
        if (def.id == id)
            return &def;
    return nullptr;
}

// Depends on m_defs being sorted by id. An id of 0 yields the class control first.
const ControlDef* EmuControls::Next(uint32_t id) const {
    for (const ControlDef& def : m_defs)
        if (def.id > id)
            return &def;
    return nullptr;
}

int32_t EmuControls::Value(uint32_t id) const {
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].id == id)
            return m_values[i];
    return 0;
}

int32_t EmuControls::Clamp(const ControlDef& def, int64_t value) const {
    value = std::clamp<int64_t>(value, def.minimum, def.maximum);
    if (def.step > 1) {
        // Rounds half up to the nearest step, counted from the minimum. For bttv (0..65280, step
        // 256), a value of 300 becomes (300 + 128) / 256 = 1 step, so 256 is stored. The min keeps
        // a round-up from passing the maximum.
        const int64_t steps = (value - def.minimum + def.step / 2) / def.step;
        value = std::min<int64_t>(def.minimum + steps * def.step, def.maximum);
    }
    return static_cast<int32_t>(value);
}

int32_t EmuControls::Set(uint32_t id, int32_t value) {
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].id == id)
            return m_values[i] = Clamp(m_defs[i], value);
    return 0;
}

ProcAmp EmuControls::Picture() const {
    ProcAmp amp;
    // The constructor puts all four picture controls in every family's table, so Find returns
    // non-null here.
    const ControlDef& b = *Find(V4L2_CID_BRIGHTNESS);
    const ControlDef& c = *Find(V4L2_CID_CONTRAST);
    const ControlDef& s = *Find(V4L2_CID_SATURATION);
    const ControlDef& h = *Find(V4L2_CID_HUE);
    // Brightness becomes 8-bit levels. Saa7134's 255 is (255 - 128) / 256 of the range, about 127
    // levels above the default.
    amp.brightness = static_cast<int>(std::lround(Offset(b, Value(b.id)) * 256.0));
    // Gain is relative to the default, so the default value gives 1.0. The max keeps a 0 default
    // from dividing by zero.
    amp.contrast = double(Value(c.id)) / double(std::max(c.defaultValue, 1));
    amp.saturation = double(Value(s.id)) / double(std::max(s.defaultValue, 1));
    amp.hue = Offset(h, Value(h.id)) * 2.0 * std::numbers::pi;
    return amp;
}

} // namespace v4l2emu
