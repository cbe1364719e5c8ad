#pragma once

// Media types of the layer's raw video and audio, as stream configurations report them.

#include "platform/media/core/MediaTypes.h"

#include <gst/gst.h>

// I420 video in a FORMAT_VideoInfo block.
HRESULT MakeVideoType(LONG width, LONG height, REFERENCE_TIME frameTime, AM_MEDIA_TYPE* mt);
// 16-bit PCM in a FORMAT_WaveFormatEx block.
HRESULT MakeAudioType(int rate, int channels, AM_MEDIA_TYPE* mt);
// The frame rate of a frame time as a GStreamer fraction (10,000,000 / frameTime, reduced).
void FrameRateOf(REFERENCE_TIME frameTime, int* numerator, int* denominator);
// Raw I420 caps at that size and frame time.
GstCaps* VideoCaps(LONG width, LONG height, REFERENCE_TIME frameTime);
