#pragma once

// Which GStreamer sink draws an on-screen renderer's picture into its X window:
//   XVideo  xvimagesink: the X server converts and scales each frame to the window (an XVideo
//           port must offer the stream's format);
//   XImage  ximagesink behind a software scaler that follows the window's size.
// The choice is made once per graph, when the renderer's elements are made. The store value
// Software\Vondra\Video\Sink (REG_SZ) overrides it for machines whose XVideo misbehaves:
// "xv" or "x" force a sink; "auto", no value, a value of another type or any other text let
// the probe decide.

#include <string_view>

typedef struct _GstCaps GstCaps;

enum class OverlaySinkKind { XVideo, XImage };
enum class SinkPreference { Auto, XVideo, XImage };

inline constexpr const char* kVideoSinkKey = "Software\\Vondra\\Video";
inline constexpr const char* kVideoSinkValue = "Sink";

// The preference a stored text names ("auto", "xv", "x"; case ignored; anything else: Auto).
SinkPreference ParseSinkPreference(std::string_view text);
// The preference in the store now (Auto when there is none).
SinkPreference StoredSinkPreference();
// Whether the X server (of $DISPLAY) has an XVideo port that takes `caps` (null: any raw
// video). Opens a display connection of its own through an xvimagesink brought to READY.
bool XVideoOffers(const GstCaps* caps);
// The sink for a stream of `caps` (null when unknown): the stored preference, else XVideo when
// the probe finds a port. Logged at debug level (GST_DEBUG=vondra-filters:5).
OverlaySinkKind ChooseOverlaySink(const GstCaps* caps);
