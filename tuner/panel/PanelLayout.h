#pragma once

// The panel's fixed geometry in one place: window and face size, the 28 button rectangles,
// the cover, the display area and where each glyph sits in the glyph sheet (bitmap 132) and on
// the display. Rectangles are left, top, right, bottom in client pixels, right and bottom
// exclusive. The skin artwork (tuner/resources/art/DrawPanelSkin.cpp) is drawn from these too.

#include "platform/base/Win32Types.h"

namespace panel {

inline constexpr int kWindowWidth = 550;
inline constexpr int kWindowHeight = 150;
inline constexpr int kFaceWidth = 520; // the visible part: a rounded rectangle
inline constexpr int kFaceHeight = 150;
inline constexpr int kCornerEllipse = 7;

inline constexpr int kButtonCount = 28;
inline constexpr RECT kButtonRects[kButtonCount] = {
    {9, 115, 52, 140},    // 0 exit
    {485, 2, 504, 20},    // 1 minimise
    {475, 59, 510, 78},   // 2 volume up
    {430, 59, 475, 78},   // 3 volume down
    {475, 30, 510, 48},   // 4 channel up
    {430, 30, 475, 48},   // 5 channel down
    {475, 88, 510, 108},  // 6 register channel
    {430, 88, 475, 108},  // 7 unregister channel
    {436, 119, 475, 141}, // 8 mute
    {475, 119, 510, 141}, // 9 input select
    {2, 2, 118, 25},      // 10 logo: About box
    {87, 117, 104, 145},  // 11 digit 1
    {104, 117, 120, 145}, // 12 digit 2
    {120, 117, 136, 145}, // 13 digit 3
    {136, 117, 153, 145}, // 14 digit 4
    {153, 117, 170, 145}, // 15 digit 5
    {170, 117, 187, 145}, // 16 digit 6
    {187, 117, 205, 145}, // 17 digit 7
    {205, 117, 223, 145}, // 18 digit 8
    {223, 117, 240, 145}, // 19 digit 9
    {240, 117, 261, 145}, // 20 digit 0
    {262, 122, 288, 145}, // 21 select picture adjustment
    {289, 125, 308, 145}, // 22 adjustment value down
    {309, 125, 329, 145}, // 23 adjustment value up
    {375, 122, 402, 145}, // 24 settings
    {404, 122, 426, 145}, // 25 close the cover
    {56, 114, 81, 138},   // 26 always on top
    {345, 121, 372, 145}, // 27 capture
};
// Tooltip of button i: string kFirstTooltipString + i.
inline constexpr int kFirstTooltipString = 109;

// Buttons by what they do.
enum Button {
    kExit = 0,
    kMinimise = 1,
    kVolumeUp = 2,
    kVolumeDown = 3,
    kChannelUp = 4,
    kChannelDown = 5,
    kRegister = 6,
    kUnregister = 7,
    kMute = 8,
    kInputSelect = 9,
    kLogo = 10,
    kDigit1 = 11,
    kDigit0 = 20,
    kSelectAdjustment = 21,
    kAdjustmentDown = 22,
    kAdjustmentUp = 23,
    kSettings = 24,
    kCloseCover = 25,
    kAlwaysOnTop = 26,
    kCapture = 27,
};

// The cover (bitmap 133, 350 x 40) over the digits and the less used buttons; child id 3.
inline constexpr RECT kCoverRect = {84, 110, 434, 150};
inline constexpr int kCoverId = 3;

// Every display update invalidates exactly this rectangle.
inline constexpr RECT kDisplayRect = {260, 24, 422, 94};

// Skin bitmaps.
inline constexpr int kFaceUpBitmap = 130;
inline constexpr int kFaceDownBitmap = 131;
inline constexpr int kGlyphBitmap = 132;
inline constexpr int kCoverBitmap = 133;
inline constexpr int kGlyphSheetWidth = 189;
inline constexpr int kGlyphSheetHeight = 173;

// Glyph sheet: large digits 0..9 and glyph 10 (all segments unlit) at x = 17 * glyph, y = 0.
inline constexpr int kDigitPitch = 17;
inline constexpr int kDigitWidth = 16;
inline constexpr int kDigitHeight = 28;
inline constexpr int kUnlitDigit = 10;
// Lit input labels for inputs 0..3 (and an unused fifth) at x = 0, y = 43 + 12 * input.
inline constexpr int kInputLabelY = 43;
inline constexpr int kLabelPitch = 12;
inline constexpr int kInputLabelWidth = 50;
inline constexpr int kLabelHeight = 11;
// Volume bar: ten 6-pixel steps.
inline constexpr int kVolumeBarY = 105;
inline constexpr int kVolumeStepWidth = 6;
inline constexpr int kVolumeBarHeight = 7;
// Marks, each 23 x 11 (the speaker 24 x 11).
inline constexpr int kSpeakerMarkY = 113;
inline constexpr int kSpeakerMarkWidth = 24;
inline constexpr int kTunerMarkY = 125;
inline constexpr int kTunerMarkUnlitX = 24;
inline constexpr int kCaptureMarkY = 137;
inline constexpr int kOnTopMarkY = 149;
inline constexpr int kMarkWidth = 23;
// Adjustment names 0..3 at x = 24 * adjustment.
inline constexpr int kAdjustmentNameY = 161;
inline constexpr int kAdjustmentNamePitch = 24;

// Where things go on the display.
inline constexpr POINT kInputLabelAt = {269, 30}; // + 12 * input in y
inline constexpr POINT kTunerMarkAt = {320, 30};
inline constexpr POINT kVolumeBarAt = {353, 84};
inline constexpr POINT kSpeakerMarkAt = {320, 79};
inline constexpr POINT kOnTopMarkAt = {368, 30};
inline constexpr POINT kCaptureMarkAt = {344, 30};
inline constexpr POINT kAdjustmentNameAt = {392, 30};
inline constexpr int kChannelDigitX[3] = {345, 365, 385}; // hundreds, tens, units
inline constexpr int kChannelDigitY = 51;

} // namespace panel
