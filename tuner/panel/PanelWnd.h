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
#include "tuner/panel/Mixer.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CCoverWnd;
class QTimer;
class MixerDevice;
class WindowTimers;

class CPanelWnd : public QWidget {
public:
    // The program's panel: the machine's mixer device (ALSA's default control device), if
    // there is one, and the About dialog for the logo button. Defined with the program
    // (tuner/app, target vondra_tuner_app), which links the video window's folder; the rest of
    // the class knows no video window classes.
    CPanelWnd();
    // Uses `mixerDevice` as mixer device 0; null means a machine without a mixer device. The
    // logo button shows nothing until SetAboutBox is called.
    explicit CPanelWnd(std::shared_ptr<MixerDevice> mixerDevice);
    // Uses these mixer devices, device 0 first.
    explicit CPanelWnd(std::vector<std::shared_ptr<MixerDevice>> mixerDevices);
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
    // A command that another program sent the video window and that changes what the panel
    // shows (TC_CHANNEL_UP, TC_CHANNEL_DOWN and TC_SET_CHANNEL: the channel of the argument's
    // low 8 bits;
    // TC_SELECT_SOURCE: the input of the argument) is carried out here, as the panel's own
    // keys carry out theirs: the panel takes the new channel or input, sends the video window
    // the commands its keys send, shows it on the display and stores it. A typed channel number
    // still incomplete is dropped first. A channel outside the current input's band (or on a
    // video input) and an input outside 0..3 change nothing. Returns false for every other
    // code, which the panel leaves to the video window.
    bool CommandFromOutside(WPARAM code, LPARAM argument);
    // Index of the first button whose rectangle holds the client point, -1 for none.
    int HitTest(QPoint point) const;
    // The button of a virtual key, -1 for none. VK_MULTIPLY first sends WM_LBUTTONDBLCLK to
    // the video window (its maximise toggle).
    int ButtonFromKey(WORD virtualKey);
    // Press feedback for m_activeButton: the face with that button pressed (up false) or up.
    void DrawButton(bool up);
    void InvalidateDisplay();

    void LoadChannelSettings();
    void SaveChannelSettings();
    // Stores what of the channel state (input, channels, registrations) has changed since it
    // was last loaded or stored; nothing while a typed channel number is incomplete. Every
    // button and the digit entry's time-out ask for it (from the event loop, once the keys
    // queued meanwhile have been handled), so what the user changes is stored when it changes
    // and is kept however the program ends afterwards (killed, its X server lost).
    void StoreChannelChanges();
    void LoadAudioSettings();
    void LoadVideoSettings();

    // What the About button shows; the application may replace it (tests do).
    void SetAboutBox(std::function<void(QWidget* parent)> show) { m_showAbout = std::move(show); }

    // The panel's state, read by tests and by nothing else.
    int Source() const { return m_source; }
    int Volume() const { return m_volume; }
    int AudioSelection() const { return m_audioSelection; }
    int TvChannel() const { return m_tvChannel; }
    int CatvChannel() const { return m_catvChannel; }
    int DigitState() const { return m_digitState; }
    const char* TvRegistered() const { return m_tvRegistered; }
    const char* CatvRegistered() const { return m_catvRegistered; }
    int AdjustIndex() const { return m_adjustIndex; }
    int Adjustment(int index) const;
    bool AlwaysOnTop() const { return m_alwaysOnTop != 0; }
    bool Muted() const { return m_muted != 0; }
    bool Capturing() const { return m_capturing != 0; }
    bool ShownPressed() const { return m_shownPressed != 0; }
    int ActiveButton() const { return m_activeButton; }
    CCoverWnd* Cover() const { return m_cover; }
    CMixer& Mixer() { return m_mixer; }
    bool DigitTimerRunning() const;
    // Runs the digit-entry time-out as timer 100 would (tests).
    void FireTimer(UINT id) { OnTimer(id); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The channel state as the store holds it after a load or store.
    struct ChannelState {
        int source;
        int tvChannel;
        int catvChannel;
        std::string tvRegistered;
        std::string catvRegistered;
        friend bool operator==(const ChannelState&, const ChannelState&) = default;
    };
    ChannelState CurrentChannelState() const;

    void LoadSkin();
    void PaintDisplay(class QPainter& painter) const;
    bool ShowToolTip(QObject* watched, class QHelpEvent* help);

    void OnKeyDown(WORD virtualKey, LPARAM lParam);
    // Draws up the button a key showed pressed, if it still shows so.
    void EndKeyFeedback();
    void OnSysKeyDown(WORD virtualKey);
    void OnTimer(UINT id);
    void OnTunerCommand(WPARAM code, LPARAM argument);
    void OnMixerChange();
    void SendTunerCommand(WPARAM code, LPARAM argument);

    void ShowAndStoreChanges();
    void ExitAction();
    void SelectSource(int source);
    bool InBand(int channel) const;
    void SelectChannel(int channel);
    void AbandonDigitEntry();
    void StepChannel(bool up);
    void EnterDigit(int index);
    void SetRegistration(char mark);
    void ChangeAdjustment(int delta);
    int LineSelector() const;

    HWND m_videoWnd = 0;
    int m_source = 0;
    int m_volume = 2;
    int m_audioSelection = 0;
    int m_tvChannel = 11;
    int m_catvChannel = 11;
    int m_savedChannel = 0;
    int m_digitState = 0;
    char m_tvRegistered[71] = {};
    char m_catvRegistered[127] = {};
    int m_adjustIndex = 0;
    int m_bright = 127;
    int m_contrast = 127;
    int m_hue = 127;
    int m_saturation = 127;
    int m_alwaysOnTop = 0;
    int m_muted = 0;
    int m_capturing = 0;
    int m_activeButton = -1;
    int m_shownPressed = 0;
    QPixmap m_faceUp;             // bitmap 130
    QPixmap m_faceDown;           // bitmap 131
    QPixmap m_glyphs;             // bitmap 132
    CCoverWnd* m_cover = nullptr; // child, owned through Qt's parent
    CMixer m_mixer;
    WindowTimers* m_timers = nullptr;  // child
    QTimer* m_feedbackTimer = nullptr; // child: ends a key's press feedback
    int m_feedbackButton = -1;         // the button a key shows pressed, -1 for none
    QTimer* m_storeTimer = nullptr;    // child: stores the channel changes (StoreChannelChanges)
    ChannelState m_stored{};
    std::function<void(QWidget*)> m_showAbout;
    QPoint m_dragOffset;     // dragging by the face: the cursor's offset from the window's corner
    bool m_dragging = false; // moving the window ourselves (no window manager move)
    bool m_dragPending = false; // pressed on the face; the move starts with the first motion
};
