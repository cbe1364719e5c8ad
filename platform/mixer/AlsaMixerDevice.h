#pragma once

// A mixer device on ALSA's simple mixer interface (alsa-lib): a sound card, or a sound server
// reached through an ALSA control plugin. Each playback element (one with a playback volume or
// a playback switch) is one element of the device; values are the element's own raw range.
// Used from the user-interface thread only.

#include "platform/mixer/MixerDevice.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

class AlsaMixerDevice : public MixerDevice {
public:
    // Opens the control device `name` ("default" for the machine's mixer); null when it
    // cannot be opened or has no playback element.
    static std::shared_ptr<AlsaMixerDevice> Open(const std::string& name);
    ~AlsaMixerDevice() override;

    std::string Name() const override { return m_name; }
    std::vector<MixerElementInfo> Elements() const override { return m_infos; }
    bool GetVolume(size_t element, std::vector<long>* values) override;
    bool SetVolume(size_t element, const std::vector<long>& values) override;
    bool GetSwitch(size_t element, bool* on) override;
    bool SetSwitch(size_t element, bool on) override;
    std::unique_ptr<MixerWatch> Watch() override;

private:
    AlsaMixerDevice(std::string name, snd_mixer_t* mixer);
    // Takes in the changes reported since the last call, so reads see other programs' writes.
    void Refresh();

    const std::string m_name;
    snd_mixer_t* m_mixer;
    std::vector<snd_mixer_elem_t*> m_elems;
    std::vector<MixerElementInfo> m_infos;
    std::vector<std::vector<int>> m_channelIds; // the ALSA channel ids present, per element
};
