// The panel as the program creates it: on the machine's mixer devices, with the About dialog
// behind the logo button.

#include "tuner/panel/PanelWnd.h"

#include "tuner/video/AboutDlg.h"

CPanelWnd::CPanelWnd() : CPanelWnd(MixerSystem::MachineDevices()) {
    SetAboutBox([](QWidget*) {
        CAboutDlg about;
        about.exec();
    });
}
