// The panel as the program creates it: on the machine's mixer devices, with the About dialog of
// the video window's folder behind the logo button. Here, with the program, because the panel's
// own folder sits below the video window's and includes none of its headers.

#include "tuner/panel/PanelWnd.h"

#include "tuner/video/AboutDlg.h"

CPanelWnd::CPanelWnd() : CPanelWnd(MixerSystem::MachineDevices()) {
    SetAboutBox([](QWidget*) {
        CAboutDlg about;
        about.exec();
    });
}
