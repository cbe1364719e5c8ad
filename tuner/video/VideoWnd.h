#pragma once

// The video window: the program's main window. It shows the live picture inside a drawn bezel,
// owns the capture engine and carries out the tuner commands the panel (or any other program,
// through an X client message) sends it.
//
// Thread: user-interface thread only. Window messages (WM_TUNER_COMMAND, WM_DESTROY and
// WM_LBUTTONDBLCLK from the panel, WM_TIMER from the engine) arrive as WindowMessageEvent
// through SendMessage; a scan worker's send blocks until the command has been carried out here.

#include "platform/base/Win32Types.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCaptureEngine;
class CCaptureStatusDlg;
class ScanReportTarget;
class EngineHost;
class MixerDevice;
class TunerCommandReceiver;
class WindowTimers;

class CVideoWnd : public QWidget {
public:
    // Builds the engine for this window over `host`, the engine's host on this window; called
    // once, during Create.
    using EngineFactory =
        std::function<std::unique_ptr<CCaptureEngine>(std::unique_ptr<EngineHost> host)>;

    // The window on the machine's capture devices (the engine's default device set).
    CVideoWnd();
    // The window on the engine that `makeEngine` builds (tests pass the fake driver's devices).
    explicit CVideoWnd(EngineFactory makeEngine);
    ~CVideoWnd() override;

    // Makes the window: no caption, a sizing border, no close command, minimum 128 x 100,
    // placed at `rect`, not yet shown; then the creation sequence (frame bitmap, engine,
    // profile, preview, picture values, stored input and channel). `parent` and `id` are
    // accepted and not used.
    BOOL Create(const QString& title, const RECT& rect, QWidget* parent = nullptr, UINT id = 0);

    // The control panel: target of forwarded keys and of the commands this window sends.
    void SetPanelWnd(HWND panel) { m_panelWnd = panel; }
    HWND PanelWnd() const { return m_panelWnd; }
    // Where commands from other programs (the X client message) go before this window's own
    // dispatch: `route` says whether it took the command. The program hands the panel the
    // commands that change what the panel shows, so its display follows them.
    void SetOutsideRoute(std::function<bool(WPARAM code, LPARAM argument)> route);
    // A command another program sent through the tuner's local socket: carried out as the X
    // client message is (the route first, later from the event loop).
    void CommandFromOutside(WPARAM code, LPARAM argument);
    // A scan another program asked for through the tuner's local socket, reporting to
    // `target`: as TC_SCAN_TV (band 0) or TC_SCAN_CATV (band 1) from the event loop; a scan
    // that cannot start tells the target its end at once.
    void ScanFromOutside(std::unique_ptr<ScanReportTarget> target, int band);
    // Closes the capture progress dialog as its Escape does (the capture ends): false when
    // none is open.
    bool CloseCaptureStatus();
    // The mixer devices of the settings sheet's audio page, device 0 first; until set, the
    // machine's (tests pass the panel's in-memory device).
    void SetMixerDevices(std::vector<std::shared_ptr<MixerDevice>> devices) {
        m_mixerDevices = std::move(devices);
    }

    // How the window asks for the program's exit when the exit key reaches its capture
    // progress dialog, which holds the keys while a capture without limit runs. It is called
    // once that capture has ended and is to run the exit path later, from the program's own
    // event loop. Without one, the key only ends the capture.
    void SetExitRequest(std::function<void()> request) { m_requestExit = std::move(request); }

    // The command dispatch of WM_TUNER_COMMAND: unknown codes are ignored. The result goes
    // back to the sender: for TC_SCAN_TV and TC_SCAN_CATV 1 when the scan started (0 without
    // an engine, or while another scan runs), for TC_GET_TUNING the engine's input and channel
    // (TuningAnswer; 0 without an engine), 0 for every other code. While a box or dialog
    // opened by a command (or any other modal window) is open, TC_SETTINGS, TC_CAPTURE and
    // TC_EMPTY_NOTICE are not carried out (a TC_CAPTURE is then answered at once unless a
    // capture runs); every other command is.
    LRESULT OnTunerCommand(WPARAM code, LPARAM argument);
    // TC_SCAN_TV (band 0) and TC_SCAN_CATV (band 1): 1 when the scan started.
    LRESULT StartScan(HWND target, int band);

    void PlaceVideo();
    void RunCapture();
    void OpenSettings();
    void LoadVideoSettings();
    void SaveVideoSettings();
    void LoadChannelSettings();

    // The picture rectangle (left, top, width, height) for a client area of w x h.
    static RECT PictureRect(int w, int h, bool maximised);

    // State, for the application and tests. Engine() is null before Create and after teardown.
    CCaptureEngine* Engine() const { return m_engine.get(); }
    // A capture sequence has started a capture that has not ended yet.
    bool CaptureRunning() const { return m_capture != CaptureRun::None; }
    int AdjustIndex() const { return m_adjustIndex; }
    int AlwaysOnTop() const { return m_alwaysOnTop; }
    bool TornDown() const { return m_tornDown; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT id);
    void OnDestroy();
    void ToggleMaximised();
    void OnRightButtonDown();
    void SetTopmost(bool on);
    void SetAdjustment(int index, int value);
    void SetVideoPosition(const RECT& r);
    void SendToPanel(WPARAM code, LPARAM argument);
    bool ModalCommandAllowed() const;

    // The capture sequence's end, the one place a started capture ends: the capture stops
    // (its file is finalised), the picture goes to `picture`, the panel is answered, then the
    // report or, when the file could not take the capture, the failure box; no box when the
    // program is ending.
    enum class CaptureEnd { Tell, Silently };
    void EndCapture(const RECT& picture, CaptureEnd how);
    // WM_USER + 1 from the graph: a capture whose file takes no more ends now.
    void OnGraphNotify();
    // Once a second during a time-limited capture: the progress dialog's free-space test.
    void OnCaptureWatch(UINT id);

    EngineFactory m_makeEngine;
    std::unique_ptr<CCaptureEngine> m_engine;
    HWND m_panelWnd = 0;
    QImage m_frameDC; // the frame bitmap (134), kept for the window's lifetime
    int m_adjustIndex = 0;
    int m_reserved = 0; // kept at 0, not otherwise used
    int m_alwaysOnTop = 0;
    // A left press waiting for the first motion to become a window-manager move (no edges) or
    // resize (the edges pressed on).
    bool m_dragPending = false;
    Qt::Edges m_dragEdges;
    bool m_tornDown = false;
    std::unique_ptr<TunerCommandReceiver> m_receiver;
    int m_commandLoops = 0; // boxes and dialogs of commands open now (nested loops)
    std::optional<std::vector<std::shared_ptr<MixerDevice>>> m_mixerDevices;

    // The running capture of the capture sequence. Set when the capture has started, cleared by
    // EndCapture: a started capture is ended, and the panel answered, exactly once.
    enum class CaptureRun { None, Limited, Unlimited };
    CaptureRun m_capture = CaptureRun::None;
    QString m_captureFile;                   // where it writes, for the free-space test
    RECT m_capturePicture{};                 // the picture rectangle computed at its start
    QPointer<CCaptureStatusDlg> m_statusDlg; // open while a capture without limit runs
    WindowTimers* m_captureWatch = nullptr;  // free-space test of a time-limited capture
    std::function<void()> m_requestExit;
};
