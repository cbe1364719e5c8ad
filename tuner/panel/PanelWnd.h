#pragma once

// The control panel: a caption-less skinned window drawn like a remote control, 550 x 150
// pixels of which the rounded 520 x 150 on the left are visible. It shows a small display
// (input, channel, volume, mute, capture and always-on-top marks, the selected picture
// adjustment) and 28 buttons, and turns button presses and keys into WM_TUNER_COMMAND
// messages for the video window. All of it runs on the user-interface thread.
//
// Messages it takes (as WindowMessageEvent, see platform/ui/WindowMessage.h):
//  - WM_TUNER_COMMAND from the video window: 24 settings accepted, 26 always-on-top released,
//    27 capture ended; every other code is ignored;
//  - WM_KEYDOWN / WM_SYSKEYDOWN forwarded unchanged by the video window (wParam the virtual
//    key, lParam repeat count and key flags);
//  - MM_MIXM_CONTROL_CHANGE from its own mixer.
// Its own Qt key events go through the same key map (platform/ui/KeyEvents.h).

#include "platform/base/Win32Types.h"

#include <QString>
#include <QWidget>

#include <memory>

class MixerDevice;

class CPanelWnd : public QWidget {
public:
    // Uses the machine's mixer device (ALSA's default control device), if there is one.
    CPanelWnd();
    // Uses `mixerDevice` as mixer device 0; null means a machine without a mixer device.
    explicit CPanelWnd(std::shared_ptr<MixerDevice> mixerDevice);
    ~CPanelWnd() override;

    // Creates the (hidden) panel window at the rectangle's top-left corner; its size is fixed.
    // Loads the skin, the channel, video and audio settings and opens the mixer. Returns TRUE
    // unless the window itself cannot be made.
    virtual BOOL Create(const QString& title, const RECT& rect);

    // The video window: target of every command the panel sends. Set once both windows exist.
    void SetVideoWnd(HWND video);
    HWND VideoWnd() const { return m_videoWnd; }

    // Runs the action of button `index` (0..27; any other index runs nothing), then
    // invalidates the display area.
    void PressButton(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ExitAction();
    void SaveChannelSettings();

    std::shared_ptr<MixerDevice> m_mixerDevice;
    HWND m_videoWnd = 0;
};
