/*
 * Picks the X sink for an on-screen renderer. ChooseOverlaySink first asks StoredSinkPreference,
 * which reads the store value and parses its text with ParseSinkPreference. Only when that yields
 * Auto does it run XVideoOffers, which builds a throwaway xvimagesink, brings it to READY and
 * compares its port's caps with the stream's. The preference and the choice are logged to the
 * filters' debug category.
 */
#include "platform/media/filters/OverlaySink.h"

#include "platform/store/Registry.h"
// After the store's header: GLib's TRUE and FALSE give way to the Win32 ones.
#include "platform/media/filters/FiltersDebug.h"

#include <gst/gst.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

// GST_DEBUG in this file logs to the filters' category.
#define GST_CAT_DEFAULT FiltersDebug()

namespace {

// The preference's spelling in the debug log; Auto, and any value the switch does not match, print
// as "auto".
const char* NameOf(SinkPreference p) {
    switch (p) {
    case SinkPreference::XVideo:
        return "xv";
    case SinkPreference::XImage:
        return "x";
    case SinkPreference::Auto:
        break;
    }
    return "auto";
}

} // namespace

SinkPreference ParseSinkPreference(std::string_view text) {
    // Lowercased copy, so "XV", "Xv" and "xv" all match; tolower gets an unsigned char, so bytes
    // above 127 stay defined behaviour.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "xv")
        return SinkPreference::XVideo;
    if (lower == "x")
        return SinkPreference::XImage;
    return SinkPreference::Auto;
}

SinkPreference StoredSinkPreference() {
    // Only looked at, never created: most machines have no such key.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVideoSinkKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return SinkPreference::Auto;
    char text[16] = {};
    DWORD type = 0;
    // One byte short of the buffer, so the zero-filled last byte stays a terminator even when the
    // value fills the rest.
    DWORD size = sizeof(text) - 1;
    const LONG rc = RegQueryValueExA(key, kVideoSinkValue, nullptr, &type,
                                     reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    // Any failed query, or a value that is not a string, leaves the choice to the probe.
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return SinkPreference::Auto;
    // After the query, size counts the bytes read, often including the stored terminator; strnlen
    // cuts at the first zero, so "xv" read as three bytes still parses as "xv".
    return ParseSinkPreference(std::string_view(text, strnlen(text, size)));
}

bool XVideoOffers(const GstCaps* caps) {
    GstElement* probe = gst_element_factory_make("xvimagesink", nullptr);
    if (!probe)
        return false;
    // Takes the floating reference, so the unref at the end frees the element.
    gst_object_ref_sink(probe);
    bool offered = false;
    // READY opens the display and grabs a port that can show images; it fails without one.
    if (gst_element_set_state(probe, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
        GstPad* pad = gst_element_get_static_pad(probe, "sink");
        GstCaps* device = gst_pad_query_caps(pad, nullptr);
        // With no stream caps, any non-empty port caps count; otherwise the port must share at
        // least one format with the stream.
        offered = caps ? gst_caps_can_intersect(device, caps) : !gst_caps_is_empty(device);
        GST_DEBUG("XVideo port caps %" GST_PTR_FORMAT, device);
        gst_caps_unref(device);
        gst_object_unref(pad);
    }
    // Back to NULL whatever READY returned, releasing what READY took before the element is freed.
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    return offered;
}

OverlaySinkKind ChooseOverlaySink(const GstCaps* caps) {
    const SinkPreference preference = StoredSinkPreference();
    OverlaySinkKind kind;
    // A stored preference forces the sink without probing; the probe runs only for Auto.
    if (preference == SinkPreference::XVideo)
        kind = OverlaySinkKind::XVideo;
    else if (preference == SinkPreference::XImage)
        kind = OverlaySinkKind::XImage;
    else
        kind = XVideoOffers(caps) ? OverlaySinkKind::XVideo : OverlaySinkKind::XImage;
    GST_DEBUG("stored preference %s, stream %" GST_PTR_FORMAT ": %s", NameOf(preference), caps,
              kind == OverlaySinkKind::XVideo ? "xvimagesink" : "ximagesink");
    return kind;
}
