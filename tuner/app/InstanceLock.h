#pragma once

// The running tuner's mark on its X display: the selection "_VONDRA_TUNER_S<screen>", owned by
// a window of the tuner's own connection. The X server gives the selection up the moment that
// connection closes, so the mark ends with the process however it ends, and a later start on
// the same display sees it whatever language either tuner shows its titles in.
//
// Thread: the user-interface thread.

struct _XDisplay;

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock(); // gives the selection up
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the mark of the display named by DISPLAY. False when another process holds it;
    // true when this one now does, or when the display cannot be reached (then nothing is held
    // and nothing is refused on its account).
    bool Acquire();
    bool Held() const { return m_display != nullptr; }

private:
    _XDisplay* m_display = nullptr;
};
