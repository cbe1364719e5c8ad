#include "platform/media/graph/MediaDebug.h"

#include <cstdio>
#include <cstring>

GstDebugCategory* MediaDebugCategory(const char* name, const char* description) {
    // GStreamer keeps one category per name; registering it again returns the first.
    return _gst_debug_category_new(name, 0, description);
}

void MediaWarning(GstDebugCategory* category, const std::string& text) {
    GST_CAT_WARNING(category, "%s", text.c_str());
    if (gst_debug_is_active() && gst_debug_category_get_threshold(category) >= GST_LEVEL_WARNING)
        return; // GStreamer's log has it
    std::fprintf(stderr, "vondra: %s: %s\n", gst_debug_category_get_name(category), text.c_str());
}

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}
