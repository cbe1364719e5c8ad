// The panel's persisted state: its channel values (read and written), the audio line
// selection and the four picture values (read only; the settings pages write them).
// Each operation opens its key for its own length; failures fall back to the defaults.

#include "tuner/panel/PanelWnd.h"

#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"
#include "platform/ui/WindowMessage.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads a registration string; a stored string shorter than the band counts its missing
// channels as not registered. Then, when no byte marks a registration, the band's current
// channel is registered (in memory only, until the next save).
void LoadRegistration(const settings::SettingsKey& key, const char* name, char* buffer, DWORD size,
                      const char* def, int channel) {
    key.ReadString(name, buffer, size, def);
    const size_t length = size - 1;
    const size_t stored = strnlen(buffer, length);
    std::fill(buffer + stored, buffer + length, '0');
    buffer[length] = '\0';
    if (std::find(buffer, buffer + size, '1') == buffer + size && channel >= 0 &&
        static_cast<size_t>(channel) < length)
        buffer[channel] = '1';
}

} // namespace

void CPanelWnd::LoadChannelSettings() {
    const settings::SettingsKey key(settings::kChannelKey);
    m_source = static_cast<int>(key.ReadNumber(settings::kSource, settings::kDefaultSource));
    m_tvChannel =
        static_cast<int>(key.ReadNumber(settings::kTVChannel, settings::kDefaultTVChannel));
    m_catvChannel =
        static_cast<int>(key.ReadNumber(settings::kCATVChannel, settings::kDefaultCATVChannel));
    LoadRegistration(key, settings::kTV, m_tvRegistered, settings::kTVBufferSize,
                     settings::kDefaultTV, m_tvChannel);
    LoadRegistration(key, settings::kCATV, m_catvRegistered, settings::kCATVBufferSize,
                     settings::kDefaultCATV, m_catvChannel);
    m_stored = CurrentChannelState();
}

void CPanelWnd::SaveChannelSettings() {
    const settings::SettingsKey key(settings::kChannelKey);
    key.WriteNumber(settings::kSource, static_cast<DWORD>(m_source));
    key.WriteString(settings::kTV, m_tvRegistered);
    key.WriteString(settings::kCATV, m_catvRegistered);
    key.WriteNumber(settings::kTVChannel, static_cast<DWORD>(m_tvChannel));
    key.WriteNumber(settings::kCATVChannel, static_cast<DWORD>(m_catvChannel));
    m_stored = CurrentChannelState();
}

CPanelWnd::ChannelState CPanelWnd::CurrentChannelState() const {
    return {m_source, m_tvChannel, m_catvChannel, m_tvRegistered, m_catvRegistered};
}

void CPanelWnd::StoreChannelChanges() {
    // A typed number is stored once its entry has ended.
    if (m_digitState != 0)
        return;
    const ChannelState now = CurrentChannelState();
    if (now == m_stored)
        return;
    // Only what changed, in the order of SaveChannelSettings.
    const settings::SettingsKey key(settings::kChannelKey);
    if (now.source != m_stored.source)
        key.WriteNumber(settings::kSource, static_cast<DWORD>(m_source));
    if (now.tvRegistered != m_stored.tvRegistered)
        key.WriteString(settings::kTV, m_tvRegistered);
    if (now.catvRegistered != m_stored.catvRegistered)
        key.WriteString(settings::kCATV, m_catvRegistered);
    if (now.tvChannel != m_stored.tvChannel)
        key.WriteNumber(settings::kTVChannel, static_cast<DWORD>(m_tvChannel));
    if (now.catvChannel != m_stored.catvChannel)
        key.WriteNumber(settings::kCATVChannel, static_cast<DWORD>(m_catvChannel));
    m_stored = now;
}

void CPanelWnd::LoadAudioSettings() {
    m_mixer.m_callbackWnd = HwndOf(this);
    m_mixer.m_scale = 20;
    m_mixer.Open();
    {
        const settings::SettingsKey key(settings::kAudioKey);
        m_audioSelection =
            static_cast<int>(key.ReadNumber(settings::kSelection, settings::kDefaultSelection));
    }
    m_volume = m_mixer.GetVolume(LineSelector());
    m_muted = m_mixer.GetMute(LineSelector()) ? 1 : 0;
}

void CPanelWnd::LoadVideoSettings() {
    const settings::SettingsKey key(settings::kVideoKey);
    int* values[4] = {&m_bright, &m_contrast, &m_hue, &m_saturation};
    for (int i = 0; i < 4; ++i)
        *values[i] =
            static_cast<int>(key.ReadNumber(settings::kPictureNames[i], settings::kDefaultPicture));
}
