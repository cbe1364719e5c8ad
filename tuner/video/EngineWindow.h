#pragma once

// The capture engine's host on a widget: what the engine does to the video window, in one
// place. The video window hands one to each engine it makes; tests make one without a window
// (null) to see the engine's boxes as the program shows them.
//
// Thread: user-interface thread. The widget may be absent (no handle, boxes without owner,
// nothing repainted, timer ticks go nowhere) and may be destroyed before the host: the host
// then acts as without a widget, except that Handle() keeps the handle it had.

#include "tuner/engine/EngineHost.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;
class WindowTimers;

class EngineWindow : public EngineHost {
public:
    explicit EngineWindow(QWidget* window);
    ~EngineWindow() override;

    HWND Handle() const override { return m_handle; }
    RECT ClientRect() const override;
    void ShowError(const char* text) override;
    void ShowError(const char* text, const char* details) override;
    // A label over the whole window (a native window, so above the picture's).
    void ShowPictureFailure(const QString& text) override;
    void ShowReport(const QString& text, const QString& caption) override;
    void Invalidate() override;
    // Ticks arrive as WindowMessageEvent WM_TIMER (platform/ui/WindowMessage.h).
    void SetTimer(UINT id, UINT milliseconds) override;
    void KillTimer(UINT id) override;
    bool TimerActive(UINT id) const override;
    // Synchronous WindowMessageEvents to this process's windows, by handle; with or without a
    // widget of its own.
    MessageSender Sender() const override;
    // Through one file system watcher and one timer for the host's life, whatever the number
    // of watches.
    void WatchFolders(const std::vector<std::string>& folders,
                      std::function<void()> changed) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_failure; // the picture failure's label, while shown
    HWND m_handle = 0;
    std::unique_ptr<WindowTimers> m_timers;
    std::unique_ptr<QFileSystemWatcher> m_folders; // made at the first watch
    std::unique_ptr<QTimer> m_settle;              // runs from a change until things are still
    std::function<void()> m_changed;
};
