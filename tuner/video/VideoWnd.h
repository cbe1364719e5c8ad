#pragma once

// The video window: the program's main window. It shows the live picture inside a drawn bezel,
// owns the capture engine and carries out the tuner commands the panel sends it.
//
// Runs on the user-interface thread. Window messages (WM_TUNER_COMMAND, WM_DESTROY and
// WM_LBUTTONDBLCLK from the panel) arrive as WindowMessageEvent through SendMessage.

#include "platform/base/Win32Types.h"

#include <QString>
#include <QWidget>

class CVideoWnd : public QWidget {
public:
    // The window on the machine's capture devices (the engine's default device set).
    CVideoWnd();
    ~CVideoWnd() override;

    // Makes the window: no caption, a sizing border, no close command, minimum 128 x 100,
    // placed at `rect`, not yet shown. `parent` and `id` are accepted and not used.
    BOOL Create(const QString& title, const RECT& rect, QWidget* parent = nullptr, UINT id = 0);

    // The control panel: target of forwarded keys and of the commands this window sends.
    void SetPanelWnd(HWND panel) { m_panelWnd = panel; }
    HWND PanelWnd() const { return m_panelWnd; }

    // True once the teardown (picture values stored, preview stopped, engine deleted) has run.
    bool TornDown() const { return m_tornDown; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void OnDestroy();

    HWND m_panelWnd = 0;
    int m_adjustIndex = 0;
    int m_reserved = 0; // kept at 0, not otherwise used
    int m_alwaysOnTop = 0;
    bool m_tornDown = false;
};
