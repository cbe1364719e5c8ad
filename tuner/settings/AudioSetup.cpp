/*
 * Runs the audio page. The mute and volume members are read from the page's mixer and shown
 * through DoDataExchange. Whenever a slider moves or a box is clicked, the controls are read back
 * and both lines are written to the mixer at once. The line choice stays in m_selection until OnOK
 * stores it. A mixer control-change message reads the mixer again and refreshes the controls.
 */
#include "tuner/settings/AudioSetup.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "platform/mixer/MixerTypes.h"
#include "platform/ui/WindowMessage.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>

namespace {

constexpr int kMasterLine = -1; // the speakers destination itself
constexpr int kLineIn = 3;      // its line-in source
constexpr int kLevels = 20;     // volume levels 0..20

} // namespace

CAudioSetup::CAudioSetup(std::vector<std::shared_ptr<MixerDevice>> mixerDevices)
    : CPropertyPage(IDD), m_mixer(std::move(mixerDevices)) {
    for (int id : {IDC_MAIN_MUTE, IDC_LINE_MUTE})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] { OnMute(); });
    for (int id : {IDC_MAIN_LINE, IDC_LINE_IN})
        connect(Item<QRadioButton>(id), &QRadioButton::clicked, this,
                [this, id] { OnLineChoice(id); });
}

// With saveAndValidate true this copies the controls into the four members; with false it copies
// the members into the controls. m_selection is not exchanged here: the radio handlers keep it.
void CAudioSetup::DoDataExchange(bool saveAndValidate) {
    DDX_Check(saveAndValidate, IDC_LINE_MUTE, m_lineMute);
    DDX_Check(saveAndValidate, IDC_MAIN_MUTE, m_mainMute);
    DDX_Slider(saveAndValidate, IDC_LINE_VOLUME, m_lineVolume);
    DDX_Slider(saveAndValidate, IDC_MAIN_VOLUME, m_mainVolume);
}

BOOL CAudioSetup::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    {
        ProgramChange change(*this);
        Item<QSlider>(IDC_MAIN_VOLUME)->setRange(0, kLevels);
        Item<QSlider>(IDC_LINE_VOLUME)->setRange(0, kLevels);
    }
    // The members must be filled before UpdateData(false) copies them into the controls.
    LoadAudioState();
    UpdateData(false);
    return TRUE;
}

void CAudioSetup::LoadAudioState() {
    m_mixer.m_callbackWnd = HwndOf(this);
    // Uses the same kLevels as the sliders' range.
    m_mixer.m_scale = kLevels;
    m_mixer.Open(); // without a mixer the page shows what the failed reads give
    ReadMixer();
    const settings::SettingsKey key(settings::kAudioKey);
    // The stored number is offset from IDC_MAIN_LINE. For example, a stored 1 checks 1004 + 1,
    // which is IDC_LINE_IN.
    m_selection =
        static_cast<int>(key.ReadNumber(settings::kSelection, settings::kDefaultSelection));
    // A stored value other than 0 or 1 checks neither button.
    CheckRadioButton(IDC_MAIN_LINE, IDC_LINE_IN, IDC_MAIN_LINE + m_selection);
}

void CAudioSetup::ReadMixer() {
    m_mainVolume = m_mixer.GetVolume(kMasterLine);
    m_mainMute = m_mixer.GetMute(kMasterLine);
    m_lineVolume = m_mixer.GetVolume(kLineIn);
    m_lineMute = m_mixer.GetMute(kLineIn);
}

void CAudioSetup::OnHScroll(int /*id*/) {
    // Both lines are set whichever slider moved.
    UpdateData(true);
    m_mixer.SetVolume(kMasterLine, m_mainVolume);
    m_mixer.SetVolume(kLineIn, m_lineVolume);
}

void CAudioSetup::OnMute() {
    // Both lines are set whichever box was clicked.
    UpdateData(true);
    m_mixer.SetMute(kLineIn, m_lineMute);
    m_mixer.SetMute(kMasterLine, m_mainMute);
}

void CAudioSetup::OnLineChoice(int id) {
    UpdateData(true);
    // Kept only in memory. It reaches the settings only through OnOK, so leaving the page without
    // OK loses it.
    m_selection = id == IDC_MAIN_LINE ? 0 : 1;
}

void CAudioSetup::OnMixerChange() {
    // Reads first, so the refresh shows the mixer's new state.
    ReadMixer();
    UpdateData(false);
}

LRESULT CAudioSetup::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == MM_MIXM_CONTROL_CHANGE)
        OnMixerChange();
    return 0;
}

void CAudioSetup::OnOK() {
    const settings::SettingsKey key(settings::kAudioKey);
    key.WriteNumber(settings::kSelection, static_cast<DWORD>(m_selection));
}
