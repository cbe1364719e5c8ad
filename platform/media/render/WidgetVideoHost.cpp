#include "platform/media/render/WidgetVideoHost.h"

#include "platform/media/render/VideoWidget.h"
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace {

// One renderer's surface: the latest frame (handed over from the streaming thread under a
// lock) and its widget, made when the renderer gets an owner.
class WidgetSurface : public VideoSurface {
public:
    ~WidgetSurface() override { delete m_widget.data(); }

    void SetOwner(HWND owner) override {
        m_owner = owner;
        QWidget* parent = owner ? WidgetFromHwnd(owner) : nullptr;
        if (!parent) {
            if (m_widget) {
                m_widget->hide();
                m_widget->setParent(nullptr);
            }
            return;
        }
        if (!m_widget)
            m_widget = new VideoWidget([this] { return Frame(); });
        m_widget->setParent(parent);
        m_widget->setGeometry(m_geometry);
        m_widget->SetDrain(m_owner, m_drain);
        m_widget->setVisible(m_visible);
    }
    void SetMessageDrain(HWND drain) override {
        m_drain = drain;
        if (m_widget)
            m_widget->SetDrain(m_owner, m_drain);
    }
    void SetGeometry(LONG left, LONG top, LONG width, LONG height) override {
        m_geometry = QRect(left, top, width, height);
        if (m_widget)
            m_widget->setGeometry(m_geometry);
    }
    void SetVisible(bool visible) override {
        m_visible = visible;
        if (m_widget && m_widget->parentWidget())
            m_widget->setVisible(visible);
    }

    // Streaming thread: keep the frame, and ask for one repaint unless one is pending.
    void PresentFrame(const QImage& frame) override {
        {
            std::lock_guard lock(m_mutex);
            m_frame = frame;
        }
        if (m_repaintPending.exchange(true))
            return;
        // Delivered on the user-interface thread; dropped if the surface is gone by then.
        QMetaObject::invokeMethod(
            &m_notifier,
            [this] {
                m_repaintPending = false;
                if (m_widget)
                    m_widget->update();
            },
            Qt::QueuedConnection);
    }

    QImage Frame() const {
        std::lock_guard lock(m_mutex);
        return m_frame;
    }

private:
    QObject m_notifier; // lives on the user-interface thread, where the surface is made
    QPointer<VideoWidget> m_widget;
    HWND m_owner = 0;
    HWND m_drain = 0;
    QRect m_geometry;
    bool m_visible = false;
    mutable std::mutex m_mutex; // guards m_frame
    QImage m_frame;
    std::atomic<bool> m_repaintPending{false};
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
