#include "remote/CMainFrame.h"

#include "common/LanguageModule.h"
#include "common/RemotePortSettings.h"
#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UserChannel.h"
#include "platform/ui/WindowMessage.h"
#include "common/SettingsKey.h"
#include "platform/x11/WindowSearch.h"
#include "remote/Autostart.h"
#include "remote/CAboutDlg.h"
#include "remote/ProgramStart.h"
#include "remote/RemoteArtwork.h"
#include "remote/RemoteResources.h"
#include "platform/x11/SessionDisplay.h"
#include "remote/UinputKeys.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Flags of a synthetic key-down as the receiver has always sent it; X ignores them.
constexpr DWORD kKeyDownFlags = 0xE0;

// Text `number` of kRemoteTexts in the language in use.
QString RemoteString(UINT number) {
    for (const RemoteText& text : kRemoteTexts)
        if (text.number == number)
            return langmodule::Text(number, QString::fromUtf8(text.text));
    return QString();
}

QString MenuText(const RemoteMenuItem& item) {
    return langmodule::Text(textnum::RemoteMenuText(item.id), QString::fromUtf8(item.text));
}

// The group whose members may open `devicePath`: the device's own group, else the usual
// group of serial ports (also for a device of the superuser's group, which is no advice).
QString GroupOf(const std::string& devicePath) {
    struct stat st {};
    if (stat(devicePath.c_str(), &st) == 0 && st.st_gid != 0) {
        if (const group* g = getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr)
            return QString::fromLocal8Bit(g->gr_name);
    }
    return QString::fromUtf8(kDefaultSerialGroup);
}

} // namespace

CMainFrame::CMainFrame(std::string programFolder)
    : QWidget(nullptr), m_programFolder(std::move(programFolder)) {}

CMainFrame::~CMainFrame() {
    // The readers must stop using this window before it goes.
    m_receivers.clear();
    m_port.reset();
}

bool CMainFrame::Create() {
    setWindowTitle(QString::fromUtf8(kFrameTitle));
    if (HwndOf(this) == 0)
        return false;
    return OnCreate() == 0;
}

int CMainFrame::OnCreate() {
    LoadRemoteArtwork();
    // In a Wayland session XTest reaches only X programs; a virtual keyboard reaches all.
    if (sessiondisplay::WaylandSession() && access("/dev/uinput", W_OK) == 0) {
        const int fd = UinputKeys::Open();
        if (fd >= 0)
            m_keys = std::make_unique<UinputKeys>(fd);
    }
    if (!m_keys)
        m_keys = std::make_unique<XTestKeys>();
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/remote/icon128.png")), this);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                LPARAM mouse = 0;
                if (reason == QSystemTrayIcon::Context)
                    mouse = WM_RBUTTONDOWN;
                else if (reason == QSystemTrayIcon::DoubleClick)
                    mouse = WM_LBUTTONDBLCLK;
                else if (reason == QSystemTrayIcon::Trigger)
                    mouse = WM_LBUTTONDOWN;
                SendMessage(static_cast<QObject*>(this), WM_TRAY_NOTIFY, IDR_MAINFRAME, mouse);
            });
    // Without a notification area the icon simply does not appear; the receiver runs on.
    m_trayIcon->show();
    BuildMenu();
    m_portIndex = settings::ReadPortIndex();
    m_port = std::make_unique<CRemotePort>(this);
    AddMachineReceivers();
    OpenPort(settings::kPortNames[m_portIndex != 0 ? 1 : 0]);
    return 0;
}

void CMainFrame::BuildMenu() {
    m_popupMenu = std::make_unique<QMenu>();
    auto add = [this](QMenu* menu, const RemoteMenuItem& item) {
        QAction* action = menu->addAction(MenuText(item));
        action->setData(item.id);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        return action;
    };
    add(m_popupMenu.get(), kShowVersionItem);
    QMenu* ports = m_popupMenu->addMenu(RemoteString(textnum::kRemoteMenuPorts));
    for (const RemoteMenuItem& item : kPortItems)
        add(ports, item)->setCheckable(true);
    add(m_popupMenu.get(), kStartWithDesktopItem)->setCheckable(true);
    m_popupMenu->addSeparator();
    add(m_popupMenu.get(), kQuitItem);
    connect(m_popupMenu.get(), &QMenu::aboutToShow, this, &CMainFrame::UpdatePortItems);
    connect(m_popupMenu.get(), &QMenu::aboutToShow, this, &CMainFrame::UpdateStartItem);
    UpdateStartItem();
}

QAction* CMainFrame::MenuAction(UINT id) const {
    if (!m_popupMenu)
        return nullptr;
    for (QAction* action : m_popupMenu->findChildren<QAction*>()) {
        if (action->data().toUInt() == id && !action->menu())
            return action;
    }
    return nullptr;
}

void CMainFrame::UpdatePortItems() {
    if (QAction* com1 = MenuAction(ID_PORT_COM1))
        com1->setChecked(m_portIndex == 0);
    if (QAction* com2 = MenuAction(ID_PORT_COM2))
        com2->setChecked(m_portIndex == 1);
}

void CMainFrame::UpdateStartItem() {
    if (QAction* start = MenuAction(ID_START_WITH_DESKTOP))
        start->setChecked(Autostart(m_programFolder).IsEnabled());
}

void CMainFrame::SetStartWithDesktop(bool start) {
    const Autostart autostart(m_programFolder);
    if (start)
        autostart.Enable();
    else
        autostart.Disable();
    // What the desktop will do is what the entry says, whatever the write achieved.
    const bool enabled = autostart.IsEnabled();
    settings::SettingsKey(settings::kRemoteKey)
        .WriteNumber(settings::kStartWithDesktop, enabled ? 1 : 0);
    UpdateStartItem();
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK || mouseMessage == WM_RBUTTONDOWN) {
        UpdatePortItems();
        UpdateStartItem();
        m_popupMenu->popup(QCursor::pos());
    }
    return 1;
}

void CMainFrame::OnCommand(UINT id) {
    switch (id) {
    case ID_SHOW_VERSION: {
        CAboutDlg about;
        about.exec();
        break;
    }
    case ID_QUIT:
        SendMessage(static_cast<QObject*>(this), WM_CLOSE, 0, 0);
        break;
    case ID_PORT_COM1:
        SwitchPort(0, settings::kPortNames[0]);
        break;
    case ID_PORT_COM2:
        SwitchPort(1, settings::kPortNames[1]);
        break;
    case ID_START_WITH_DESKTOP:
        SetStartWithDesktop(!Autostart(m_programFolder).IsEnabled());
        break;
    default:
        break;
    }
}

void CMainFrame::SwitchPort(int index, const char* portName) {
    m_portIndex = index;
    settings::WritePortIndex(m_portIndex);
    if (m_port->IsConnected())
        m_port->Close();
    OpenPort(portName);
    // The check marks follow at once, for the menu window that stays open.
    UpdatePortItems();
}

void CMainFrame::OpenPort(const char* portName) {
    // A missing or busy port leaves the receiver without input, silently; the tip says so.
    // A port this user may not open says so in a box (OnPortDenied).
    m_port->Open(portName, 9600, 0, 8, 0);
    UpdateTrayTip();
}

QString CMainFrame::TipText() const {
    if (!m_port)
        return RemoteString(textnum::kRemoteTrayTip);
    const auto state = [](bool attached) {
        return RemoteString(attached ? textnum::kRemoteAttached : textnum::kRemoteDetached);
    };
    QString tip = RemoteString(textnum::kRemoteTrayTip) + u'\n' +
                  QString::fromStdString(m_port->PortName()) + QStringLiteral(": ") +
                  state(m_port->IsReceiverAttached());
    for (const auto& receiver : m_receivers)
        tip += u'\n' + QString::fromStdString(receiver->Name()) + QStringLiteral(": ") +
               state(receiver->Attached());
    return tip;
}

void CMainFrame::AddReceiver(StreamReceiver::Kind kind, int fd, const std::string& name) {
    m_receivers.push_back(std::make_unique<StreamReceiver>(this, kind, fd, name));
    UpdateTrayTip();
}

void CMainFrame::AddMachineReceivers() {
    for (const std::string& device : keyreceivers::KernelRemoteDevices()) {
        const int fd = keyreceivers::OpenEventDevice(device);
        if (fd >= 0)
            AddReceiver(StreamReceiver::Kind::Evdev, fd, device);
    }
    const std::string lirc = keyreceivers::LircSocketPath();
    const int fd = keyreceivers::ConnectLirc(lirc);
    if (fd >= 0)
        AddReceiver(StreamReceiver::Kind::Lirc, fd, lirc);
}

void CMainFrame::UpdateTrayTip() {
    if (!m_port)
        return;
    if (m_trayIcon != nullptr)
        m_trayIcon->setToolTip(TipText());
    if (m_menuWindowState != nullptr)
        m_menuWindowState->setText(TipText());
}

void CMainFrame::ShowMenuWindow() {
    if (m_exited || !m_popupMenu)
        return;
    if (!m_menuWindow) {
        m_menuWindow = std::make_unique<QWidget>();
        m_menuWindow->setWindowTitle(RemoteString(textnum::kRemoteAppTitle));
        m_menuWindow->setWindowIcon(QIcon(QStringLiteral(":/remote/icon128.png")));
        auto* layout = new QVBoxLayout(m_menuWindow.get());
        m_menuWindowState = new QLabel(TipText(), m_menuWindow.get());
        layout->addWidget(m_menuWindowState);
        // The menu's items in its order; the port submenu's items under its title.
        const auto addButton = [&](UINT id) {
            QAction* action = MenuAction(id);
            if (action == nullptr)
                return;
            auto* button = new QToolButton(m_menuWindow.get());
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
        };
        addButton(ID_SHOW_VERSION);
        layout->addWidget(new QLabel(RemoteString(textnum::kRemoteMenuPorts), m_menuWindow.get()));
        for (const RemoteMenuItem& item : kPortItems)
            addButton(item.id);
        addButton(ID_START_WITH_DESKTOP);
        addButton(ID_QUIT);
    }
    UpdatePortItems();
    UpdateStartItem();
    m_menuWindow->show();
    m_menuWindow->raise();
    m_menuWindow->activateWindow();
}

void CMainFrame::OnRemoteKey(WORD vk) {
    if (!m_keys)
        return; // not created yet
    if (vk != VK_MENU) {
        // A press and a release: a key left down would autorepeat and run the tuner away.
        // Code 0 (a byte outside the table) names no key and presses nothing.
        m_keys->Press(vk);
        return;
    }
    PressPowerKey();
}

void CMainFrame::PressPowerKey() {
    // The tuner's title is its own, or its language module's when it shows one.
    const std::optional<QString> translated = langmodule::ModuleString(textnum::kVideoTitle);
    if (FindWindowA(nullptr, kTunerTitle) != 0 ||
        (translated && FindWindowA(nullptr, translated->toUtf8().constData()) != 0)) {
        // The tuner's panel takes Alt with keypad plus as its exit key.
        m_keys->Send(VK_MENU, kKeyDownFlags);
        m_keys->Send(VK_ADD, kKeyDownFlags);
        m_keys->Send(VK_ADD, KEYEVENTF_KEYUP);
        m_keys->Send(VK_MENU, KEYEVENTF_KEYUP);
        return;
    }
    // A tuner of this user that the X display does not show (on another display, or this
    // receiver runs where X cannot be searched) is asked to end through its socket.
    if (userchannel::Send(QString::fromUtf8(kTunerChannelName), kTunerQuitRequest))
        return;
    // A tuner started by an earlier press that shows no window yet is still starting (or, after
    // the exit key, still ending): one start per press would pile up tuners that each refuse
    // to run beside the first.
    if (m_tunerRunning && m_tunerRunning->load())
        return;
    auto running = std::make_shared<std::atomic<bool>>(false);
    const int started = ProgramStart::Start(m_programFolder, kTunerProgram, running);
    if (started == 0)
        m_tunerRunning = std::move(running);
    else if (started == ENOENT)
        MessageBox(nullptr, RemoteString(textnum::kRemoteCannotRunTuner),
                   RemoteString(textnum::kRemoteAppTitle), MB_OK);
}

void CMainFrame::OnClose() {
    settings::WritePortIndex(m_portIndex);
    m_port->Close();
    m_receivers.clear();
    if (m_trayIcon != nullptr)
        m_trayIcon->hide();
    // Quit may come from the menu window's own button: it goes once that click has returned.
    m_menuWindowState = nullptr;
    if (m_menuWindow) {
        m_menuWindow->hide();
        m_menuWindow.release()->deleteLater();
    }
    // Quit is chosen from inside the menu's own event handling: the menu goes once that
    // handling has returned.
    m_popupMenu.release()->deleteLater();
    m_port.reset();
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::EventType())
        return QWidget::event(event);
    auto* message = static_cast<WindowMessageEvent*>(event);
    switch (message->message) {
    case WM_REMOTE_KEY:
        OnRemoteKey(static_cast<WORD>(message->wParam));
        break;
    case WM_TRAY_NOTIFY:
        message->result = OnTrayNotify(message->wParam, message->lParam);
        break;
    case WM_CLOSE:
        close();
        break;
    default:
        break;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_exited) {
        m_exited = true;
        OnClose();
        emit Exited();
    }
    event->accept();
}

void CMainFrame::Queue(std::function<void()> call) {
    m_readerCalls.Post(std::move(call));
}

LRESULT CMainFrame::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(static_cast<QObject*>(this), message, wParam, lParam);
}

void CMainFrame::ShowPortMessage(const std::string& text) {
    // The reader words it with the built-in text; the language in use words it here.
    QString shown = QString::fromStdString(text);
    const QString builtIn = QString::fromUtf8(kPortInitFailed);
    if (shown.startsWith(builtIn))
        shown = RemoteString(textnum::kRemotePortInitFailed) + shown.mid(builtIn.size());
    MessageBox(nullptr, shown, RemoteString(textnum::kRemoteAppTitle), MB_OK);
}

void CMainFrame::OnPortDenied(const std::string& devicePath) {
    // Once per start: the reader keeps trying, and the fix needs a new login anyway.
    if (m_deniedShown)
        return;
    m_deniedShown = true;
    const QByteArray group = GroupOf(devicePath).toLocal8Bit();
    const QString text =
        QString::asprintf(RemoteString(textnum::kRemotePortDenied).toUtf8().constData(),
                          devicePath.c_str(), group.constData(), group.constData());
    MessageBox(nullptr, text, RemoteString(textnum::kRemoteAppTitle), MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnReceiverChanged() {
    // Queued by the reader: the port may have been closed and released since.
    UpdateTrayTip();
}
