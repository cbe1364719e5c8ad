#pragma once

// The V4L2 driver library's debug category (platform/media/graph/MediaDebug.h).

#include "platform/media/graph/MediaDebug.h"

inline GstDebugCategory* V4l2Debug() {
    static GstDebugCategory* const category =
        MediaDebugCategory("vondra-v4l2", "the V4L2 card driver: device calls and their errors");
    return category;
}
