#pragma once

// A test's own look at the private X server's screen: windows found by their title and the
// pixels the screen shows over them, and whether the picture in a window moves.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testsupport {

// A part of a window, in the window's own coordinates.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Screen {
public:
    // Connects to $DISPLAY; reads of windows that vanish meanwhile are made harmless.
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    Display* D() const { return m_display; }

    // The viewable window titled `title` (in UTF-8, as FindWindowA compares it), at the top
    // level or one below (openbox's frames); 0 when there is none.
    unsigned long Find(const std::string& title);
    // The same, waited for up to `timeout`.
    unsigned long WaitFor(const std::string& title, std::chrono::milliseconds timeout);

    // Every fourth pixel of every fourth row the screen shows over `window` (the picture and
    // whatever covers it); with `part`, over the rectangle it picks from the window's width and
    // height. Empty when the window is not viewable or the part is empty.
    std::vector<unsigned long> Grab(unsigned long window,
                                    const std::function<Rect(int width, int height)>& part = {});

    // Whether a viewable child covers all of `window`.
    bool Covered(unsigned long window);

private:
    void ForChildren(unsigned long window, const std::function<void(unsigned long)>& f);
    unsigned long Walk(unsigned long window, int depth, const std::string& title);

    Display* m_display;
};

// What the screen shows over a window: the share of strongly coloured pixels (the bars) and
// the mean level.
struct Picture {
    double colourful = 0; // share of pixels with a strongly coloured hue
    double mean = -1;     // mean level 0..255; -1 when the screen could not be read
};
// The screen over `window` (the picture and whatever covers it), judged as above; saved as a
// PPM to `shot` unless that is empty.
Picture Look(Display* display, unsigned long window, const std::string& shot = {});

// Whether the picture in `window` moves: two grabs at least a second apart differ, twice in a
// row (a picture that stopped after its first frame fails the second pair).
::testing::AssertionResult PictureMoves(Screen& screen, unsigned long window);

} // namespace testsupport
