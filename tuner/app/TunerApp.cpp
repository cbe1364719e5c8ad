#include "tuner/app/TunerApp.h"

#include "common/LanguageModule.h"
#include "common/TunerCommand.h"
#include "common/WindowPlacement.h"
#include "platform/ui/MessageBox.h"
#include "tuner/video/RecordingMend.h"
#include "platform/x11/WindowSearch.h"
#include "tuner/app/ExitSignals.h"
#include "tuner/panel/PanelWnd.h"
#include "tuner/resources/TunerResources.h"
#include "tuner/video/VideoWnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace {

// String numbers of the tuner's start-up.
constexpr UINT IDS_VIDEO_TITLE = 102;
constexpr UINT IDS_PANEL_TITLE = 103;
constexpr UINT IDS_ALREADY_RUN = 147;
constexpr UINT IDS_ALREADY_RUN_CAPTION = 148;
constexpr UINT IDS_TOO_FEW_COLOURS = 149;
constexpr UINT IDS_COLOUR_CAPTION = 150;
constexpr UINT IDS_FEW_COLOURS_WARNING = 151;

RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The desktop rectangle of the placement rules: the primary monitor's, so that on several
// monitors the windows are centred on that one and a position stored on another one is not
// taken.
RECT DesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->geometry()) : RECT{0, 0, 0, 0};
}

// A moved window reports every step of the move (a window manager's move, a drag); the move
// has ended once none has come for this long.
constexpr int kPlacementSettleMs = 300;

} // namespace

// Stores the placement once the windows have stopped moving, resizing or changing state.
class CTunerApp::PlacementWatch : public QObject {
public:
    PlacementWatch(CTunerApp& app, std::initializer_list<QWidget*> windows) : m_app(app) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kPlacementSettleMs);
        connect(&m_settle, &QTimer::timeout, this, [this] { m_app.StorePlacement(); });
        for (QWidget* window : windows)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            m_settle.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CTunerApp& m_app;
    QTimer m_settle;
};

CTunerApp::CTunerApp() = default;

CTunerApp::~CTunerApp() {
    m_placementWatch.reset();
    // Normally ExitInstance has deleted both; this covers an early end.
    delete m_pVideoWnd;
    delete m_pPanelWnd;
}

bool CTunerApp::CheckStartup() {
    // The checks come before the language module, so these texts are always the program's own.
    // The lock finds a running tuner whatever its language; the titles find one that holds no
    // lock. Its title is the program's own string 102 or, when a language module lies beside
    // the program, that module's (looked at whatever the locale, for the running tuner may
    // have been started under another one).
    bool running = !m_instanceLock.Acquire();
    if (!running) {
        QStringList titles{tunerres::OwnString(IDS_VIDEO_TITLE)};
        if (const auto translated =
                langmodule::PeekString(QCoreApplication::applicationDirPath(), IDS_VIDEO_TITLE))
            titles << *translated;
        for (const QString& title : titles)
            running = running || FindWindowA(nullptr, title.toUtf8().constData()) != 0;
    }
    // Without an X display showing the windows there is no display-wide mark: the socket's
    // lock is the mark, and a tuner of this user holding it runs already. (A folder that
    // cannot be used refuses nothing, as a display that cannot be reached does.)
    if (!running && QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        !m_channel.Listen(QString::fromUtf8(kTunerChannelName)))
        running = m_channel.HeldElsewhere();
    if (running) {
        MessageBox(nullptr, tunerres::OwnString(IDS_ALREADY_RUN),
                   tunerres::OwnString(IDS_ALREADY_RUN_CAPTION), MB_OK | MB_ICONSTOP);
        return false;
    }
    return CheckColourDepth(ScreenDepth());
}

// The X screen's depth; on a Wayland compositor, which has no X screen, the depth Qt reports
// for the primary screen.
int CTunerApp::ScreenDepth() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return ScreenBitsPerPixel();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

bool CTunerApp::CheckColourDepth(int bits) {
    if (bits < 8) {
        MessageBox(nullptr, tunerres::OwnString(IDS_TOO_FEW_COLOURS),
                   tunerres::OwnString(IDS_COLOUR_CAPTION), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (bits < 16) {
        return MessageBox(nullptr, tunerres::OwnString(IDS_FEW_COLOURS_WARNING),
                          tunerres::OwnString(IDS_COLOUR_CAPTION),
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    return true;
}

void CTunerApp::LoadLanguageModule() {
    // Message boxes from here on take their buttons' texts from the module in use.
    SetMessageBoxTextLookup(&langmodule::Text);
    if (tunerres::IsKoreanLocale())
        return;
    tunerres::LoadLanguageResources(QCoreApplication::applicationDirPath());
}

BOOL CTunerApp::InitInstance() {
    // An exit signal before the panel exists ends the start: there is nothing of the user's to
    // store yet. It is looked for before each step that can show a box or take long; a box open
    // when it comes has been dismissed (see ExitSignals).
    if (ExitSignals::Received() || !CheckStartup() || ExitSignals::Received())
        return FALSE;
    LoadLanguageModule();
    // A recording the last run left unfinished is mended before anything records again.
    recordingmend::MendUnfinished();
    if (ExitSignals::Received())
        return FALSE;

    const settings::WindowPlacement placement = settings::LoadPlacement(DesktopRect());

    m_pVideoWnd = new CVideoWnd();
    m_pPanelWnd = new CPanelWnd();
    // Creation results are not checked: a window that failed to appear is simply not there.
    m_pVideoWnd->Create(tunerres::LoadString(IDS_VIDEO_TITLE), placement.video);
    // The engine's start can show error boxes; the destructor tears the unshown windows and the
    // engine down.
    if (ExitSignals::Received())
        return FALSE;
    m_pPanelWnd->Create(tunerres::LoadString(IDS_PANEL_TITLE), placement.panel);

    m_pVideoWnd->SetPanelWnd(static_cast<HWND>(m_pPanelWnd->winId()));
    m_pPanelWnd->SetVideoWnd(static_cast<HWND>(m_pVideoWnd->winId()));
    // A channel or input that another program tells the video window goes through the panel,
    // as its own keys would, so the panel's display and stored state follow.
    m_pVideoWnd->SetOutsideRoute(
        [panel = QPointer<CPanelWnd>(m_pPanelWnd)](WPARAM code, LPARAM argument) {
            return panel && panel->CommandFromOutside(code, argument);
        });

    m_pVideoWnd->show();
    m_pPanelWnd->show();
    m_pMainWnd = m_pVideoWnd;
    m_placementWatch = std::make_unique<PlacementWatch>(
        *this, std::initializer_list<QWidget*>{m_pVideoWnd, m_pPanelWnd});
    return TRUE;
}

namespace {

// The placement as StorePlacement stores it, to leave an unchanged one unwritten.
struct StoredPlacement {
    RECT panel;
    bool keepPanel;
    RECT video;
    bool keepVideo;
    bool operator==(const StoredPlacement& o) const {
        const auto same = [](const RECT& a, const RECT& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        };
        return same(panel, o.panel) && keepPanel == o.keepPanel && same(video, o.video) &&
               keepVideo == o.keepVideo;
    }
};

std::optional<StoredPlacement> g_lastStored;

StoredPlacement CurrentPlacement(const CVideoWnd* video, const CPanelWnd* panel) {
    // A window that no longer exists keeps its stored placement, like a minimised panel or a
    // maximised video window.
    return {panel ? ToRect(panel->frameGeometry()) : RECT{}, !panel || panel->isMinimized(),
            video ? ToRect(video->frameGeometry()) : RECT{}, !video || video->isMaximized()};
}

void Store(const StoredPlacement& p) {
    settings::SavePlacement(p.panel, p.keepPanel, p.video, p.keepVideo);
    g_lastStored = p;
}

} // namespace

void CTunerApp::StorePlacement() {
    const StoredPlacement now = CurrentPlacement(m_pVideoWnd, m_pPanelWnd);
    if (g_lastStored != now)
        Store(now);
}

int CTunerApp::ExitInstance() {
    m_placementWatch.reset();
    // Written whatever was stored meanwhile.
    Store(CurrentPlacement(m_pVideoWnd, m_pPanelWnd));
    delete m_pVideoWnd;
    m_pVideoWnd = nullptr;
    m_pMainWnd = nullptr;
    delete m_pPanelWnd;
    m_pPanelWnd = nullptr;
    return 0;
}
