#include "remote/CRemoteApp.h"

#include "common/LanguageModule.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UserChannel.h"
#include "platform/x11/WindowSearch.h"
#include "remote/CMainFrame.h"
#include "remote/ProgramStart.h"
#include "remote/RemoteResources.h"

#include <QCoreApplication>

CRemoteApp::CRemoteApp() = default;

CRemoteApp::~CRemoteApp() = default;

bool CRemoteApp::InitInstance(bool showMenu) {
    const QString channelName = QString::fromUtf8(kChannelName);
    const auto handOver = [&] {
        if (showMenu)
            userchannel::Send(channelName, kMenuRequest);
        return false;
    };
    if (FindWindowA(nullptr, kFrameTitle) != 0)
        return handOver();
    // One receiver per user, whatever display or platform each start is on (the receiver's
    // port is the machine's). Without a usable socket folder the X check above stands alone.
    if (!userchannel::Folder().isEmpty()) {
        m_channel = std::make_unique<UserChannelServer>();
        if (!m_channel->Listen(channelName)) {
            m_channel.reset();
            return handOver();
        }
    }
    // Off Korean, the texts come from LangDll.rcc beside the program when it is there.
    if (!langmodule::IsKoreanLocale())
        langmodule::Load(QString::fromStdString(ProgramStart::OwnFolder()));
    SetMessageBoxTextLookup(&langmodule::Text);
    m_mainFrame = std::make_unique<CMainFrame>(ProgramStart::OwnFolder());
    if (!m_mainFrame->Create()) {
        m_mainFrame.reset();
        return false;
    }
    // The frame is the main window: its exit ends the program. It is never shown.
    QObject::connect(m_mainFrame.get(), &CMainFrame::Exited, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (m_channel) {
        CMainFrame* frame = m_mainFrame.get();
        QObject::connect(m_channel.get(), &UserChannelServer::Request, frame,
                         [frame](const QByteArray& line) {
                             if (line == kMenuRequest)
                                 frame->ShowMenuWindow();
                         });
    }
    if (showMenu)
        m_mainFrame->ShowMenuWindow();
    return true;
}
