#pragma once

// The running tuner as vondra-command reaches it: over the X display, its video window and
// control panel, found by title (the built-in title or the language module's, whichever the
// tuner shows); where the display shows no tuner (or there is no display: a tuner on a Wayland
// compositor), this user's tuner through its local socket (common/TunerCommand.h). Either way
// the same things: the tuner's command message, a key pressed into the panel, the capture
// progress dialog's stop, and a channel scan whose reports come back to this program.
//
// Thread: one thread; the object holds one connection to $DISPLAY, or to the socket, for its
// life.

#include "platform/base/Win32Types.h"
#include "platform/ui/UserChannelClient.h"

#include <functional>
#include <string>

struct _XDisplay;

namespace vondracommand {

class TunerLink {
public:
    // `programFolder`: where the language module is looked for (the titles it gives).
    explicit TunerLink(const std::string& programFolder);
    ~TunerLink();
    TunerLink(const TunerLink&) = delete;
    TunerLink& operator=(const TunerLink&) = delete;

    // True when the tuner's video window and panel are on the display, or else this user's
    // tuner took a connection to its socket.
    bool FindTuner();

    // The command message to the video window (a ClientMessage of type "WM_TUNER_COMMAND").
    bool SendCommand(WPARAM code, LPARAM argument);
    // A press and release of `keysym` (with Alt held when `alt`) sent to the panel window; the
    // tuner takes it as typed there, whichever window has the focus.
    bool PressKey(unsigned long keysym, bool alt);
    // Closes the capture progress dialog as its stop button does; false when none is open.
    bool StopCapture();
    // Starts a scan of the band (TC_SCAN_TV or TC_SCAN_CATV) reporting to a window of this
    // program, calls `found` with each channel as it is reported and returns when the tuner
    // says the scan has ended (true), or when the tuner went away or `stop` became readable
    // (false; the scan is then stopped). `stop`: a descriptor that becomes readable on an
    // interruption, or -1.
    bool Scan(WPARAM code, const std::function<void(long)>& found, int stop);

private:
    // A window titled with the tuner's text `number`, built-in or the language module's.
    HWND FindTitled(UINT number) const;

    // The socket's side of Scan.
    bool ScanThroughChannel(WPARAM code, const std::function<void(long)>& found, int stop);

    _XDisplay* m_display = nullptr;
    userchannel::Client m_channel; // connected when the tuner is reached through its socket
    std::string m_folder;
    HWND m_video = 0;
    HWND m_panel = 0;
};

} // namespace vondracommand
