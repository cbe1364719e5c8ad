#pragma once

// Draws the card's 640x480 pictures (YUYV, or converted to the card's format). Owned and called by
// the card's frame thread only. The bars row and the band colours are computed once per
// picture-control setting; a frame then costs a row copy per line plus the digits and the box.

#include "EmuControls.h"

#include <array>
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
};

// A line and a picture of the card's format.
uint32_t BytesPerLine(uint32_t pixelFormat);
uint32_t SizeImage(uint32_t pixelFormat);

class FramePainter {
public:
    FramePainter();
    // Fills SizeImage(pixelFormat) bytes at `dst`: YUYV as painted, or converted to UYVY,
    // BGR24 or RGB24.
    void Paint(uint8_t* dst, const FrameSpec& spec, uint32_t pixelFormat);

private:
    void PaintYuyv(uint8_t* dst, const FrameSpec& spec);
    void Prepare(const ProcAmp& amp);
    void PaintBars(uint8_t* dst, const FrameSpec& spec);
    void PaintDigits(uint8_t* dst, unsigned khz);
    void PaintSnow(uint8_t* dst);
    static void FillRect(uint8_t* dst, unsigned x, unsigned y, unsigned w, unsigned h,
                         uint32_t pair);

    ProcAmp m_amp;
    bool m_prepared = false;
    std::array<uint32_t, 320> m_barsRow; // one line of bars as YUYV pairs
    uint32_t m_bandPair = 0;             // the band's black, as a YUYV pair
    uint32_t m_inkPair = 0;              // the digits' and the box's white
    uint64_t m_noise = 0x9e3779b97f4a7c15ULL;
    std::vector<uint8_t> m_scratch; // the YUYV picture a conversion reads
};

} // namespace v4l2emu
