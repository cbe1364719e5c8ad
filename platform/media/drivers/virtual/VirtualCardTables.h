#pragma once

// Fixed data of the virtual TV card: its stations, crossbar pins and picture adjustments.

#include "platform/media/api/DeviceInterfaces.h"

struct VirtualStation {
    LONG channel;
    const char* pattern; // videotestsrc pattern of its picture
    int toneHz;          // its sound
};

// Channels that carry a station on each band, as Korea's plans number them; every other channel
// gives snow and silence. Other regions place them on their own plans (VirtualCard.h).
inline constexpr VirtualStation kAntennaStations[] = {
    {4, "smpte", 440},   {6, "ball", 523},    {9, "circular", 587},    {11, "pinwheel", 659},
    {13, "colors", 698}, {24, "spokes", 784}, {46, "zone-plate", 880},
};
inline constexpr VirtualStation kCableStations[] = {
    {3, "checkers-8", 330},         {8, "gradient", 392}, {12, "smpte75", 494},  {25, "bar", 554},
    {38, "chroma-zone-plate", 622}, {77, "gamut", 740},   {99, "smpte100", 831},
};

struct VirtualCrossbarPin {
    LONG type;    // PhysicalConnectorType
    LONG related; // index of the companion pin on the same side, -1 for none
    const char16_t* name;
};

// Input order as the card's driver reports it: S-video, tuner, composite, then the sound.
inline constexpr VirtualCrossbarPin kCrossbarInputs[] = {
    {PhysConn_Video_SVideo, 4, u"S-Video In"},      {PhysConn_Video_Tuner, 3, u"Video Tuner In"},
    {PhysConn_Video_Composite, 4, u"Composite In"}, {PhysConn_Audio_Tuner, 1, u"Audio Tuner In"},
    {PhysConn_Audio_Line, 2, u"Audio Line In"},
};
inline constexpr VirtualCrossbarPin kCrossbarOutputs[] = {
    {PhysConn_Video_VideoDecoder, 1, u"Video Decoder Out"},
    {PhysConn_Audio_AudioDecoder, 0, u"Audio Decoder Out"},
};
inline constexpr LONG kCrossbarInputCount = 5;
inline constexpr LONG kCrossbarOutputCount = 2;
inline constexpr LONG kTunerVideoInput = 1;
inline constexpr LONG kTunerAudioInput = 3;

// Picture adjustments: device range, and how a device value maps onto videobalance.
struct VirtualProcAmp {
    LONG property;
    LONG min, max, step, def;
    const char* balanceProperty;
    double neutral; // device value that leaves the picture unchanged
    double scale;   // device units per videobalance unit
    double low, high;
};
inline constexpr VirtualProcAmp kProcAmps[] = {
    {VideoProcAmp_Brightness, 0, 10000, 1, 5000, "brightness", 5000, 5000, -1.0, 1.0},
    {VideoProcAmp_Contrast, 0, 10000, 1, 5000, "contrast", 0, 5000, 0.0, 2.0},
    {VideoProcAmp_Hue, -180, 180, 1, 0, "hue", 0, 180, -1.0, 1.0},
    {VideoProcAmp_Saturation, 0, 10000, 1, 5000, "saturation", 0, 5000, 0.0, 2.0},
};

// The picture of a 525-line region (Korea's, the default) and of a 625-line one.
inline constexpr LONG kDefaultWidth = 640;
inline constexpr LONG kDefaultHeight = 480;
inline constexpr REFERENCE_TIME kDefaultFrameTime = 333667; // 29.97 frames per second
inline constexpr LONG kWidth625 = 720;
inline constexpr LONG kHeight625 = 576;
inline constexpr REFERENCE_TIME kFrameTime625 = 400000; // 25 frames per second
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
inline constexpr int kLineToneHz = 1000;
