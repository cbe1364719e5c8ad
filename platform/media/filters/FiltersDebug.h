/*
 * Gives the built-in filters one shared GStreamer debug category, registered on the first call and
 * reused on every later one.
 */
#pragma once

// The built-in filters' debug category (platform/media/graph/MediaDebug.h).

#include "platform/media/graph/MediaDebug.h"

inline GstDebugCategory* FiltersDebug() {
    static GstDebugCategory* const category = MediaDebugCategory(
        "vondra-filters", "the built-in filters: renderer, AVI multiplexer, file writer");
    return category;
}
