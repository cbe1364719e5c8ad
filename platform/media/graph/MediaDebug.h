#pragma once

// Diagnostics of the media libraries that run GStreamer code. Each of them traces its steps
// under a GStreamer debug category of its own ("vondra-graph", "vondra-filters",
// "vondra-builder", "vondra-drivers", "vondra-virtual", "vondra-v4l2"; GST_DEBUG=vondra-*:6
// shows them all) and reports a failure with MediaWarning, naming the device or file, the
// call and the system's or GStreamer's words.
//
// Thread: any.

#include <gst/gst.h>

#include <string>

// The category `name`, registered with GStreamer on the first call for that name.
GstDebugCategory* MediaDebugCategory(const char* name, const char* description);

// Traces `text` at warning level under `category` and writes it to standard error as
// "vondra: <category>: <text>", unless GStreamer's own log already shows that category's
// warnings (GST_DEBUG=2 or more), so a warning is never written twice.
void MediaWarning(GstDebugCategory* category, const std::string& text);

// "<what>: <strerror(error)>", as the log and a box's details give a system error.
std::string ErrnoText(const std::string& what, int error);

// The filter graph library's category.
inline GstDebugCategory* GraphDebug() {
    static GstDebugCategory* const category =
        MediaDebugCategory("vondra-graph", "the filter graph: pins, states, the bus's errors");
    return category;
}
