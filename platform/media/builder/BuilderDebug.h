#pragma once

// The capture graph builder library's debug category (platform/media/graph/MediaDebug.h).

#include "platform/media/graph/MediaDebug.h"

inline GstDebugCategory* BuilderDebug() {
    static GstDebugCategory* const category = MediaDebugCategory(
        "vondra-builder", "the capture graph builder: rendered streams and their connections");
    return category;
}
