/*
 * Screen keeps one display connection for its lifetime and installs an error handler that ignores
 * X errors, so reading a vanished window fails quietly. Find and WaitFor search top-level windows
 * and one level below them for a viewable titled window. Grab and Look read the root window over a
 * window's position, so anything covering it is included. PictureMoves compares repeated Grabs
 * over time.
 */
#include "tests/support/Screen.h"

#include "platform/x11/WindowSearch.h"
#include "tests/support/Wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

namespace testsupport {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Screen::Screen() : m_display(XOpenDisplay(nullptr)) {
    // The handler is process-wide and stays installed after this Screen is destroyed.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

Screen::~Screen() {
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long Screen::Find(const std::string& title) {
    return Walk(DefaultRootWindow(m_display), 0, title);
}

unsigned long Screen::WaitFor(const std::string& title, std::chrono::milliseconds timeout) {
    unsigned long found = 0;
    // The assignment keeps each Find result, so 0 is returned when the wait times out.
    WaitUntil([&] { return (found = Find(title)) != 0; }, timeout);
    return found;
}

std::vector<unsigned long> Screen::Grab(unsigned long window,
                                        const std::function<Rect(int width, int height)>& part) {
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    // The window's origin in root coordinates is needed because the image is read from the root
    // window, not from the window itself.
    if (!XGetWindowAttributes(m_display, window, &a) || a.map_state != IsViewable ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                               &child))
        return {};
    const Rect r = part ? part(a.width, a.height) : Rect{0, 0, a.width, a.height};
    if (r.width <= 0 || r.height <= 0)
        return {};
    // Reading the root captures whatever lies over the window; a rectangle reaching past the
    // screen gives no image and so an empty result.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x + r.x, y + r.y, r.width,
                              r.height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels;
    // Sampling every fourth column of every fourth row keeps about a sixteenth, for example
    // 160×120 = 19200 of a 640×480 part.
    pixels.reserve(std::size_t(r.width) * r.height / 16);
    for (int row = 0; row < r.height; row += 4)
        for (int col = 0; col < r.width; col += 4)
            pixels.push_back(XGetPixel(image, col, row));
    XDestroyImage(image);
    return pixels;
}

bool Screen::Covered(unsigned long window) {
    XWindowAttributes outer{};
    if (!XGetWindowAttributes(m_display, window, &outer))
        return false;
    bool covered = false;
    // Only the size is compared, not the position: a mapped child the same size as the window
    // counts.
    ForChildren(window, [&](unsigned long child) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(m_display, child, &a) && a.map_state == IsViewable &&
            a.width == outer.width && a.height == outer.height)
            covered = true;
    });
    return covered;
}

void Screen::ForChildren(unsigned long window, const std::function<void(unsigned long)>& f) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(m_display, window, &root, &parent, &children, &n))
        return;
    for (unsigned i = 0; i < n; ++i)
        f(children[i]);
    // children can be null when there are none.
    if (children)
        XFree(children);
}

unsigned long Screen::Walk(unsigned long window, int depth, const std::string& title) {
    unsigned long found = 0;
    ForChildren(window, [&](unsigned long child) {
        XWindowAttributes a{};
        if (found || !XGetWindowAttributes(m_display, child, &a) || a.map_state != IsViewable)
            return;
        if (WindowTitle(m_display, child) == title)
            found = child;
        // The depth limit restricts the search to the root's children and grandchildren.
        if (!found && depth == 0)
            found = Walk(child, 1, title);
    });
    return found;
}

::testing::AssertionResult PictureMoves(Screen& screen, unsigned long window) {
    std::vector<unsigned long> before = screen.Grab(window);
    for (int pair = 0; pair < 2; ++pair) {
        // A grab is taken no sooner than one second after the previous one.
        const auto earliest = Clock::now() + 1s;
        std::vector<unsigned long> after;
        const bool changed = WaitUntil(
            [&] {
                if (Clock::now() < earliest)
                    return false;
                after = screen.Grab(window);
                // An empty grab never counts as a change. An empty `before` from an unviewable
                // window lets any later non-empty grab count.
                return !after.empty() && after != before;
            },
            20s);
        if (!changed)
            return ::testing::AssertionFailure()
                   << "the picture did not change for 20 s (pair " << pair << ")";
        // The second pair compares against the frame that ended the first pair, so a picture
        // frozen after one change fails.
        before = std::move(after);
    }
    return ::testing::AssertionSuccess();
}

Picture Look(Display* d, unsigned long window, const std::string& shot) {
    Picture picture;
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    // Unlike Grab, this does not check map_state.
    if (!XGetWindowAttributes(d, window, &a) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return picture;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    FILE* out = shot.empty() ? nullptr : std::fopen(shot.c_str(), "wb");
    if (out)
        std::fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
    double coloured = 0, sum = 0;
    for (int row = 0; row < a.height; ++row)
        for (int col = 0; col < a.width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            // Channels are read as 8 bits each at bits 16–23, 8–15 and 0–7.
            const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
            // A pixel counts as coloured when its channel spread exceeds 100: (200,50,50) has a
            // spread of 150 and counts, while grey (128,128,128) does not.
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 100 ? 1 : 0;
            sum += (r + g + b) / 3.0;
            if (out) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(r),
                                              static_cast<unsigned char>(g),
                                              static_cast<unsigned char>(b)};
                std::fwrite(rgb, 1, 3, out);
            }
        }
    if (out)
        std::fclose(out);
    XDestroyImage(image);
    // On an early return, the defaults colourful 0 and mean -1 remain.
    const double pixels = double(a.width) * a.height;
    picture.colourful = coloured / pixels;
    picture.mean = sum / pixels;
    return picture;
}

} // namespace testsupport
