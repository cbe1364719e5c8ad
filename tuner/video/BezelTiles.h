#pragma once

// The geometry of the video window's bezel: where each tile lies in the frame bitmap (134) and
// the picture margins inside the bezel. The artwork may change; these numbers may not.

struct BezelTile {
    int x, y, width, height; // source rectangle in the frame bitmap
};

namespace bezel {

constexpr int kBitmapWidth = 78;
constexpr int kBitmapHeight = 72;

constexpr BezelTile kTopLeft{0, 0, 25, 20};
constexpr BezelTile kTop{26, 0, 25, 20}; // stretched horizontally
constexpr BezelTile kTopRight{52, 0, 25, 20};
constexpr BezelTile kLeft{0, 21, 24, 20};   // stretched vertically
constexpr BezelTile kRight{26, 21, 25, 20}; // stretched vertically; sits in the middle column
constexpr BezelTile kBottomLeft{0, 51, 25, 20};
constexpr BezelTile kBottom{26, 51, 25, 20}; // stretched horizontally
constexpr BezelTile kBottomRight{52, 51, 25, 20};

// Inside of the bezel and fill of the whole client area before the tiles: RGB(135, 161, 110).
constexpr int kFillRed = 135;
constexpr int kFillGreen = 161;
constexpr int kFillBlue = 110;

// Picture margins inside the bezel (the whole client area when maximised).
constexpr int kMarginLeft = 9;
constexpr int kMarginTop = 18;
constexpr int kMarginRight = 9;
constexpr int kMarginBottom = 16;

} // namespace bezel
