#pragma once

// The picture of one video renderer: a child widget of the renderer's owner window.
// On X it is a native widget: the video sink draws into an X window placed inside this widget's
// own (OverlayWindow), which covers it; what the widget paints itself (black) shows only where
// no sink has drawn. Elsewhere (Qt's Wayland platform) it paints the renderer's newest frame
// itself, scaled to its whole area, from the mailbox the surface fills (black before the first).
//
// Input: the widget never takes the keyboard focus, so keys stay with the owner window. Mouse
// events on the picture reach the message-drain window: when the drain is the owner itself
// the widget's native window takes no pointer input at all (an empty input region, which
// also covers the sink's window inside it), so the X server hands them to the owner's window
// unchanged, as if the picture were not there; when the drain is another window they are
// posted to it as WindowMessageEvents (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
// WM_RBUTTONDOWN, WM_MOUSEMOVE; lParam the picture-relative x in the low and y in the high
// word); without a drain the picture keeps them. In those two cases the sink's window selects
// no input, so the X server hands these events to this widget. Without X the same holds through
// Qt's own delivery. User-interface thread only.

#include "platform/base/Win32Types.h"

#include <QWidget>

class FrameMailbox;

class VideoWidget : public QWidget {
    Q_OBJECT
public:
    // `frames`: where the frames it paints come from, or null when a sink draws them (X); it
    // outlives the widget. A widget without one is a native window.
    VideoWidget(QWidget* parent, const FrameMailbox* frames);

    void SetDrain(HWND owner, HWND drain);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Forward(UINT message, QMouseEvent* event);

    const FrameMailbox* m_frames;
    HWND m_drain = 0;
};
