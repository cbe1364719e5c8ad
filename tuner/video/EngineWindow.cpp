#include "tuner/video/EngineWindow.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowTimers.h"
#include "tuner/engine/CaptureReport.h"

#include <QEvent>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

// How long the watched folders must stay still before the watch calls: device nodes come in
// bursts (the node, then its rights from udev).
constexpr int kSettleMs = 300;

// Keeps the box modal for the whole program, as error boxes of the engine always are.
constexpr UINT MB_TASKMODAL_FLAG = 0x2000;

// Keeps the picture failure's label over the whole video window as the window is resized.
class FollowSize : public QObject {
public:
    FollowSize(QWidget* label, QWidget* window) : QObject(label), m_label(label), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize) {
            m_label->setGeometry(m_window->rect());
            m_label->raise();
        }
        return false;
    }

private:
    QWidget* m_label;
    QWidget* m_window;
};

} // namespace

EngineWindow::EngineWindow(QWidget* window) : m_window(window), m_handle(HwndOf(window)) {
    m_timers = std::make_unique<WindowTimers>([this](UINT id) {
        if (m_window)
            SendMessage(m_window.data(), WM_TIMER, id, 0);
    });
}

EngineWindow::~EngineWindow() {
    // Destroys the timer before the watcher whose signal restarts it.
    m_settle.reset();
    m_folders.reset();
}

RECT EngineWindow::ClientRect() const {
    if (!m_window)
        return RECT{};
    return RECT{0, 0, m_window->width(), m_window->height()};
}

void EngineWindow::ShowError(const char* text) {
    ShowError(text, nullptr);
}

void EngineWindow::ShowError(const char* text, const char* details) {
    // While one error box is open, commands go on being carried out in its loop: a failure of
    // theirs is not shown in a further box nested in it (a stream of failing commands would
    // stack boxes without end) but written to the log.
    static int s_open = 0;
    if (s_open > 0) {
        if (details && *details)
            std::fprintf(stderr, "VondraTV: %s (%s)\n", text, details);
        else
            std::fprintf(stderr, "VondraTV: %s\n", text);
        return;
    }
    ++s_open;
    // The error boxes bring no caption of their own: they carry the one for errors in the
    // language in use.
    MessageBox(m_window.data(), QString::fromUtf8(text), capturereport::ErrorCaption(),
               MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL_FLAG,
               details ? QString::fromUtf8(details) : QString());
    --s_open;
}

void EngineWindow::ShowPictureFailure(const QString& text) {
    if (!text.isEmpty())
        std::fprintf(stderr, "VondraTV: %s\n",
                     QString(text)
                         .replace(QLatin1String("\n\n"), QLatin1String(": "))
                         .replace(QLatin1Char('\n'), QLatin1Char(' '))
                         .toUtf8()
                         .constData());
    if (!m_window)
        return;
    if (text.isEmpty()) {
        delete m_failure.data();
        return;
    }
    if (!m_failure) {
        // A native window of its own, raised over the picture's native window, following the
        // video window's size.
        m_failure = new QLabel(m_window.data());
        m_failure->setObjectName("pictureFailure");
        m_failure->setAttribute(Qt::WA_NativeWindow);
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        m_failure->setAutoFillBackground(true);
        m_failure->setStyleSheet("background: black; color: white; padding: 12px");
        new FollowSize(m_failure, m_window.data());
    }
    m_failure->setText(text);
    m_failure->setGeometry(m_window->rect());
    m_failure->show();
    m_failure->raise();
}

void EngineWindow::ShowReport(const QString& text, const QString& caption) {
    MessageBox(nullptr, text, caption, MB_OK);
}

void EngineWindow::Invalidate() {
    if (m_window)
        m_window->update();
}

void EngineWindow::SetTimer(UINT id, UINT milliseconds) {
    m_timers->SetTimer(id, milliseconds);
}

void EngineWindow::KillTimer(UINT id) {
    m_timers->KillTimer(id);
}

bool EngineWindow::TimerActive(UINT id) const {
    return m_timers->IsActive(id);
}

MessageSender EngineWindow::Sender() const {
    return [](HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
        SendMessage(target, message, wParam, lParam);
    };
}

void EngineWindow::WatchFolders(const std::vector<std::string>& folders,
                                std::function<void()> changed) {
    if (!m_folders) {
        m_folders = std::make_unique<QFileSystemWatcher>();
        m_settle = std::make_unique<QTimer>();
        m_settle->setSingleShot(true);
        m_settle->setInterval(kSettleMs);
        QObject::connect(m_folders.get(), &QFileSystemWatcher::directoryChanged, m_settle.get(),
                         [this] { m_settle->start(); });
        QObject::connect(m_settle.get(), &QTimer::timeout, m_settle.get(), [this] {
            // A copy: the call may replace the watch, and with it m_changed.
            const std::function<void()> call = m_changed;
            if (call)
                call();
        });
    }
    m_settle->stop();
    const QStringList watched = m_folders->directories();
    if (!watched.isEmpty())
        m_folders->removePaths(watched);
    m_changed = folders.empty() ? std::function<void()>() : std::move(changed);
    for (const std::string& folder : folders)
        if (!m_folders->addPath(QString::fromStdString(folder)))
            std::fprintf(stderr, "VondraTV: cannot watch %s for capture devices\n", folder.c_str());
}
