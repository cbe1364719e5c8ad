/*
 * Builds the media types that stream configurations report: I420 video in a VIDEOINFOHEADER and
 * 16-bit PCM in a WAVEFORMATEX, each copied into a format block from CoTaskMemAlloc. It also turns
 * the same size and frame time into GStreamer caps, so both describe one format.
 */
#include "platform/media/graph/VideoFormat.h"

#include <cstring>
#include <numeric>

namespace {

// On success mt owns the block; on failure cbFormat keeps the 0 from the reset done by its caller.
HRESULT SetBlock(AM_MEDIA_TYPE* mt, const void* block, std::size_t size) {
    mt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (!mt->pbFormat)
        return E_OUTOFMEMORY;
    std::memcpy(mt->pbFormat, block, size);
    mt->cbFormat = static_cast<ULONG>(size);
    return S_OK;
}

// The first character goes into the lowest byte, which is how a FOURCC is laid out in
// biCompression.
constexpr DWORD FourCc(char a, char b, char c, char d) {
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

} // namespace

HRESULT MakeVideoType(LONG width, LONG height, REFERENCE_TIME frameTime, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Video;
    mt->subtype = MEDIASUBTYPE_I420;
    mt->formattype = FORMAT_VideoInfo;
    mt->bFixedSizeSamples = TRUE;
    // I420 carries 12 bits per pixel: a full Y plane plus quarter-size U and V planes, so 640x480
    // gives 460800 bytes.
    mt->lSampleSize = static_cast<ULONG>(width * height * 3 / 2);
    VIDEOINFOHEADER vih;
    vih.rcSource = {0, 0, width, height};
    vih.rcTarget = vih.rcSource;
    vih.AvgTimePerFrame = frameTime;
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biBitCount = 12;
    vih.bmiHeader.biCompression = FourCc('I', '4', '2', '0');
    vih.bmiHeader.biSizeImage = mt->lSampleSize;
    // Frame bits times frames per second: 460800 bytes at a frame time of 333333 gives about 110.6
    // million bits per second.
    vih.dwBitRate = static_cast<DWORD>(double(mt->lSampleSize) * 8 * UNITS / double(frameTime));
    return SetBlock(mt, &vih, sizeof vih);
}

HRESULT MakeAudioType(int rate, int channels, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Audio;
    mt->subtype = MEDIASUBTYPE_PCM;
    mt->formattype = FORMAT_WaveFormatEx;
    mt->bFixedSizeSamples = TRUE;
    // One sample frame is 2 bytes per channel, so stereo at 48000 Hz is 4 bytes per frame and
    // 192000 bytes per second.
    mt->lSampleSize = static_cast<ULONG>(channels * 2);
    WAVEFORMATEX wave;
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(channels);
    wave.nSamplesPerSec = static_cast<DWORD>(rate);
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = static_cast<WORD>(channels * 2);
    wave.nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
    return SetBlock(mt, &wave, sizeof wave);
}

void FrameRateOf(REFERENCE_TIME frameTime, int* numerator, int* denominator) {
    // Reduces UNITS over frameTime by their gcd: 400000 gives 25/1, while 333333 shares no factor
    // with 10,000,000 and stays 10000000/333333.
    const REFERENCE_TIME g = std::gcd(REFERENCE_TIME(UNITS), frameTime);
    *numerator = static_cast<int>(UNITS / g);
    *denominator = static_cast<int>(frameTime / g);
}

GstCaps* VideoCaps(LONG width, LONG height, REFERENCE_TIME frameTime) {
    int num = 0, den = 1;
    FrameRateOf(frameTime, &num, &den);
    // The argument list must end in nullptr; the caller owns the returned caps.
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                               width, "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION,
                               num, den, nullptr);
}
