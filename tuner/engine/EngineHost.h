#pragma once

// What the capture engine needs of its video window, and nothing more: the window's handle and
// client rectangle, the error and report boxes, repainting, timer 1 of a time-limited capture,
// and the delivery of the channel scan's reports. The engine itself links no widgets; the video
// window implements this interface.
//
// The engine owns its host and may have none (null): then it has no window handle, its boxes
// are not shown, nothing is repainted, timer ticks go nowhere and scan reports reach no window.
// An implementation may outlive the window it stands for: every call below stays valid after
// the window has gone.
//
// Thread: user-interface thread, except the sender that Sender() returns (see MessageSender).

#include "platform/base/Win32Types.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

// Hands window message `message` to the window named by `target` on the user-interface thread
// and returns once it has been handled; delivers nothing when no window has that handle. Called
// on any thread; from another thread it waits while the user-interface thread delivers.
using MessageSender = std::function<void(HWND target, UINT message, WPARAM wParam, LPARAM lParam)>;

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // The window's handle, taken when the host was made: the live picture's owner and message
    // drain, and the target of the graph's notifications. 0 without a window.
    virtual HWND Handle() const = 0;
    // The window's client rectangle (0, 0, width, height); empty without a window.
    virtual RECT ClientRect() const = 0;

    // Exclamation box owned by the window, task-modal, OK only, under the error caption of the
    // language in use (string 101).
    virtual void ShowError(const char* text) = 0;
    // The same box with `details` (the cause: GStreamer's message, a system error's text)
    // shown on request under the text.
    virtual void ShowError(const char* text, const char* details) = 0;
    // Says in the picture's place, until it is cleared with an empty text, that the picture
    // has stopped and why; the picture itself is gone.
    virtual void ShowPictureFailure(const QString& text) = 0;
    // Box without owner, the given caption, OK only.
    virtual void ShowReport(const QString& text, const QString& caption) = 0;
    // Repaints the whole window, background included.
    virtual void Invalidate() = 0;

    // Timer `id` on the window: each tick reaches it as a WM_TIMER window message with wParam
    // `id`. Setting a running id restarts it with the new period.
    virtual void SetTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillTimer(UINT id) = 0;
    virtual bool TimerActive(UINT id) const = 0;

    // Calls `changed` on the user-interface thread, after the entries of any of `folders` have
    // appeared, vanished or changed their rights and then stayed still for a moment (a burst of
    // changes makes one call), until the next WatchFolders: that one replaces the watch, and
    // one with no folders ends it. The call may end or replace the watch. A host without a
    // watch of its own watches nothing.
    virtual void WatchFolders(const std::vector<std::string>& folders,
                              std::function<void()> changed) {
        (void)folders;
        (void)changed;
    }

    // How the scan worker's reports reach their window. The sender may be called after the
    // host (and the engine) are gone, so it holds nothing of the host. Empty: reports go
    // nowhere.
    virtual MessageSender Sender() const = 0;
};
