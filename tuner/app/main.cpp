// VondraTV: the tuner viewer.

#include "common/StoreMessages.h"
#include "platform/store/Registry.h"
#include "common/TunerCommand.h"
#include "platform/ui/UserChannel.h"
#include "platform/x11/SessionDisplay.h"
#include "platform/x11/WindowSearch.h"
#include "tuner/app/DisplayLoss.h"
#include "tuner/app/ExitSignals.h"
#include "tuner/app/TunerChannel.h"
#include "tuner/app/TunerApp.h"
#include "tuner/panel/PanelWnd.h"
#include "tuner/video/VideoWnd.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The panel's exit button: the program's one way out.
constexpr int kExitButton = 0;

// The program on its QApplication: the start, the event loop, the end. Every object of the
// program has gone when it returns the exit code.
int Run(QApplication& application) {
    displayloss::Install();
    // Closing the last window ends nothing: only the panel's exit action ends the program.
    application.setQuitOnLastWindowClosed(false);

    // Made before theApp, so a box that the windows' teardown shows is still dismissed.
    ExitSignals exitSignals;
    // What the settings store meets (a lock held by another program, a store it cannot write
    // or has set aside) reaches the user in a box; an exit signal ends any wait for the store.
    storemsg::Install("VondraTV");
    store::SetWaitInterrupt(&ExitSignals::Received);
    CTunerApp theApp;
    if (!theApp.InitInstance())
        return 0;
    exitSignals.SetExitAction([&theApp] {
        if (theApp.m_pPanelWnd)
            theApp.m_pPanelWnd->PressButton(kExitButton);
    });
    // This user's other programs (the remote receiver, vondra-command, wherever they run) find
    // the tuner by its socket and tell it what they would tell its windows over X. On a
    // Wayland compositor the start-up check has taken the socket already; on X a tuner of the
    // same user serving it (on another display) keeps it.
    theApp.m_channel.Listen(QString::fromUtf8(kTunerChannelName));
    const TunerChannel channel(theApp.m_channel, theApp,
                               [&exitSignals] { exitSignals.RequestExit(); });
    // The exit key that the capture progress dialog takes ends the program the same way, once
    // the capture has ended.
    if (theApp.m_pVideoWnd)
        theApp.m_pVideoWnd->SetExitRequest([&exitSignals] { exitSignals.RequestExit(); });
    displayloss::Install(); // ahead of the exit handlers made during the start
    application.exec();
    const int code = theApp.ExitInstance();
    // The last settings are written: a store that refused them says so before the end.
    storemsg::ShowPending();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // First of all: from here on SIGTERM, SIGINT and SIGHUP never end the process by their
    // default action, however early they come (see ExitSignals).
    ExitSignals::Catch();
    // The X display when there is one: the windows are found by title there and the picture is
    // drawn by X video sinks. Without one, a Wayland compositor, where the picture is painted
    // from the frames. Another platform the user chose still needs the X display.
    const sessiondisplay::Kind display = sessiondisplay::Choose();
    if (display == sessiondisplay::Kind::None ||
        (display == sessiondisplay::Kind::Other && !DisplayAvailable())) {
        std::fprintf(stderr, "VondraTV: cannot open a display; it needs an X11 or Wayland "
                             "desktop.\n");
        return 1;
    }
    auto* application = new QApplication(argc, argv);
    const int code = Run(*application);
    // Qt's Wayland client can wait for good while it disconnects (its event thread waits for a
    // read that never comes), which would leave the process behind, never ending. Everything of
    // the program has ended and is stored by now, so on Wayland the process ends without that
    // teardown.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        _exit(code);
    }
    delete application;
    return code;
}
