#pragma once

// Draws the card's pictures, 640x480 or 720x576 (YUYV, or converted to the card's format). Owned
// and called by the card's frame thread only. The bars row and the band colours are computed once
// per picture-control setting and size; a frame then costs a row copy per line plus the digits
// and the box. A picture decoded in the wrong standard loses its colour, and rolls when the line
// count is wrong too.

#include "EmuControls.h"

#include <cstdint>
#include <linux/videodev2.h>
#include <vector>

namespace v4l2emu {

enum class Picture { Station, Camera, Snow, Black };

struct FrameSpec {
    Picture picture = Picture::Black;
    unsigned stationKHz = 0; // drawn as digits for Picture::Station
    uint32_t sequence = 0;   // places the moving box
    ProcAmp amp;
    unsigned width = 640, height = 480;
    bool colour = true;   // false: chroma held at neutral
    bool rolling = false; // the rows move up kRollStep a frame, wrapping round
};

// A line and a picture of the card's format, at the 525-line size unless told.
uint32_t BytesPerLine(uint32_t pixelFormat, unsigned width = 640);
uint32_t SizeImage(uint32_t pixelFormat, unsigned width = 640, unsigned height = 480);

class FramePainter {
public:
    FramePainter();
    // Fills SizeImage(pixelFormat, spec.width, spec.height) bytes at `dst`: YUYV as painted, or
    // converted to UYVY, BGR24 or RGB24.
    void Paint(uint8_t* dst, const FrameSpec& spec, uint32_t pixelFormat);

private:
    void PaintYuyv(uint8_t* dst, const FrameSpec& spec);
    void Prepare(const ProcAmp& amp, unsigned width);
    void PaintBars(uint8_t* dst, const FrameSpec& spec);
    void PaintDigits(uint8_t* dst, unsigned khz);
    void PaintSnow(uint8_t* dst);
    void FillRect(uint8_t* dst, unsigned x, unsigned y, unsigned w, unsigned h,
                  uint32_t pair) const;
    void Decode(uint8_t* dst, const FrameSpec& spec);

    unsigned m_width = 640, m_height = 480; // of the picture being painted
    ProcAmp m_amp;
    bool m_prepared = false;
    unsigned m_preparedWidth = 0;
    std::vector<uint32_t> m_barsRow; // one line of bars as YUYV pairs
    uint32_t m_bandPair = 0;         // the band's black, as a YUYV pair
    uint32_t m_inkPair = 0;          // the digits' and the box's white
    uint64_t m_noise = 0x9e3779b97f4a7c15ULL;
    std::vector<uint8_t> m_scratch; // the YUYV picture a conversion reads
    std::vector<uint8_t> m_rows;    // the rows a rolling picture moves
};

} // namespace v4l2emu
