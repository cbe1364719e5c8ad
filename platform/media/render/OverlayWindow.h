#pragma once

// The X window a video sink draws the picture into, made on Qt's own X connection.
//
// It lives as long as this object, whatever happens to the widgets: Attach puts it inside a
// widget's native window (filling it, mapped), Detach takes it out again (unmapped, back under
// the root window) before that native window is destroyed, so a sink holding its id never
// draws into a destroyed window and X never destroys it with its parent. It selects only
// exposures: pointer events on the picture go on to the parent window as if it were not there.
// It is override-redirect, so no window manager ever takes it while it waits under the root.
//
// User-interface thread only. Without an X connection (another Qt platform) there is no window
// and every call does nothing.

#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

class OverlayWindow {
public:
    // `exposed` runs (user-interface thread) when part of the mapped window lost its content.
    explicit OverlayWindow(std::function<void()> exposed);
    ~OverlayWindow();
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    std::uintptr_t Id() const { return m_window; }
    std::uintptr_t Parent() const { return m_parent; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Inside `parent` (an X window id) at 0,0, `width` x `height`, mapped.
    void Attach(std::uintptr_t parent, int width, int height);
    // Unmapped, under the root window again. Returns at once when not attached.
    void Detach();
    // Returns whether the size changed.
    bool Resize(int width, int height);

private:
    class ExposeFilter;
    // Waits until the X server has carried out every request sent so far, so another client
    // (the sink, with its own connection) sees the window as it is now.
    void Sync();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_window = 0;
    std::uint32_t m_parent = 0; // 0 while detached
    int m_width = 1;
    int m_height = 1;
    std::unique_ptr<ExposeFilter> m_filter;
};
