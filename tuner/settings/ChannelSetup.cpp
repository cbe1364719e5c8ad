#include "tuner/settings/ChannelSetup.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/TextNumbers.h"
#include "common/TunerCommand.h"
#include "common/TvOptions.h"
#include "tuner/resources/TunerResources.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <QSignalBlocker>

#include <algorithm>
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

// A standard as the region column shows it: "PAL-BG", "NTSC-M-KR".
QString StandardText(TvStandard standard) {
    return QString::fromLatin1(NameOfStandard(standard)).replace(u'_', u'-');
}

// A stored string shorter than its band reads as unregistered past its end; the page keeps
// both strings at their full length, so an edit there is stored too.
void PadToLength(char* text, int length) {
    const int stored = static_cast<int>(std::strlen(text));
    for (int i = stored; i < length; ++i)
        text[i] = '0';
    text[length] = '\0';
}

} // namespace

CChannelSetup::CChannelSetup(QWidget* videoWnd)
    : CPropertyPage(IDD), m_region(&TvRegions().front()), m_storedRegion(m_region),
      m_videoWnd(videoWnd) {
    // Data exchange: control binding only.
    m_registeredList = Item<QListWidget>(IDC_REGISTERED);
    m_unregisteredList = Item<QListWidget>(IDC_UNREGISTERED);
    m_scanButton = Item<QPushButton>(IDC_SCAN);
    m_scanProgress = Item<QProgressBar>(IDC_SCAN_PROGRESS);
    m_regionList = Item<QComboBox>(IDC_REGION);
    m_regionInfo = Item<QLabel>(IDC_REGION_INFO);

    // The regions by their names in the current resource module, in the table's order.
    for (const TvRegion& region : TvRegions())
        m_regionList->addItem(tunerres::LoadString(region.nameId),
                              QString::fromLatin1(region.code));
    // Names wider than the drop-down show in full in its open list.
    m_regionList->view()->setMinimumWidth(m_regionList->view()->sizeHintForColumn(0) + 8);
    m_regionInfo->setWordWrap(true);
    // The region comes after the band choice when tabbing, as it sits beside it.
    setTabOrder(Item<QRadioButton>(IDC_CATV), m_regionList);
    setTabOrder(m_regionList, m_scanButton);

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
    // Every change of the choice by the user (mouse, keys, wheel, an assistive tool); the
    // page's own settings block the signal.
    connect(m_regionList, &QComboBox::currentIndexChanged, this, &CChannelSetup::OnRegion);
}

BOOL CChannelSetup::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CheckRadioButton(IDC_TV, IDC_CATV, IDC_TV);
    LoadRegistrations();
    m_storedRegion = m_region = &tvoptions::ReadRegion();
    ShowRegion();
    m_cableMode = 0;
    std::memcpy(m_tvInitial, m_tvRegistered, sizeof m_tvInitial);
    std::memcpy(m_catvInitial, m_catvRegistered, sizeof m_catvInitial);
    FillLists();
    ShowScanState();
    return TRUE;
}

void CChannelSetup::OnOK() {
    StopScan();
    ClearOutsidePlan(m_tvRegistered, kTerrestrial.length, m_region->antenna);
    ClearOutsidePlan(m_catvRegistered, kCable.length, m_region->cable);
    SaveRegistrations();
    if (m_region != m_storedRegion)
        tvoptions::WriteRegion(m_region->code);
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

const TvPlan& CChannelSetup::BandPlan() const {
    return m_cableMode ? m_region->cable : m_region->antenna;
}

// The plan's range within the band's string; for the Korean plans the band's own 2..69 and
// 1..125.
int CChannelSetup::FirstChannel() const {
    return std::max(BandPlan().first, 0);
}

int CChannelSetup::LastChannel() const {
    const Band& band = m_cableMode ? kCable : kTerrestrial;
    return std::min(BandPlan().last, band.length - 1);
}

bool CChannelSetup::InBand(LPARAM channel) const {
    return channel >= FirstChannel() && channel <= LastChannel() &&
           ChannelOf(BandPlan(), static_cast<int>(channel)) != nullptr;
}

QString CChannelSetup::ChannelText(const TvChannel& channel) {
    if (!channel.name)
        return QString::number(channel.number);
    return QStringLiteral("%1 (%2)").arg(channel.number).arg(QString::fromLatin1(channel.name));
}

void CChannelSetup::ClearOutsidePlan(char* band, int length, const TvPlan& plan) {
    for (int number = std::max(plan.first, 0); number <= plan.last && number < length; ++number)
        if (band[number] == '1' && !ChannelOf(plan, number))
            band[number] = '0';
}

int CChannelSetup::RegisteredCount() {
    const char* band = BandString();
    int count = 0;
    for (const TvChannel& channel : BandPlan().channels)
        count += InBand(channel.number) && band[channel.number] == '1' ? 1 : 0;
    return count;
}

void CChannelSetup::FillLists() {
    m_registeredList->clear();
    m_unregisteredList->clear();
    const char* band = BandString();
    // The plan's channels in number order; a number it has no channel for is no item.
    for (const TvChannel& channel : BandPlan().channels) {
        if (!InBand(channel.number))
            continue;
        QListWidget* list = band[channel.number] == '1' ? m_registeredList : m_unregisteredList;
        list->addItem(ChannelText(channel));
    }
}

void CChannelSetup::MarkSelected(QListWidget* list, char mark) {
    char* band = BandString();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (!item->isSelected())
            continue;
        // "5 (E5)" reads as 5.
        const int channel = std::atoi(item->text().toLatin1().constData());
        if (InBand(channel))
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
    const int length = m_cableMode ? kCable.length : kTerrestrial.length;
    std::memset(BandString(), '1', length);
    // Numbers between the plan's channels (13..20 in Western Europe) are no channels.
    ClearOutsidePlan(BandString(), length, BandPlan());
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

void CChannelSetup::OnRegion(int index) {
    const auto regions = TvRegions();
    if (index < 0 || static_cast<std::size_t>(index) >= regions.size())
        return;
    // The running scan tunes the old region's channels.
    StopScan();
    m_region = &regions[static_cast<std::size_t>(index)];
    ShowRegion();
    FillLists();
    ShowScanState();
}

void CChannelSetup::ShowRegion() {
    {
        const QSignalBlocker quiet(m_regionList);
        m_regionList->setCurrentIndex(static_cast<int>(m_region - TvRegions().data()));
    }
    m_regionInfo->setText(
        QString::asprintf(tunerres::LoadString(textnum::kRegionSystems).toUtf8().constData(),
                          StandardText(m_region->tunerStandard).toUtf8().constData(),
                          StandardText(m_region->inputStandard).toUtf8().constData(),
                          static_cast<int>(m_region->antenna.channels.size()),
                          static_cast<int>(m_region->cable.channels.size())));
}

void CChannelSetup::OnTunerCommand(WPARAM /*code*/, LPARAM argument) {
    if (!InBand(argument))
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
