/*
 * Creates a 1x1 override-redirect window under the first screen's root on Qt's xcb connection and
 * installs an application-wide native filter that passes that window's Expose events to the owner.
 * Attach and Detach move it between a widget's window and the root with reparent requests, and
 * Resize changes only its size. Sizes are clamped to at least 1, because X refuses zero-sized
 * windows. Every change ends with Sync, a round trip, so the sink's own connection sees the new
 * parent and size before it draws.
 */
#include "platform/media/render/OverlayWindow.h"

#include "platform/media/render/RenderLog.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

// Hands the window's Expose events, which Qt would ignore (no QWindow owns it), to the owner.
class OverlayWindow::ExposeFilter : public QAbstractNativeEventFilter {
public:
    ExposeFilter(std::uint32_t window, std::function<void()> exposed)
        : m_window(window), m_exposed(std::move(exposed)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent by another client; masking it out keeps
        // those Expose events too.
        if ((event->response_type & 0x7F) != XCB_EXPOSE)
            return false;
        auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
        // Events for other windows are left to Qt; returning true for ours keeps Qt from handling
        // an event for a window it does not know.
        if (expose->window != m_window)
            return false;
        // count is the number of Expose events still to follow, so one callback at 0 covers the
        // whole series.
        if (expose->count == 0 && m_exposed) // the last of a series
            m_exposed();
        return true;
    }

private:
    std::uint32_t m_window;
    std::function<void()> m_exposed;
};

OverlayWindow::OverlayWindow(std::function<void()> exposed) {
    // With no gui application or no X platform, m_connection stays null, and every method checks
    // it first.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = x11 ? x11->connection() : nullptr;
    if (!m_connection) {
        qCDebug(lcRender, "no X11 connection: no overlay window");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // The first screen's root: where a detached window waits.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    m_root = screen->root;
    m_window = xcb_generate_id(m_connection);
    // Black where no frame has been drawn yet; the depth and visual of the root window, which
    // are what both sinks draw with.
    const std::uint32_t mask =
        XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // These values must follow the ascending bit order of the mask: back pixel, bit gravity,
    // override-redirect, event mask.
    const std::uint32_t values[] = {screen->black_pixel, XCB_GRAVITY_NORTH_WEST, 1,
                                    XCB_EVENT_MASK_EXPOSURE};
    // Border 0, and depth and visual copied from the parent; 1x1 until Attach gives it a size.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, values);
    m_filter = std::make_unique<ExposeFilter>(m_window, std::move(exposed));
    QCoreApplication::instance()->installNativeEventFilter(m_filter.get());
    // The window must exist on the server before its id goes to a sink on another connection.
    Sync();
}

OverlayWindow::~OverlayWindow() {
    if (!m_connection)
        return;
    // The application may already be gone by the time this object is destroyed.
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(m_filter.get());
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void OverlayWindow::Attach(std::uintptr_t parent, int width, int height) {
    if (!m_connection || !parent)
        return;
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    const std::uint32_t size[] = {static_cast<std::uint32_t>(m_width),
                                  static_cast<std::uint32_t>(m_height)};
    // The window is unmapped before reparenting; the map below shows it again inside the new
    // parent. For the same parent only the size and map are sent.
    if (m_parent != parent) {
        xcb_unmap_window(m_connection, m_window);
        xcb_reparent_window(m_connection, m_window, static_cast<std::uint32_t>(parent), 0, 0);
        m_parent = static_cast<std::uint32_t>(parent);
    }
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_map_window(m_connection, m_window);
    Sync();
}

void OverlayWindow::Detach() {
    if (!m_connection || !m_parent)
        return;
    xcb_unmap_window(m_connection, m_window);
    xcb_reparent_window(m_connection, m_window, m_root, 0, 0);
    m_parent = 0;
    Sync();
}

bool OverlayWindow::Resize(int width, int height) {
    if (!m_connection)
        return false;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A call with the same size sends nothing and returns false, so callers can skip their
    // follow-up work.
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    Sync();
    return true;
}

void OverlayWindow::Sync() {
    // The GetInputFocus reply comes only after the server has handled every earlier request; xcb
    // allocates the reply with malloc, so free releases it.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
