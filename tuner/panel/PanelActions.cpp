// The panel's button actions: what each of the 28 buttons does to the panel, the mixer and
// the video window; channel stepping over the registered channels and direct digit entry.

#include "tuner/panel/PanelWnd.h"

#include "common/TunerCommand.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowTimers.h"
#include "tuner/panel/CoverWnd.h"
#include "tuner/panel/PanelLayout.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

using namespace panel;

namespace {

constexpr UINT kDigitTimer = 100;
constexpr UINT kDigitTimeoutMs = 1500;
constexpr int kMaxVolume = 20;
constexpr int kMaxAdjustment = 255;

// A band's channel range and registration string.
struct Band {
    int first;
    int last;
    int* channel;
    char* registered;
};

} // namespace

void CPanelWnd::PressButton(int index) {
    switch (index) {
    case kExit:
        ExitAction();
        break;
    case kMinimise:
        showMinimized();
        break;
    case kVolumeUp:
        m_volume = std::min(m_volume + 1, kMaxVolume);
        m_mixer.SetVolume(LineSelector(), m_volume);
        break;
    case kVolumeDown:
        m_volume = std::max(m_volume - 1, 0);
        m_mixer.SetVolume(LineSelector(), m_volume);
        break;
    case kChannelUp:
        StepChannel(true);
        break;
    case kChannelDown:
        StepChannel(false);
        break;
    case kRegister:
        SetRegistration('1');
        break;
    case kUnregister:
        SetRegistration('0');
        break;
    case kMute:
        m_muted = m_muted == 0 ? 1 : 0;
        m_mixer.SetMute(LineSelector(), m_muted);
        break;
    case kInputSelect:
        SelectSource(m_source + 1 > 3 || m_source < 0 ? 0 : m_source + 1);
        break;
    case kLogo:
        m_showAbout(this);
        break;
    case kSelectAdjustment:
        m_adjustIndex = m_adjustIndex + 1 > 3 || m_adjustIndex < 0 ? 0 : m_adjustIndex + 1;
        SendTunerCommand(TC_SELECT_ADJUSTMENT, m_adjustIndex);
        break;
    case kAdjustmentDown:
        ChangeAdjustment(-1);
        break;
    case kAdjustmentUp:
        ChangeAdjustment(+1);
        break;
    case kSettings:
        SaveChannelSettings();
        SendTunerCommand(TC_SETTINGS, 0);
        break;
    case kCloseCover:
        if (m_cover != nullptr)
            m_cover->show();
        break;
    case kAlwaysOnTop:
        m_alwaysOnTop = m_alwaysOnTop == 0 ? 1 : 0;
        SendTunerCommand(TC_ALWAYS_ON_TOP, m_alwaysOnTop);
        break;
    case kCapture:
        m_capturing = m_capturing == 0 ? 1 : 0;
        update();
        SendTunerCommand(TC_CAPTURE, 0);
        break;
    default:
        if (index >= kDigit1 && index <= kDigit0)
            EnterDigit(index);
        break;
    }
    ShowAndStoreChanges();
}

// What every button and every command from another program ends with: the display shows the
// new state, and the store takes it once the queued keys have been handled.
void CPanelWnd::ShowAndStoreChanges() {
    InvalidateDisplay();
    m_storeTimer->start();
}

bool CPanelWnd::CommandFromOutside(WPARAM code, LPARAM argument) {
    const int arg = static_cast<int>(argument);
    // A channel is tuned by its low 8 bits, whoever sends it.
    const int channel = LOBYTE(static_cast<DWORD>(arg));
    switch (code) {
    case TC_CHANNEL_UP:
    case TC_CHANNEL_DOWN:
    case TC_SET_CHANNEL:
        if (InBand(channel)) {
            AbandonDigitEntry();
            SelectChannel(channel);
        }
        break;
    case TC_SELECT_SOURCE:
        if (arg >= 0 && arg <= 3) {
            AbandonDigitEntry();
            SelectSource(arg);
        }
        break;
    default:
        return false;
    }
    ShowAndStoreChanges();
    return true;
}

// The input button's action for input `source` (0..3): the video window switches to it, and a
// tuner input is tuned to that band's channel.
void CPanelWnd::SelectSource(int source) {
    m_source = source;
    SendTunerCommand(TC_SELECT_SOURCE, m_source);
    if (m_source == 0)
        SendTunerCommand(TC_SET_CHANNEL, m_tvChannel);
    else if (m_source == 1)
        SendTunerCommand(TC_SET_CHANNEL, m_catvChannel);
}

// Whether `channel` is one of the current input's band (a video input has none).
bool CPanelWnd::InBand(int channel) const {
    if (m_source == 0)
        return channel >= 2 && channel <= 69;
    if (m_source == 1)
        return channel >= 1 && channel <= 125;
    return false;
}

// A whole channel number of the current band, as a completed digit entry gives it: it becomes
// the band's channel and is tuned.
void CPanelWnd::SelectChannel(int channel) {
    (m_source == 0 ? m_tvChannel : m_catvChannel) = channel;
    SendTunerCommand(TC_SET_CHANNEL, channel);
}

// A typed channel number not yet complete is dropped: the band keeps the channel it showed
// before the entry, which the video window still has tuned.
void CPanelWnd::AbandonDigitEntry() {
    if (m_digitState == 0)
        return;
    m_timers->KillTimer(kDigitTimer);
    m_digitState = 0;
    if (m_source == 0)
        m_tvChannel = m_savedChannel;
    else if (m_source == 1)
        m_catvChannel = m_savedChannel;
}

void CPanelWnd::ExitAction() {
    // The video window runs its shutdown handling first, then the channel state is stored,
    // then the message loop ends with exit code 0.
    SendMessage(m_videoWnd, WM_DESTROY, 0, 0);
    SaveChannelSettings();
    QCoreApplication::exit(0);
}

// Steps to the next (or previous) registered channel of the current band, wrapping at the
// band's ends; the current channel itself is looked at last. A band with no registered
// channel stays where it is and nothing is sent.
void CPanelWnd::StepChannel(bool up) {
    Band band;
    if (m_source == 0)
        band = {2, 69, &m_tvChannel, m_tvRegistered};
    else if (m_source == 1)
        band = {1, 125, &m_catvChannel, m_catvRegistered};
    else
        return;
    int channel = *band.channel;
    const int size = band.last - band.first + 1;
    for (int step = 0; step < size; ++step) {
        channel += up ? 1 : -1;
        if (channel > band.last || channel < band.first)
            channel = up ? band.first : band.last;
        if (band.registered[channel] != '0') {
            *band.channel = channel;
            SendTunerCommand(up ? TC_CHANNEL_UP : TC_CHANNEL_DOWN, channel);
            return;
        }
    }
}

// One digit of a typed channel: terrestrial numbers take two digits, cable numbers three;
// a number above the band is dropped for the channel shown before the entry. The partial
// number shows on the display as it grows; timer 100 ends an entry that stops early.
void CPanelWnd::EnterDigit(int index) {
    const int digit = index == kDigit0 ? 0 : index - 10;
    if (m_source == 0) {
        if (m_digitState == 0) {
            m_savedChannel = m_tvChannel;
            m_tvChannel = digit;
            m_digitState = 1;
            m_timers->SetTimer(kDigitTimer, kDigitTimeoutMs);
        } else {
            m_timers->KillTimer(kDigitTimer);
            m_digitState = 0;
            m_tvChannel = m_tvChannel * 10 + digit;
            if (m_tvChannel > 69)
                m_tvChannel = m_savedChannel;
            SendTunerCommand(TC_SET_CHANNEL, m_tvChannel);
        }
    } else if (m_source == 1) {
        if (m_digitState == 0) {
            m_savedChannel = m_catvChannel;
            m_catvChannel = digit;
            m_digitState = 1;
            m_timers->SetTimer(kDigitTimer, kDigitTimeoutMs);
        } else if (m_digitState == 1) {
            m_timers->KillTimer(kDigitTimer);
            m_catvChannel = m_catvChannel * 10 + digit;
            m_digitState = 2;
            m_timers->SetTimer(kDigitTimer, kDigitTimeoutMs);
        } else {
            m_timers->KillTimer(kDigitTimer);
            m_digitState = 0;
            m_catvChannel = m_catvChannel * 10 + digit;
            if (m_catvChannel > 125)
                m_catvChannel = m_savedChannel;
            SendTunerCommand(TC_SET_CHANNEL, m_catvChannel);
        }
    }
}

void CPanelWnd::SetRegistration(char mark) {
    // Only channels the band's string covers can be marked.
    if (m_source == 0 && m_tvChannel >= 0 && m_tvChannel < 70)
        m_tvRegistered[m_tvChannel] = mark;
    else if (m_source == 1 && m_catvChannel >= 0 && m_catvChannel < 126)
        m_catvRegistered[m_catvChannel] = mark;
}

int CPanelWnd::Adjustment(int index) const {
    switch (index) {
    case 0:
        return m_bright;
    case 1:
        return m_contrast;
    case 2:
        return m_hue;
    case 3:
        return m_saturation;
    default:
        return 0;
    }
}

void CPanelWnd::ChangeAdjustment(int delta) {
    int* value = nullptr;
    switch (m_adjustIndex) {
    case 0:
        value = &m_bright;
        break;
    case 1:
        value = &m_contrast;
        break;
    case 2:
        value = &m_hue;
        break;
    case 3:
        value = &m_saturation;
        break;
    default:
        return;
    }
    *value = std::clamp(*value + delta, 0, kMaxAdjustment);
    SendTunerCommand(TC_ADJUSTMENT_VALUE, *value);
}
