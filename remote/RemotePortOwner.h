#pragma once

// The window that receives the remote reader's keys, as the reader sees it. The frame
// implements it over its own event loop; tests and the fuzz target implement it directly.

#include "platform/base/Win32Types.h"

#include <functional>
#include <string>

class RemotePortOwner {
public:
    virtual ~RemotePortOwner() = default;

    // Queues `call` to run on the owner's (user-interface) thread and returns at once. Called
    // on the reader thread. Calls run in the order they were queued; a call queued to an owner
    // that no longer exists is dropped.
    virtual void Queue(std::function<void()> call) = 0;

    // Delivers a window message (WM_REMOTE_KEY) to the owner. Owner's thread only.
    virtual LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Shows the reader's one message box. Owner's thread only.
    virtual void ShowPortMessage(const std::string& text) = 0;

    // The port's device went away or came back (the port's IsReceiverAttached says which, as
    // of when this runs). Queued by the reader thread, which does not wait for it; owner's
    // thread only.
    virtual void OnReceiverChanged() = 0;

    // The port's device exists but this user may not open it (EACCES: not in the device's
    // group). Queued by Open (on the owner's thread) and by the reader when a reopen is
    // refused, once per refused streak; neither waits for it. Owner's thread only.
    virtual void OnPortDenied(const std::string& devicePath) { (void)devicePath; }
};
