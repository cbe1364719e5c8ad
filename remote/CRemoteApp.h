#pragma once

// The receiver's application object: lets only one copy run and creates the hidden frame,
// which lives until the program ends.

#include <memory>

class CMainFrame;
class UserChannelServer;

class CRemoteApp {
public:
    CRemoteApp();
    ~CRemoteApp();
    CRemoteApp(const CRemoteApp&) = delete;
    CRemoteApp& operator=(const CRemoteApp&) = delete;

    // True to run the event loop; false when another copy runs (nothing is shown) or the
    // frame cannot be created. Needs the QApplication. Another copy is one whose frame is on
    // this X display, or one this user runs anywhere (its local socket answers). With
    // `showMenu` the menu window opens: this copy's, or the running copy's, asked through its
    // socket.
    bool InitInstance(bool showMenu = false);

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }

private:
    std::unique_ptr<UserChannelServer> m_channel; // the socket "sigwake" of this user
    std::unique_ptr<CMainFrame> m_mainFrame;
};
