/*
 * Paints one test frame into the caller's buffer, always first as YUYV: colour bars over a black
 * band with a station's frequency in digits and a moving box, or snow, or plain black. The
 * picture-control adjustment is applied once per colour and cached by Prepare, not applied to
 * every pixel. Decode then strips chroma or rolls the rows for a mismatched standard. Finally
 * Paint converts the YUYV picture to UYVY or 24-bit RGB when asked, working through a scratch
 * buffer. Paint sets the frame size, which every helper reads from m_width and m_height.
 */
#include "FramePainter.h"

#include "V4l2Emu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace v4l2emu {

namespace {

// Every rectangle edge and picture width must fall on a pixel pair, because painting writes whole
// YUYV words of two pixels.
static_assert(kWidth % 2 == 0 && k625Width % 2 == 0 && kBoxStep % 2 == 0 && kDigitLeft % 2 == 0 &&
                  kDigitScale % 2 == 0,
              "YUYV pairs must not be split");

// 3x5 digit glyphs, one row a byte, bit 2 the leftmost column.
constexpr uint8_t kGlyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Rounds to the nearest integer and saturates to 0..255.
uint8_t Clip(double v) {
    return static_cast<uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
}

Yuv Adjust(Yuv c, const ProcAmp& amp) {
    // Luma is scaled about black level 16, then shifted by brightness. Chroma is rotated about
    // neutral 128 by the hue angle and scaled by saturation. At the default ProcAmp every colour
    // comes back unchanged.
    const double u = c.u - 128.0, v = c.v - 128.0;
    const double cs = std::cos(amp.hue), sn = std::sin(amp.hue);
    return {Clip((c.y - 16.0) * amp.contrast + 16.0 + amp.brightness),
            Clip((u * cs - v * sn) * amp.saturation + 128.0),
            Clip((u * sn + v * cs) * amp.saturation + 128.0)};
}

// Two pixels of one colour in YUYV byte order (Y0 U Y1 V), as a little-endian word.
uint32_t Pair(Yuv c) {
    return uint32_t(c.y) | uint32_t(c.u) << 8 | uint32_t(c.y) << 16 | uint32_t(c.v) << 24;
}

} // namespace

FramePainter::FramePainter() = default;

void FramePainter::Prepare(const ProcAmp& amp, unsigned width) {
    // Recomputes only when the controls or the width change, so frames painted at a steady setting
    // reuse the cached row.
    if (m_prepared && amp == m_amp && width == m_preparedWidth)
        return;
    m_amp = amp;
    m_prepared = true;
    m_preparedWidth = width;
    m_barsRow.assign(width / 2, 0);
    const unsigned barWidth = width / 7;
    for (unsigned x = 0; x < width; x += 2) {
        // Each bar is width / 7 pixels wide, and bar 6 takes the leftover pixels. At 640 wide the
        // bars are 91 pixels, and pixel 638, where x / 91 is 7, stays in bar 6.
        const unsigned bar = std::min(x / barWidth, 6u);
        m_barsRow[x / 2] = Pair(Adjust(kBars[bar], amp));
    }
    m_bandPair = Pair(Adjust(kBlack, amp));
    m_inkPair = Pair(Adjust(kWhite, amp));
}

void FramePainter::FillRect(uint8_t* dst, unsigned x, unsigned y, unsigned w, unsigned h,
                            uint32_t pair) const {
    // Rows stop at the picture's bottom and the right edge is cut at its width, so a digit or box
    // reaching the edge is trimmed.
    for (unsigned row = y; row < y + h && row < m_height; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(dst + row * m_width * 2);
        std::fill(line + x / 2, line + std::min(x + w, m_width) / 2, pair);
    }
}

void FramePainter::PaintDigits(uint8_t* dst, unsigned khz) {
    const std::string text = std::to_string(khz);
    unsigned left = kDigitLeft;
    for (char ch : text) {
        // The text comes from to_string of an unsigned value, so every character is a digit.
        const uint8_t* glyph = kGlyphs[ch - '0'];
        for (unsigned gy = 0; gy < 5; ++gy)
            for (unsigned gx = 0; gx < 3; ++gx)
                if (glyph[gy] & (4u >> gx))
                    FillRect(dst, left + gx * kDigitScale, kDigitTop + gy * kDigitScale,
                             kDigitScale, kDigitScale, m_inkPair);
        // Each glyph advances by three cells of width plus one cell of space.
        left += 4 * kDigitScale;
    }
}

void FramePainter::PaintBars(uint8_t* dst, const FrameSpec& spec) {
    // The bars and band colours follow the current controls and width.
    Prepare(spec.amp, m_width);
    for (unsigned row = 0; row < kBarsHeight; ++row)
        std::memcpy(dst + row * m_width * 2, m_barsRow.data(), m_width * 2);
    FillRect(dst, 0, kBarsHeight, m_width, m_height - kBarsHeight, m_bandPair);
    if (spec.picture == Picture::Station)
        PaintDigits(dst, spec.stationKHz);
    // The two fields are half a frame apart in time: the bottom field (odd rows) is the older
    // one, as NTSC delivers V4L2_FIELD_INTERLACED, and the top field's box has moved on by half
    // a step. Woven together, the box's vertical edges comb.
    for (unsigned row = kBoxTop; row < kBoxTop + kBoxSize; ++row) {
        // Odd rows take field 0, the older box position, and even rows take field 1.
        const unsigned field = row % 2 == 1 ? 0 : 1;
        const unsigned boxLeft = BoxLeft(spec.sequence, field, m_width);
        FillRect(dst, boxLeft, row, kBoxSize, 1, m_inkPair);
    }
}

void FramePainter::PaintSnow(uint8_t* dst) {
    // xorshift64: two random lumas per word, chroma held at neutral.
    auto* words = reinterpret_cast<uint32_t*>(dst);
    uint64_t s = m_noise;
    // Each word holds two pixels, so the picture is m_width * m_height / 2 words. Each xorshift
    // step fills two words, one from its low half and one from its high half.
    for (unsigned i = 0; i < m_width * m_height / 2; i += 2) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The mask keeps the two luma bytes, and the constant sets both chroma bytes to 128.
        words[i] = (uint32_t(s) & 0x00ff00ffu) | 0x80008000u;
        words[i + 1] = (uint32_t(s >> 32) & 0x00ff00ffu) | 0x80008000u;
    }
    // The generator state is kept across frames, so successive snow frames differ.
    m_noise = s;
}

uint32_t BytesPerLine(uint32_t pixelFormat, unsigned width) {
    // RGB formats take three bytes per pixel and the others two, so a 640-pixel line is 1920 or
    // 1280 bytes.
    return pixelFormat == V4L2_PIX_FMT_BGR24 || pixelFormat == V4L2_PIX_FMT_RGB24 ? width * 3
                                                                                  : width * 2;
}

uint32_t SizeImage(uint32_t pixelFormat, unsigned width, unsigned height) {
    return BytesPerLine(pixelFormat, width) * height;
}

void FramePainter::Paint(uint8_t* dst, const FrameSpec& spec, uint32_t pixelFormat) {
    m_width = spec.width;
    m_height = spec.height;
    // This is the YUYV size, which the UYVY conversion also fills byte for byte.
    const unsigned sizeImage = m_width * m_height * 2;
    if (pixelFormat == V4L2_PIX_FMT_YUYV) {
        PaintYuyv(dst, spec);
        Decode(dst, spec);
        return;
    }
    m_scratch.resize(sizeImage);
    PaintYuyv(m_scratch.data(), spec);
    Decode(m_scratch.data(), spec);
    const uint8_t* src = m_scratch.data();
    if (pixelFormat == V4L2_PIX_FMT_UYVY) {
        // UYVY is YUYV with each byte pair swapped: Y0 U Y1 V becomes U Y0 V Y1.
        for (unsigned i = 0; i < sizeImage; i += 2) {
            dst[i] = src[i + 1];
            dst[i + 1] = src[i];
        }
        return;
    }
    // ITU-R BT.601, studio range to full-range RGB.
    const bool bgr = pixelFormat == V4L2_PIX_FMT_BGR24;
    const auto clip = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (unsigned p = 0; p < m_width * m_height; ++p) {
        // Two neighbouring pixels share the U and V of their YUYV word.
        const uint8_t* pair = src + (p / 2) * 4;
        // The conversion is fixed point with 8 fraction bits. White, Y' 235 with neutral chroma,
        // gives (298 * 219 + 128) >> 8 = 255, and Y' 16 gives 0.
        const int y = 298 * (int(src[p * 2]) - 16);
        const int u = int(pair[1]) - 128, v = int(pair[3]) - 128;
        const uint8_t r = clip((y + 409 * v + 128) >> 8);
        const uint8_t g = clip((y - 100 * u - 208 * v + 128) >> 8);
        const uint8_t b = clip((y + 516 * u + 128) >> 8);
        dst[p * 3] = bgr ? b : r;
        dst[p * 3 + 1] = g;
        dst[p * 3 + 2] = bgr ? r : b;
    }
}

void FramePainter::PaintYuyv(uint8_t* dst, const FrameSpec& spec) {
    switch (spec.picture) {
    case Picture::Station:
    case Picture::Camera:
        PaintBars(dst, spec);
        return;
    case Picture::Snow:
        PaintSnow(dst);
        return;
    case Picture::Black:
        // Black is painted unadjusted, so the picture controls do not change it; snow is likewise
        // left unadjusted.
        FillRect(dst, 0, 0, m_width, m_height, Pair(kBlack));
        return;
    }
}

// What a decoder set to the wrong standard makes of the picture: its chroma at neutral, and
// when the lines are wrong, the rows moved up by the roll of this frame.
void FramePainter::Decode(uint8_t* dst, const FrameSpec& spec) {
    const size_t line = size_t(m_width) * 2;
    // Every odd byte of YUYV is a U or V byte, so this sets all chroma to neutral.
    if (!spec.colour)
        for (size_t i = 1; i < line * m_height; i += 2)
            dst[i] = 128;
    if (!spec.rolling)
        return;
    // The product is widened to 64 bits so that sequence times kRollStep cannot overflow before
    // the modulo.
    const unsigned shift = unsigned(uint64_t(spec.sequence) * kRollStep % m_height);
    if (shift == 0)
        return;
    // Rotates the rows up by shift. With a shift of 30, row 30 becomes the top row and the first
    // 30 rows wrap to the bottom.
    m_rows.assign(dst, dst + line * shift);
    std::memmove(dst, dst + line * shift, line * (m_height - shift));
    std::memcpy(dst + line * (m_height - shift), m_rows.data(), line * shift);
}

} // namespace v4l2emu
