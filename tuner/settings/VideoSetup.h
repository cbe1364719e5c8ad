#pragma once

// The video page (dialog 130): brightness, contrast, hue and saturation as sliders 0..255 with
// their numbers, applied to the picture at once by commands to the main window (the video
// window), four colour-mode presets, and the four values stored on OK.
//
// Row i belongs together: slider 1000 + i, number 1004 + i, member, stored value "Bright",
// "Contrast", "Hue", "Saturation", command TC_SET_BRIGHTNESS + i. The labels read 밝기, 명암,
// 채도, 농도: the one labelled 채도 is row 2 (hue), the one labelled 농도 row 3 (saturation).
// User-interface thread only.

#include "tuner/settings/PropertyPage.h"

#include <QPointer>

// The colour modes of combo box 1008 after item 0, which keeps the sliders where they are.
struct ColourPreset {
    int bright, contrast, hue, saturation;
};
inline constexpr ColourPreset kColourPresets[] = {
    {127, 127, 127, 127}, // 1 기본값 정의
    {100, 89, 123, 128},  // 2 주변이 밝을 때
    {185, 120, 110, 128}, // 3 주변이 어두울 때
};

class CVideoSetup : public CPropertyPage {
public:
    static constexpr UINT IDD = 130;
    static constexpr int IDC_FIRST_SLIDER = 1000;
    static constexpr int IDC_FIRST_NUMBER = 1004;
    static constexpr int IDC_COLOUR_MODE = 1008;

    // `mainWnd` receives the picture commands; null sends them nowhere.
    explicit CVideoSetup(QWidget* mainWnd);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Selection change of the colour-mode list (item -1: none).
    void OnColourMode(int item);

    int m_bright = 0;
    int m_contrast = 0;
    int m_hue = 0;
    int m_saturation = 0;

protected:
    void DoDataExchange(bool saveAndValidate) override;
    void OnHScroll(int id) override;

private:
    int& Member(int row);
    void ShowNumber(int row, int value);
    void SendPicture(int row, int value);

    QPointer<QWidget> m_mainWnd;
};
