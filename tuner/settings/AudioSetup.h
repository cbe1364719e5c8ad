#pragma once

// The audio page (dialog 131): volume (0..20) and mute of the master line and of the line-in
// line on the page's own mixer, set at once and never stored, and the line the panel's volume
// keys control ("Selection": 0 master, 1 line-in), stored on OK.
//
// The page's mixer is opened when the page is first shown, with the page as its callback
// window, and closed with the page; MM_MIXM_CONTROL_CHANGE makes the page show the mixer's
// state again, so it follows the panel's keys, other programs and its own settings.
// User-interface thread only.

#include "tuner/panel/Mixer.h"
#include "tuner/settings/PropertyPage.h"

#include <memory>
#include <vector>

class MixerDevice;

class CAudioSetup : public CPropertyPage {
public:
    static constexpr UINT IDD = 131;
    static constexpr int IDC_MAIN_VOLUME = 1000;
    static constexpr int IDC_LINE_VOLUME = 1001;
    static constexpr int IDC_MAIN_MUTE = 1002;
    static constexpr int IDC_LINE_MUTE = 1003;
    static constexpr int IDC_MAIN_LINE = 1004;
    static constexpr int IDC_LINE_IN = 1005;

    // The page's mixer on these devices, device 0 first (the program passes the machine's).
    explicit CAudioSetup(std::vector<std::shared_ptr<MixerDevice>> mixerDevices);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void LoadAudioState();

    int m_lineMute = 0;
    int m_mainMute = 0;
    int m_lineVolume = 0;
    int m_mainVolume = 0;
    CMixer m_mixer;
    int m_selection = 0;

protected:
    void DoDataExchange(bool saveAndValidate) override;
    void OnHScroll(int id) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnMute();
    void OnLineChoice(int id);
    void OnMixerChange();
    void ReadMixer();
};
