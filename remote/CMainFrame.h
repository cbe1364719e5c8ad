#pragma once

// The receiver's hidden frame window, titled "Vondra Sigwake" (the mark a second copy looks
// for). It keeps the tray icon and its pop-up menu, remembers the chosen port ("RmPort"), owns
// the serial reader and turns every remote key into a key press in the focused window; the
// power key ends a running tuner (Alt + keypad plus) or starts one.
//
// The tray icon's tip says whether the receiver's device is attached to the chosen port; the
// reader reopens a device that went away by itself, and tells the frame when it goes and
// comes back. A device this user may not open gives one box per start saying how to get
// the right (the device's group), while the reader keeps trying.
//
// The menu's "start with the desktop" item writes or removes the session's autostart entry
// (Autostart) and records the choice in the store; its check follows the entry.
//
// Thread: everything here runs on the user-interface thread; keys arrive from the reader
// thread as WM_REMOTE_KEY, handed over through the event loop while the reader waits; the
// reader's news of the device arrives through the same queue without the reader waiting.

#include "platform/base/Win32Types.h"
#include "remote/KeyOutput.h"
#include "remote/CallQueue.h"
#include "remote/CRemotePort.h"
#include "remote/KeyReceivers.h"
#include "remote/RemotePortOwner.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

class CMainFrame : public QWidget, public RemotePortOwner {
    Q_OBJECT
public:
    // `programFolder`: where the tuner program is started from (the receiver's own folder).
    explicit CMainFrame(std::string programFolder);
    ~CMainFrame() override;

    // Creates the window (never shown) and runs its creation steps: tray icon, menu, port
    // index, port. False when the window cannot be created.
    bool Create();

    // Handlers of the frame's messages and commands.
    LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
    void OnRemoteKey(WORD vk);
    void OnCommand(UINT id);
    void SwitchPort(int index, const char* portName);
    // The menu-state updates: a check mark on the port in use, and on "start with the
    // desktop" while the session's autostart entry exists.
    void UpdatePortItems();
    void UpdateStartItem();
    // Writes or removes the session's autostart entry and stores the choice.
    void SetStartWithDesktop(bool start);
    // The tray menu as a small window of its own, for desktops without a notification area
    // ("Sigwake --menu"): the receiver's state, then one button per menu item, acting and
    // checked as the menu's items. Shown and raised; made at the first call.
    void ShowMenuWindow();
    QWidget* MenuWindow() const { return m_menuWindow.get(); }

    // A receiver beside the serial port reading `fd` (taken over), shown in the tray tip as
    // `name`. The frame adds the machine's own at creation (kernel infrared receivers, lircd's
    // socket); tests hand it theirs.
    void AddReceiver(StreamReceiver::Kind kind, int fd, const std::string& name);
    // The tray tip's text (also shown at the top of the menu window).
    QString TipText() const;

    // Where the keys go from now on: chosen at creation (uinput when the session is Wayland and
    // /dev/uinput may be written, else XTest); tests hand their own.
    void UseKeyOutput(std::unique_ptr<KeyOutput> keys) { m_keys = std::move(keys); }
    KeyOutput* Keys() const { return m_keys.get(); }

    int PortIndex() const { return m_portIndex; }
    CRemotePort* Port() const { return m_port.get(); }
    QMenu* PopupMenu() const { return m_popupMenu.get(); }
    QAction* MenuAction(UINT id) const;
    QSystemTrayIcon* TrayIcon() const { return m_trayIcon; }

signals:
    // The frame has run its exit steps; the program ends.
    void Exited();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // RemotePortOwner, for the reader.
    void Queue(std::function<void()> call) override;
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowPortMessage(const std::string& text) override;
    void OnReceiverChanged() override;
    void OnPortDenied(const std::string& devicePath) override;

    int OnCreate();
    void OnClose();
    void BuildMenu();
    void PressPowerKey();
    void OpenPort(const char* portName);
    // The tray tip: the program's tip, then the port and whether its receiver is attached, then
    // each further receiver in use (also shown at the top of the menu window).
    void UpdateTrayTip();
    // Finds and starts the kernel infrared receivers and lircd's socket.
    void AddMachineReceivers();

    std::unique_ptr<QMenu> m_popupMenu;
    std::unique_ptr<QWidget> m_menuWindow;
    QLabel* m_menuWindowState = nullptr; // in m_menuWindow
    std::unique_ptr<CRemotePort> m_port;
    std::vector<std::unique_ptr<StreamReceiver>> m_receivers;
    int m_portIndex = 0;                   // 0 COM1, 1 COM2; any other stored number opens COM2
    QSystemTrayIcon* m_trayIcon = nullptr; // child of the frame
    std::unique_ptr<KeyOutput> m_keys;     // XTest, or uinput in a Wayland session
    CallQueue m_readerCalls;               // hand-overs from the reader, run on this thread
    std::string m_programFolder;
    bool m_exited = false;
    bool m_deniedShown = false; // the permission box was shown in this run
    // True while the tuner this frame last started runs: until its window shows, further
    // power keys start nothing (a second start would only be refused by the first).
    std::shared_ptr<std::atomic<bool>> m_tunerRunning;
};
