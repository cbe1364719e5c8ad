#pragma once

// The card's controls: the user class, the four picture controls in the chosen family's ranges and
// audio mute. Values are kept here; EmuCard serialises access (it holds its mutex around every
// call).

#include "EmuConfig.h"

#include <atomic>
#include <cstdint>
#include <linux/videodev2.h>
#include <vector>

namespace v4l2emu {

struct ControlDef {
    uint32_t id;
    const char* name;
    uint32_t type; // enum v4l2_ctrl_type
    int32_t minimum, maximum, step, defaultValue;
    uint32_t flags;
};

// The picture adjustment the four picture controls ask for, the identity at their defaults.
struct ProcAmp {
    int brightness = 0;      // added to Y', in 8-bit levels
    double contrast = 1.0;   // gain on Y' - 16
    double saturation = 1.0; // gain on chroma
    double hue = 0.0;        // chroma rotation, radians
    bool operator==(const ProcAmp&) const = default;
};

class EmuControls {
public:
    // The values live in `values` (kMaxSharedControls of them, shared between processes).
    EmuControls(Family family, std::atomic<int32_t>* values);
    // Every control back to its default.
    void Reset();

    // Controls sorted by id; the first is the class control (no value).
    const std::vector<ControlDef>& Defs() const { return m_defs; }
    const ControlDef* Find(uint32_t id) const;
    // The first control with an id greater than `id` (NEXT_CTRL enumeration), or null.
    const ControlDef* Next(uint32_t id) const;

    int32_t Value(uint32_t id) const;
    // Clamps to the range and rounds to the step as the kernel's control framework does; returns
    // the value stored.
    int32_t Set(uint32_t id, int32_t value);
    int32_t Clamp(const ControlDef& def, int64_t value) const;

    ProcAmp Picture() const;

private:
    std::vector<ControlDef> m_defs;
    std::atomic<int32_t>* m_values; // parallel to m_defs
};

} // namespace v4l2emu
