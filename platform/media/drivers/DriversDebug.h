#pragma once

// The driver table library's debug category (platform/media/graph/MediaDebug.h).

#include "platform/media/graph/MediaDebug.h"

inline GstDebugCategory* DriversDebug() {
    static GstDebugCategory* const category =
        MediaDebugCategory("vondra-drivers", "the machine's driver table");
    return category;
}
