#pragma once

// The virtual TV card library's debug category (platform/media/graph/MediaDebug.h).

#include "platform/media/graph/MediaDebug.h"

inline GstDebugCategory* VirtualDebug() {
    static GstDebugCategory* const category =
        MediaDebugCategory("vondra-virtual", "the virtual TV card");
    return category;
}
