/*
 * Edits the four picture values of the video page and applies each change at once. Opening reads
 * the stored values into the sliders and their numbers. A slider move or a colour-mode choice
 * updates the four int members through the data exchange, shows the numbers and sends one command
 * per row to the main window. OK writes the members under the Video key. Member(row) ties a row
 * index to its member, so every loop over kRows treats the rows alike.
 */
#include "tuner/settings/VideoSetup.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

namespace {

constexpr int kRows = 4;
constexpr int kMaxValue = 255;

} // namespace

CVideoSetup::CVideoSetup(QWidget* mainWnd) : CPropertyPage(IDD), m_mainWnd(mainWnd) {
    // The user's choice only: the page's own selection at opening is no change.
    connect(Item<QComboBox>(IDC_COLOUR_MODE), &QComboBox::activated, this,
            &CVideoSetup::OnColourMode);
}

void CVideoSetup::DoDataExchange(bool saveAndValidate) {
    for (int row = 0; row < kRows; ++row)
        DDX_Slider(saveAndValidate, IDC_FIRST_SLIDER + row, Member(row));
}

// Any row outside 0..2, negative ones included, maps to m_saturation.
int& CVideoSetup::Member(int row) {
    switch (row) {
    case 0:
        return m_bright;
    case 1:
        return m_contrast;
    case 2:
        return m_hue;
    default:
        return m_saturation;
    }
}

BOOL CVideoSetup::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const settings::SettingsKey key(settings::kVideoKey);
    for (int row = 0; row < kRows; ++row) {
        auto* slider = Item<QSlider>(IDC_FIRST_SLIDER + row);
        // Scoped to one row, so setRange and setValue, which may move the slider, raise no
        // OnHScroll.
        ProgramChange change(*this);
        slider->setRange(0, kMaxValue);
        // The slider keeps a stored value above 255 at 255; the number shows where it stands.
        slider->setValue(static_cast<int>(
            key.ReadNumber(settings::kPictureNames[row], settings::kDefaultPicture)));
        ShowNumber(row, slider->value());
    }
    // Only activated is connected, so this selection by the program does not run OnColourMode.
    Item<QComboBox>(IDC_COLOUR_MODE)->setCurrentIndex(0);
    return TRUE;
}

void CVideoSetup::ShowNumber(int row, int value) {
    Item<QLabel>(IDC_FIRST_NUMBER + row)->setText(QString::number(value));
}

void CVideoSetup::SendPicture(int row, int value) {
    // The row is added to the first command: row 3 sends TC_SET_BRIGHTNESS + 3.
    SendMessage(m_mainWnd.data(), WM_TUNER_COMMAND, TC_SET_BRIGHTNESS + static_cast<WPARAM>(row),
                static_cast<LPARAM>(value));
}

void CVideoSetup::OnHScroll(int id) {
    // Reads all four sliders, not just `id`, so every member matches its control before this row
    // is shown and sent.
    UpdateData(true);
    const int row = id - IDC_FIRST_SLIDER;
    if (row < 0 || row >= kRows)
        return;
    ShowNumber(row, Member(row));
    SendPicture(row, Member(row));
}

void CVideoSetup::OnColourMode(int item) {
    // Item 0 takes the sliders as they stand; item 2, for example, loads kColourPresets[1], giving
    // 100, 89, 123, 128. Any other item changes no member but still resends and reshows all four
    // rows.
    if (item == 0) {
        UpdateData(true);
    } else if (item >= 1 && item <= static_cast<int>(std::size(kColourPresets))) {
        const ColourPreset& preset = kColourPresets[item - 1];
        m_bright = preset.bright;
        m_contrast = preset.contrast;
        m_hue = preset.hue;
        m_saturation = preset.saturation;
    }
    UpdateData(false);
    for (int row = 0; row < kRows; ++row)
        SendPicture(row, Member(row));
    for (int row = 0; row < kRows; ++row)
        ShowNumber(row, Member(row));
}

void CVideoSetup::OnOK() {
    // Writes the members as the last exchange left them; the page takes no fresh reading here.
    const settings::SettingsKey key(settings::kVideoKey);
    for (int row = 0; row < kRows; ++row)
        key.WriteNumber(settings::kPictureNames[row], static_cast<DWORD>(Member(row)));
}
