#pragma once

// Volume and mute of two lines of the first mixer device: the speakers destination itself
// (selector -1, the master volume) and its line-in source (selector 3: "Line", else "Aux",
// looked up anew on every call). Levels run from 0 to m_scale and map onto the controls'
// 0..65535 with rounding to the nearest value, halves up.
//
// A control with fewer steps than the scale cannot hold every level apart: two levels may
// land on one step, and a level read back from the step may differ from the level set. So a
// line reads back the level last set through this object as long as its control still holds
// what that set left there; a set that changes the level but leaves the control where it
// was (or moves it the wrong way) takes one step of the control from where it was, in the
// direction of the change, so every volume key press is heard and shown; and setting that
// level again writes what that set wrote, so the control stays put.
//
// Opened with a callback window, the mixer sends MM_MIXM_CONTROL_CHANGE to that window on the
// user-interface thread whenever any control of the device changes, including through this
// object. Set and get operations are meaningful only after a successful Open; before that, or
// when a line or control is missing, they fail quietly (gets give 0).
// User-interface thread only.

#include "platform/mixer/MixerSystem.h"

#include <map>
#include <memory>

class CMixer {
public:
    // The machine's mixer devices.
    CMixer();
    // The given devices, device 0 first (tests pass an in-memory device; none: no mixer).
    explicit CMixer(std::vector<std::shared_ptr<MixerDevice>> devices);
    virtual ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    BOOL FindDestination(int kind);
    // 1 when the mixer is open; 0 when there is no device or opening failed.
    BOOL Open();
    void SelectLine(int selector);
    int FindLineInSource();
    DWORD GetLineId();
    DWORD GetChannelCount();
    DWORD GetControlId(DWORD controlType);

    MMRESULT SetVolume(int selector, int level);
    int GetVolume(int selector);
    MMRESULT SetMute(int selector, BOOL on);
    BOOL GetMute(int selector);

    // a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
    static int MulDiv(int a, int b, int c);

    HWND m_callbackWnd = 0;
    HMIXER m_hMixer = 0;
    UINT m_deviceId = 0;
    UINT m_destinationIndex = 0;
    int m_sourceIndex = -1;
    int m_scale = 8;

private:
    BOOL QueryLine(MIXERLINEA* line);
    BOOL QueryControl(DWORD controlType, MIXERCONTROLA* control);
    // The selected line's volume: the first channel's value, or every channel written alike.
    BOOL ReadVolume(DWORD* raw);
    MMRESULT WriteVolume(DWORD raw);
    struct LevelSet;
    // The last set on the selected line while its control still reads `raw`, else null.
    const LevelSet* LastSet(DWORD raw) const;
    // The level the selected line's raw volume stands for.
    int LevelOf(DWORD raw) const;

    std::unique_ptr<MixerSystem> m_system;
    // The last volume set on a line (by m_sourceIndex): the level, the raw value written for
    // it and the raw value its control read afterwards.
    struct LevelSet {
        int level;
        DWORD written;
        DWORD read;
    };
    std::map<int, LevelSet> m_levelsSet;
};
