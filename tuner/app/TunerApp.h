#pragma once

// The tuner's application object: start-up checks, the language module, placing, creating,
// linking and showing the video window and the control panel, and storing their placement
// at exit. Exactly one exists per run (see main.cpp).
//
// Thread: the user-interface thread, with the QApplication already constructed.

#include "platform/base/Win32Types.h"
#include "platform/ui/UserChannel.h"
#include "tuner/app/InstanceLock.h"

#include <memory>

class CVideoWnd;
class CPanelWnd;
class QWidget;

class CTunerApp {
public:
    CTunerApp();
    ~CTunerApp();
    CTunerApp(const CTunerApp&) = delete;
    CTunerApp& operator=(const CTunerApp&) = delete;

    // The start-up sequence. FALSE when a start-up check refused the start, or an exit signal
    // came before the panel was created: the caller then ends the process at once with exit
    // code 0, before any window is shown and with nothing stored.
    BOOL InitInstance();
    // After the message loop: stores the placement and deletes both windows. The process's
    // exit code.
    int ExitInstance();
    // Stores both windows' placement (a minimised panel or a maximised video window keeps its
    // stored one). While the program runs this happens on its own once a move, a resize or a
    // change of state has ended, when the placement differs from the one last stored.
    void StorePlacement();

    // The single-instance and colour-depth checks, with their message boxes. True when
    // start-up may go on. A running tuner is the holder of the display's InstanceLock, or
    // failing that a window titled with string 102, the program's own or its language
    // module's; once the checks pass this application holds the lock for its run. On a
    // Wayland compositor, where no X display shows the windows, a running tuner is one of
    // this user's that serves the tuner's local socket: the check takes the socket for this
    // run (m_channel).
    bool CheckStartup();
    // The colour-depth part of CheckStartup for a screen of `bits` bits per pixel: below 8
    // refused, 8 to 15 asked, 16 and more accepted.
    bool CheckColourDepth(int bits);
    static int ScreenDepth();
    // Makes LangDll.rcc of the program's own folder the resource module, unless the locale's
    // language is Korean.
    void LoadLanguageModule();

    CVideoWnd* m_pVideoWnd = nullptr;
    CPanelWnd* m_pPanelWnd = nullptr;
    QWidget* m_pMainWnd = nullptr; // the video window once shown
    InstanceLock m_instanceLock;
    // The tuner's local socket of this user (common/TunerCommand.h); main serves it.
    UserChannelServer m_channel;

private:
    class PlacementWatch;
    std::unique_ptr<PlacementWatch> m_placementWatch;
};
