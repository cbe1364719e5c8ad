/*
 * Drives the volume and mute controls of one mixer line through MixerSystem, which the constructor
 * builds with a sink that passes mixer callbacks to SendMessage. Every public get and set calls
 * SelectLine first, then finds the line with QueryLine and the control by type with QueryControl
 * on the open handle, so FindDestination and Open must have run. SetVolume remembers, for each
 * line, what it set, and GetVolume uses that memory instead of scaling while the control still
 * reads what that set left.
 */
#include "tuner/panel/Mixer.h"

#include "platform/ui/WindowMessage.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLineInSelector = 3;
constexpr int kRawFull = 65535;

MixerSystem::MessageSink WindowSink() {
    return [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        SendMessage(window, message, wParam, lParam);
    };
}

} // namespace

// The doubled magnitude plus the divisor gives the rounding: 3 * 65535 / 8 = 24575.625 becomes
// (393210 + 8) / 16 = 24576, and -9 / 2 becomes -5 once the sign is put back.
int CMixer::MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const long long n = std::llabs(product), d = std::llabs(static_cast<long long>(c));
    const long long q = (2 * n + d) / (2 * d);
    return static_cast<int>(negative ? -q : q);
}

CMixer::CMixer() : CMixer(MixerSystem::MachineDevices()) {}

CMixer::CMixer(std::vector<std::shared_ptr<MixerDevice>> devices)
    : m_system(std::make_unique<MixerSystem>(std::move(devices), WindowSink())) {
    // Starts on device 0's speakers destination, with the destination itself selected as the
    // master volume.
    FindDestination(0);
    SelectLine(-1);
}

CMixer::~CMixer() {
    if (m_hMixer != 0)
        m_system->mixerClose(m_hMixer);
}

// Kind 0 is speakers, 1 is wave-in and any other kind is voice-in; on failure the previous
// destination index stays.
BOOL CMixer::FindDestination(int kind) {
    MIXERLINEA line;
    line.dwComponentType = kind == 0   ? MIXERLINE_COMPONENTTYPE_DST_SPEAKERS
                           : kind == 1 ? MIXERLINE_COMPONENTTYPE_DST_WAVEIN
                                       : MIXERLINE_COMPONENTTYPE_DST_VOICEIN;
    if (m_system->mixerGetLineInfoA(m_deviceId, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) !=
        MMSYSERR_NOERROR)
        return FALSE;
    m_destinationIndex = line.dwDestination;
    return TRUE;
}

BOOL CMixer::Open() {
    if (m_system->mixerGetNumDevs() == 0)
        return FALSE;
    // Any earlier handle is closed before reopening, so Open keeps one handle at a time; set
    // m_callbackWnd beforehand to get change notifications.
    if (m_hMixer != 0) {
        m_system->mixerClose(m_hMixer);
        m_hMixer = 0;
    }
    if (m_system->mixerOpen(&m_hMixer, m_deviceId, m_callbackWnd, 0, CALLBACK_WINDOW) !=
        MMSYSERR_NOERROR)
        return FALSE;
    MIXERCAPSA caps;
    // The capabilities are read only to check that the device answers; if this check fails, the
    // handle stays open and the destructor closes it.
    if (m_system->mixerGetDevCapsA(m_deviceId, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return FALSE;
    return TRUE;
}

// Any selector other than 3 is used directly as the source index, and -1 means the destination
// itself.
void CMixer::SelectLine(int selector) {
    m_sourceIndex = selector;
    if (selector == kLineInSelector)
        m_sourceIndex = FindLineInSource();
}

int CMixer::FindLineInSource() {
    MIXERLINEA line;
    line.dwDestination = m_destinationIndex;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    // The lookup runs under the current destination, so FindDestination must have run first; Line
    // is tried first and Aux second.
    if (m_system->mixerGetLineInfoA(m_deviceId, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) !=
        MMSYSERR_NOERROR) {
        // The second query starts from a zeroed struct, so nothing from the failed query carries
        // over.
        line = MIXERLINEA{};
        line.dwDestination = m_destinationIndex;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY;
        if (m_system->mixerGetLineInfoA(m_deviceId, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) !=
            MMSYSERR_NOERROR)
            // No line-in of either kind: an index that names no source, so the controls of
            // this selector fail instead of reaching some other line.
            return -2;
    }
    return static_cast<int>(line.dwSource);
}

BOOL CMixer::QueryLine(MIXERLINEA* line) {
    line->dwDestination = m_destinationIndex;
    if (m_sourceIndex != -1) {
        line->dwSource = static_cast<DWORD>(m_sourceIndex);
        return m_system->mixerGetLineInfoA(m_deviceId, line, MIXER_GETLINEINFOF_SOURCE) ==
               MMSYSERR_NOERROR;
    }
    return m_system->mixerGetLineInfoA(m_deviceId, line, MIXER_GETLINEINFOF_DESTINATION) ==
           MMSYSERR_NOERROR;
}

DWORD CMixer::GetLineId() {
    MIXERLINEA line;
    return QueryLine(&line) ? line.dwLineID : 0;
}

DWORD CMixer::GetChannelCount() {
    MIXERLINEA line;
    return QueryLine(&line) ? line.cChannels : 0;
}

BOOL CMixer::QueryControl(DWORD controlType, MIXERCONTROLA* control) {
    MIXERLINECONTROLSA controls;
    controls.dwLineID = GetLineId();
    controls.dwControlType = controlType;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof *control;
    controls.pamxctrl = control;
    return m_system->mixerGetLineControlsA(
               m_hMixer, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
           MMSYSERR_NOERROR;
}

DWORD CMixer::GetControlId(DWORD controlType) {
    MIXERCONTROLA control;
    return QueryControl(controlType, &control) ? control.dwControlID : 0;
}

BOOL CMixer::ReadVolume(DWORD* raw) {
    const DWORD control = GetControlId(MIXERCONTROL_CONTROLTYPE_VOLUME);
    const DWORD channels = GetChannelCount();
    // At least one value, so a line whose channel count could not be read gives level 0
    // instead of a read past the buffer.
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> values(channels == 0 ? 1 : channels);
    MIXERCONTROLDETAILS details;
    details.dwControlID = control;
    details.cChannels = channels;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    details.paDetails = values.data();
    const MMRESULT rc = m_system->mixerGetControlDetailsA(
        m_hMixer, &details, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    *raw = values[0].dwValue;
    return rc == MMSYSERR_NOERROR;
}

MMRESULT CMixer::WriteVolume(DWORD raw) {
    const DWORD control = GetControlId(MIXERCONTROL_CONTROLTYPE_VOLUME);
    const DWORD channels = GetChannelCount();
    // Every channel gets the same raw value, and a channel count of 0 passes no buffer at all.
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> values(channels);
    for (auto& v : values)
        v.dwValue = raw;
    MIXERCONTROLDETAILS details;
    details.dwControlID = control;
    details.cChannels = channels;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    details.paDetails = values.empty() ? nullptr : values.data();
    return m_system->mixerSetControlDetails(m_hMixer, &details,
                                            MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

const CMixer::LevelSet* CMixer::LastSet(DWORD raw) const {
    // Entries are keyed by m_sourceIndex, so the master and line-in volumes are remembered apart;
    // a change made elsewhere that moves the control falls back to plain scaling.
    const auto set = m_levelsSet.find(m_sourceIndex);
    return set != m_levelsSet.end() && set->second.read == raw ? &set->second : nullptr;
}

int CMixer::LevelOf(DWORD raw) const {
    const LevelSet* set = LastSet(raw);
    return set ? set->level : MulDiv(static_cast<int>(raw), m_scale, kRawFull);
}

MMRESULT CMixer::SetVolume(int selector, int level) {
    SelectLine(selector);
    DWORD before = 0;
    const bool known = ReadVolume(&before);
    const LevelSet* last = known ? LastSet(before) : nullptr;
    // When the control cannot be read, `from` equals `level`, which turns off the one-step
    // correction below.
    const int from = known ? LevelOf(before) : level;
    DWORD written = static_cast<DWORD>(MulDiv(level, kRawFull, m_scale));
    // Setting the last level again rewrites the raw value used that time, so an earlier correction
    // is not undone.
    if (last != nullptr && last->level == level)
        written = last->written;
    MMRESULT rc = WriteVolume(written);
    DWORD after = 0;
    if (rc != MMSYSERR_NOERROR || !ReadVolume(&after))
        return rc;
    const bool up = level > from;
    MIXERCONTROLA control;
    // With scale 8 and a four-step control, where step = (65535 + 2) / 4 = 16384, a control at
    // 16384 raised to level 3 writes 24576; if the read-back is still 16384, the control is moved
    // to 32768.
    if (level != from && (up ? after <= before : after >= before) &&
        QueryControl(MIXERCONTROL_CONTROLTYPE_VOLUME, &control) && control.cSteps > 0) {
        // The new level fell on the control's old step (or rounded back past it): one step on
        // from where the control was.
        const long long step = (kRawFull + control.cSteps / 2) / control.cSteps;
        const auto target =
            static_cast<DWORD>(std::clamp<long long>(before + (up ? step : -step), 0, kRawFull));
        if (target != before) {
            written = target;
            rc = WriteVolume(written);
            if (rc != MMSYSERR_NOERROR || !ReadVolume(&after))
                return rc;
        }
    }
    // A record is kept after every successful write and read-back, including sets that needed no
    // correction.
    m_levelsSet[m_sourceIndex] = {level, written, after};
    return rc;
}

int CMixer::GetVolume(int selector) {
    SelectLine(selector);
    DWORD raw = 0;
    // The read's result is not checked, and raw 0 gives a remembered level only when that set left
    // the control at 0.
    ReadVolume(&raw);
    return LevelOf(raw);
}

MMRESULT CMixer::SetMute(int selector, BOOL on) {
    SelectLine(selector);
    MIXERCONTROLDETAILS_BOOLEAN value;
    value.fValue = on;
    MIXERCONTROLDETAILS details;
    details.dwControlID = GetControlId(MIXERCONTROL_CONTROLTYPE_MUTE);
    // Mute is written as one value for the whole line, not per channel.
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    return m_system->mixerSetControlDetails(m_hMixer, &details,
                                            MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

BOOL CMixer::GetMute(int selector) {
    SelectLine(selector);
    MIXERCONTROLDETAILS_BOOLEAN value;
    MIXERCONTROLDETAILS details;
    details.dwControlID = GetControlId(MIXERCONTROL_CONTROLTYPE_MUTE);
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    m_system->mixerGetControlDetailsA(m_hMixer, &details,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    return value.fValue;
}
