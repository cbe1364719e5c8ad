#pragma once

// What the capture engine does to its video window, in one place: the window's handle, the
// error and report boxes it owns, repainting it, and timer 1 of a time-limited capture. The
// rest of the engine stays free of widgets.
//
// Thread: user-interface thread. The window may be absent (no handle, boxes without owner,
// nothing repainted, timer ticks go nowhere) and may be destroyed before the engine.

#include "platform/base/Win32Types.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class WindowTimers;

class EngineWindow {
public:
    explicit EngineWindow(QWidget* window);
    ~EngineWindow();

    HWND Handle() const { return m_handle; }
    // The window's client rectangle (0, 0, width, height); empty without a window.
    RECT ClientRect() const;

    // Exclamation box owned by the window, task-modal, OK only; the error caption of the
    // language in use (string 101).
    void ShowError(const char* text);
    // Box without owner, the given caption, OK only.
    void ShowReport(const QString& text, const QString& caption);
    // Repaints the whole window, background included.
    void Invalidate();
    // Timer `id` on the window: each tick reaches it as WindowMessageEvent WM_TIMER, wParam id.
    void SetTimer(UINT id, UINT milliseconds);
    void KillTimer(UINT id);
    bool TimerActive(UINT id) const;

private:
    QPointer<QWidget> m_window;
    HWND m_handle = 0;
    std::unique_ptr<WindowTimers> m_timers;
};
