#include "tuner/settings/ChannelSetup.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <cstring>

namespace {

// The channels of each band, and the length of its registration string.
struct Band {
    int first;
    int last;
    int length;
};
constexpr Band kTerrestrial{2, 69, settings::kTVLength};
constexpr Band kCable{1, 125, settings::kCATVLength};

// A stored string shorter than its band reads as unregistered past its end; the page keeps
// both strings at their full length, so an edit there is stored too.
void PadToLength(char* text, int length) {
    const int stored = static_cast<int>(std::strlen(text));
    for (int i = stored; i < length; ++i)
        text[i] = '0';
    text[length] = '\0';
}

} // namespace

CChannelSetup::CChannelSetup(QWidget* videoWnd) : CPropertyPage(IDD), m_videoWnd(videoWnd) {
    // Data exchange: control binding only.
    m_registeredList = Item<QListWidget>(IDC_REGISTERED);
    m_unregisteredList = Item<QListWidget>(IDC_UNREGISTERED);
    m_scanButton = Item<QPushButton>(IDC_SCAN);
    m_scanProgress = Item<QProgressBar>(IDC_SCAN_PROGRESS);

    connect(Item<QPushButton>(IDC_REGISTER), &QPushButton::clicked, this, [this] {
        RegisterSelected();
        FillLists();
    });
    connect(Item<QPushButton>(IDC_UNREGISTER), &QPushButton::clicked, this, [this] {
        UnregisterSelected();
        FillLists();
    });
    connect(Item<QPushButton>(IDC_REGISTER_ALL), &QPushButton::clicked, this, [this] {
        RegisterAll();
        FillLists();
    });
    connect(Item<QPushButton>(IDC_UNREGISTER_ALL), &QPushButton::clicked, this, [this] {
        UnregisterAll();
        FillLists();
    });
    connect(Item<QPushButton>(IDC_RESTORE), &QPushButton::clicked, this,
            &CChannelSetup::RestoreInitial);
    // The checked state, not the click: the arrow keys and an assistive tool's toggle change it
    // without a click.
    for (int id : {IDC_TV, IDC_CATV})
        connect(Item<QRadioButton>(id), &QRadioButton::toggled, this, [this, id](bool checked) {
            if (checked)
                OnBand(id);
        });
    connect(m_scanButton, &QPushButton::clicked, this, &CChannelSetup::OnScan);
}

BOOL CChannelSetup::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CheckRadioButton(IDC_TV, IDC_CATV, IDC_TV);
    LoadRegistrations();
    m_cableMode = 0;
    std::memcpy(m_tvInitial, m_tvRegistered, sizeof m_tvInitial);
    std::memcpy(m_catvInitial, m_catvRegistered, sizeof m_catvInitial);
    FillLists();
    ShowScanState();
    return TRUE;
}

void CChannelSetup::OnOK() {
    StopScan();
    SaveRegistrations();
}

void CChannelSetup::OnCancel() {
    StopScan();
}

void CChannelSetup::LoadRegistrations() {
    const settings::SettingsKey key(settings::kChannelKey);
    key.ReadString(settings::kTV, m_tvRegistered, settings::kTVBufferSize, settings::kDefaultTV);
    key.ReadString(settings::kCATV, m_catvRegistered, settings::kCATVBufferSize,
                   settings::kDefaultCATV);
    PadToLength(m_tvRegistered, settings::kTVLength);
    PadToLength(m_catvRegistered, settings::kCATVLength);
}

void CChannelSetup::SaveRegistrations() {
    const settings::SettingsKey key(settings::kChannelKey);
    key.WriteString(settings::kTV, m_tvRegistered);
    key.WriteString(settings::kCATV, m_catvRegistered);
}

char* CChannelSetup::BandString() {
    return m_cableMode ? m_catvRegistered : m_tvRegistered;
}

int CChannelSetup::FirstChannel() const {
    return m_cableMode ? kCable.first : kTerrestrial.first;
}

int CChannelSetup::LastChannel() const {
    return m_cableMode ? kCable.last : kTerrestrial.last;
}

int CChannelSetup::RegisteredCount() {
    const char* band = BandString();
    int count = 0;
    for (int channel = FirstChannel(); channel <= LastChannel(); ++channel)
        count += band[channel] == '1' ? 1 : 0;
    return count;
}

void CChannelSetup::FillLists() {
    m_registeredList->clear();
    m_unregisteredList->clear();
    const char* band = BandString();
    for (int channel = FirstChannel(); channel <= LastChannel(); ++channel) {
        QListWidget* list = band[channel] == '1' ? m_registeredList : m_unregisteredList;
        list->addItem(QString::number(channel));
    }
}

void CChannelSetup::MarkSelected(QListWidget* list, char mark) {
    char* band = BandString();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (!item->isSelected())
            continue;
        const int channel = std::atoi(item->text().toLatin1().constData());
        if (channel >= FirstChannel() && channel <= LastChannel())
            band[channel] = mark;
    }
}

void CChannelSetup::RegisterSelected() {
    MarkSelected(m_unregisteredList, '1');
}

void CChannelSetup::UnregisterSelected() {
    MarkSelected(m_registeredList, '0');
}

void CChannelSetup::RegisterAll() {
    std::memset(BandString(), '1', m_cableMode ? kCable.length : kTerrestrial.length);
}

void CChannelSetup::UnregisterAll() {
    std::memset(BandString(), '0', m_cableMode ? kCable.length : kTerrestrial.length);
}

void CChannelSetup::RestoreInitial() {
    // A running scan would register its finds again over the restored band.
    StopScan();
    if (m_cableMode)
        std::memcpy(m_catvRegistered, m_catvInitial, sizeof m_catvRegistered);
    else
        std::memcpy(m_tvRegistered, m_tvInitial, sizeof m_tvRegistered);
    FillLists();
}

void CChannelSetup::OnBand(int id) {
    StopScan();
    m_cableMode = id == IDC_TV ? 0 : 1;
    FillLists();
}

void CChannelSetup::OnTunerCommand(WPARAM /*code*/, LPARAM argument) {
    if (argument < FirstChannel() || argument > LastChannel())
        return;
    if (Scanning() && m_scanFound++ == 0) {
        // The scan's first find replaces the band's registrations.
        m_scanReplaces = RegisteredCount();
        UnregisterAll();
    }
    BandString()[argument] = '1';
    FillLists();
}

LRESULT CChannelSetup::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TUNER_COMMAND:
        ++m_reportDepth;
        OnTunerCommand(wParam, lParam);
        --m_reportDepth;
        return 0;
    case WM_SCAN_PROGRESS:
        ++m_reportDepth;
        OnScanProgress(static_cast<int>(wParam), LOWORD(static_cast<DWORD>(lParam)),
                       HIWORD(static_cast<DWORD>(lParam)));
        --m_reportDepth;
        return 0;
    case WM_SCAN_ENDED:
        ++m_reportDepth;
        OnScanEnded();
        --m_reportDepth;
        return 0;
    default:
        return 0;
    }
}
