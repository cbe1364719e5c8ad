#pragma once

// The dialog resources of the configuration sheet's pages: 129 the channel page, 130 the video
// page, 131 the audio page. Each lists its controls in creation order with kind, id, text and
// rectangle in dialog units of its font; the caption is the page's tab title. Controls the code
// never addresses have the id -1.

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <span>

namespace tunerres {

enum class ControlKind {
    GroupBox,
    Static,        // left-aligned text
    CentredStatic, // centred text
    RadioButton,   // automatic: a click checks it and unchecks the others of its page
    CheckBox,      // automatic: a click toggles it
    PushButton,
    MultiSelList, // unsorted, each click toggles an item, vertical scroll bar when needed
    Slider,       // horizontal track bar without tick marks
    DropDownList, // combo box without an edit field; text holds its items, one per line
    ProgressBar,
};

struct DialogControl {
    ControlKind kind;
    int id;
    const char* text; // UTF-8
    int x, y, cx, cy; // dialog units
};

struct DialogTemplate {
    UINT id;
    const char* caption; // UTF-8
    int cx, cy;          // dialog units
    const char* fontFace;
    int pointSize;
    std::span<const DialogControl> controls;
};

using enum ControlKind;

// 129: the channel page. Button 1011 and progress bar 1012 start and show a channel scan of the
// band shown. The region column at the right (group, drop-down 1013, the region's systems in
// static 1014) comes after the page's first controls, so their texts keep their numbers.
inline constexpr DialogControl kChannelSetupControls[] = {
    {GroupBox, -1, "채널설정모드", 7, 3, 219, 27},
    {RadioButton, 1003, "공중파 채널", 16, 14, 62, 10},
    {RadioButton, 1004, "케이블 채널", 84, 14, 62, 10},
    {PushButton, 1011, "채널검색", 164, 12, 54, 14},
    {GroupBox, -1, "채널편집", 7, 33, 219, 99},
    {Static, -1, "비등록채널", 15, 43, 78, 8},
    {MultiSelList, 1001, "", 15, 52, 78, 63},
    {PushButton, 1006, ">", 99, 52, 35, 11},
    {PushButton, 1007, "<", 99, 65, 35, 11},
    {PushButton, 1008, ">>", 99, 78, 35, 11},
    {PushButton, 1009, "<<", 99, 91, 35, 11},
    {PushButton, 1010, "복원", 99, 104, 35, 11},
    {Static, -1, "등록채널", 140, 43, 78, 8},
    {MultiSelList, 1002, "", 140, 52, 78, 63},
    {ProgressBar, 1012, "", 15, 119, 203, 9},
    {GroupBox, -1, "지역", 233, 3, 90, 129},
    {DropDownList, 1013, "", 241, 13, 74, 120},
    {Static, 1014, "", 241, 32, 74, 96},
};

// 130: the video page. Slider 1000 + i with its label and its number static 1004 + i.
inline constexpr DialogControl kVideoSetupControls[] = {
    {GroupBox, -1, "색상설정", 7, 3, 219, 86},
    {Static, -1, "밝기", 16, 19, 30, 8},
    {Slider, 1000, "", 48, 16, 140, 15},
    {CentredStatic, 1004, "", 190, 19, 28, 8},
    {Static, -1, "명암", 16, 37, 30, 8},
    {Slider, 1001, "", 48, 34, 140, 15},
    {CentredStatic, 1005, "", 190, 37, 28, 8},
    {Static, -1, "채도", 16, 55, 30, 8},
    {Slider, 1002, "", 48, 52, 140, 15},
    {CentredStatic, 1006, "", 190, 55, 28, 8},
    {Static, -1, "농도", 16, 73, 30, 8},
    {Slider, 1003, "", 48, 70, 140, 15},
    {CentredStatic, 1007, "", 190, 73, 28, 8},
    {GroupBox, -1, "색상모드", 7, 93, 219, 38},
    {DropDownList, 1008, "사용자 정의\n기본값 정의\n주변이 밝을 때\n주변이 어두울 때", 16, 107, 202,
     70},
};

// 131: the audio page.
inline constexpr DialogControl kAudioSetupControls[] = {
    {GroupBox, -1, "볼륨설정", 7, 3, 219, 70},
    {Static, -1, "메인볼륨", 16, 21, 40, 8},
    {Slider, 1000, "", 58, 18, 116, 15},
    {CheckBox, 1002, "음소거", 180, 20, 40, 10},
    {Static, -1, "라인볼륨", 16, 47, 40, 8},
    {Slider, 1001, "", 58, 44, 116, 15},
    {CheckBox, 1003, "음소거", 180, 46, 40, 10},
    {GroupBox, -1, "설정볼륨선택", 7, 78, 219, 53},
    {RadioButton, 1004, "메인 볼륨", 24, 99, 80, 10},
    {RadioButton, 1005, "라인 인 볼륨", 120, 99, 90, 10},
};

inline constexpr DialogTemplate kDialogTemplates[] = {
    {129, "채널설정", 330, 135, "굴림", 10, kChannelSetupControls},
    {130, "비디오설정", 233, 135, "굴림", 10, kVideoSetupControls},
    {131, "오디오설정", 233, 135, "굴림", 10, kAudioSetupControls},
};

// The template of dialog `id`; null when there is none.
constexpr const DialogTemplate* FindDialog(UINT id) {
    for (const DialogTemplate& t : kDialogTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}

} // namespace tunerres
