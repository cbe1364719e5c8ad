#include "platform/media/render/WidgetVideoHost.h"

#include "platform/media/render/FrameMailbox.h"
#include "platform/media/render/OverlayWindow.h"
#include "platform/media/render/VideoWidget.h"
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWindow>

namespace {

// One renderer's surface: its OverlayWindow (made with the surface, destroyed with it) and the
// widget it sits in, made when the renderer gets an owner and deleted when it loses it. Without
// X (no overlay window) the renderer hands it every frame instead, which the widget paints from
// the surface's FrameMailbox.
//
// The watch follows the widget's native window: before Qt destroys it (the widget deleted, its
// owner deleted, a reparenting that makes a new one) the overlay window is taken out of it, and
// once there is a window again it is put back in, so the sink never loses its window.
class WidgetSurface : public VideoSurface, private QObject {
public:
    WidgetSurface()
        : m_overlay([this] {
              if (m_listener)
                  m_listener->WindowExposed();
          }) {
        if (!m_overlay.Id())
            m_frames = std::make_unique<FrameMailbox>([this] {
                if (m_widget)
                    m_widget->update();
            });
    }
    ~WidgetSurface() override { delete m_widget.data(); }

    void SetOwner(HWND owner) override {
        m_owner = owner;
        QWidget* parent = owner ? WidgetFromHwnd(owner) : nullptr;
        if (!parent) {
            delete m_widget.data(); // the overlay window waits, unmapped, for the next owner
            return;
        }
        if (!m_widget) {
            m_widget = new VideoWidget(parent, m_frames.get());
            m_widgetObject = m_widget.data();
            m_widget->installEventFilter(this);
        } else if (m_widget->parentWidget() != parent) {
            m_widget->setParent(parent);
        }
        m_widget->setGeometry(m_geometry);
        m_widget->SetDrain(m_owner, m_drain);
        m_widget->setVisible(m_visible);
        Attach();
    }
    void SetMessageDrain(HWND drain) override {
        m_drain = drain;
        if (m_widget)
            m_widget->SetDrain(m_owner, m_drain);
    }
    void SetGeometry(LONG left, LONG top, LONG width, LONG height) override {
        m_geometry = QRect(left, top, width, height);
        if (!m_widget)
            return;
        m_widget->setGeometry(m_geometry);
        // A widget not shown yet has its resize event only when it is shown, and the frames
        // before that are drawn for the window's size as it is now: the overlay takes the size
        // at once, so the picture is whole the moment the window appears.
        FollowWidgetSize(m_widget->width(), m_widget->height());
    }
    void SetVisible(bool visible) override {
        m_visible = visible;
        if (m_widget)
            m_widget->setVisible(visible);
    }

    std::uintptr_t NativeWindow() const override { return m_overlay.Id(); }
    void WindowSize(int* width, int* height) const override {
        const bool attached = m_overlay.Parent() != 0;
        *width = attached ? m_overlay.Width() : 0;
        *height = attached ? m_overlay.Height() : 0;
    }
    void SetListener(VideoWindowListener* listener) override { m_listener = listener; }
    // Streaming thread; only a surface without an overlay window is given frames.
    void PresentFrame(const QImage& frame) override {
        if (m_frames)
            m_frames->Put(frame);
    }

private:
    // Puts the overlay window into the widget's native window (made now if need be).
    void Attach() {
        if (!m_widget || !m_overlay.Id())
            return;
        const auto parent = static_cast<std::uintptr_t>(m_widget->winId());
        if (QWindow* window = m_widget->windowHandle(); window && window != m_watched) {
            if (m_watched)
                m_watched->removeEventFilter(this);
            m_watched = window;
            window->installEventFilter(this);
        }
        m_overlay.Attach(parent, m_widget->width(), m_widget->height());
        if (m_listener)
            m_listener->WindowResized(m_overlay.Width(), m_overlay.Height());
    }

    // The attached overlay window takes the widget's size; the listener hears of a change.
    void FollowWidgetSize(int width, int height) {
        if (m_overlay.Parent() != 0 && m_overlay.Resize(width, height) && m_listener)
            m_listener->WindowResized(m_overlay.Width(), m_overlay.Height());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && event->type() == QEvent::PlatformSurface) {
            const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
            if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                m_overlay.Detach();
            else if (m_widget && m_widget->windowHandle() == m_watched)
                QMetaObject::invokeMethod(
                    this, [this] { Attach(); }, Qt::QueuedConnection);
        } else if (watched == m_widgetObject.data()) {
            // Also reached while the widget is being destroyed, when it is a VideoWidget no
            // more: only the plain object is compared, and only the overlay is touched.
            if (event->type() == QEvent::WinIdChange) {
                QMetaObject::invokeMethod(
                    this, [this] { Attach(); }, Qt::QueuedConnection);
            } else if (event->type() == QEvent::Resize) {
                const QSize size = static_cast<QResizeEvent*>(event)->size();
                FollowWidgetSize(size.width(), size.height());
            }
        }
        return false;
    }

    OverlayWindow m_overlay;
    std::unique_ptr<FrameMailbox> m_frames; // without an overlay window only
    QPointer<VideoWidget> m_widget;
    QPointer<QObject> m_widgetObject; // the same widget, for comparing events' targets
    QPointer<QWindow> m_watched;      // the widget's native window, watched for its destruction
    VideoWindowListener* m_listener = nullptr;
    HWND m_owner = 0;
    HWND m_drain = 0;
    QRect m_geometry;
    bool m_visible = false;
};

} // namespace

std::unique_ptr<VideoSurface> WidgetVideoHost::CreateSurface() {
    return std::make_unique<WidgetSurface>();
}

void WidgetVideoHost::PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window handles resolve on the user-interface thread only.
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [=] {
            if (QWidget* target = WidgetFromHwnd(hwnd))
                PostMessage(target, message, wParam, lParam);
        },
        Qt::QueuedConnection);
}
