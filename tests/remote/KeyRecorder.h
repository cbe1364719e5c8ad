#pragma once

// An X client for the receiver's tests and benchmark: a mapped window holding the keyboard
// focus that records the key events it receives, each as the keysym a client reads from it
// (the event's own modifier state applied, so NumLock decides between KP_1 and KP_End).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace remotetest {

struct RecordedKey {
    bool press = false;
    unsigned long keysym = 0;
    unsigned int state = 0; // modifier and button mask of the event
    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

class KeyRecorder {
public:
    KeyRecorder(); // connects to $DISPLAY, maps a window and gives it the focus
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    bool Ok() const { return m_window != 0; }

    // Waits until `count` key events have arrived or `limit` passed, running `pump` between
    // looks (a test that delivers keys on its own thread pumps its event loop there).
    std::vector<RecordedKey> Collect(std::size_t count, std::chrono::milliseconds limit,
                                     const std::function<void()>& pump = {});
    // Every key event that has reached the server by now.
    std::vector<RecordedKey> Drain();

    void SetNumLock(bool on);
    bool NumLockOn();

    // A top-level window (unmapped) with this title, as another program's would be; 0 on failure.
    unsigned long CreateTitledWindow(const std::string& title);
    void DestroyWindow(unsigned long window);
    // Asks another client's top-level window to close, as a window manager's close button does.
    void AskToClose(unsigned long window);

    // The centre, in root coordinates, of a viewable window titled `title` below `ancestor`
    // (an icon docked in a notification area); false when there is none yet.
    bool FindViewableBelow(unsigned long ancestor, const std::string& title, int& x, int& y);
    // True when a notification area owns the screen's tray selection.
    bool TrayAreaPresent();
    // Viewable top-level windows titled `title` (pop-up menus of that program).
    int CountViewableTopLevels(const std::string& title);
    // Pointer clicks (button 1 left, 3 right) and key taps through XTest.
    void Click(int x, int y, unsigned int button, int count);
    void Tap(unsigned long keysym);

    // One request answered by the server: its round-trip time.
    void RoundTrip();

private:
    bool NextKey(RecordedKey& key);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};

} // namespace remotetest
