/*
 * Wraps an ALSA simple mixer as a list of playback elements that can be read and set by index.
 * Open silences alsa-lib's error output, opens the mixer and lets the constructor keep only active
 * elements that have a playback volume or switch. m_elems, m_infos and m_channelIds are parallel
 * vectors indexed by the same element number. Reads first process pending mixer events so values
 * are current. Watch opens a second handle on the same device, whose poll descriptors a caller can
 * wait on before calling Drain.
 */
#include "platform/mixer/AlsaMixerDevice.h"

#include <alsa/asoundlib.h>

#include <poll.h>

namespace {

// alsa-lib prints its errors to stderr (a machine without a sound card gets a page of them);
// the program writes no log, and a missing mixer is no error for it.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// Opens, attaches, registers and loads a simple mixer on the control device `name`.
snd_mixer_t* OpenSimpleMixer(const std::string& name) {
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(mixer, name.c_str()) < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
        // Closes the half-set-up handle so a failed attach, register or load does not leak it.
        snd_mixer_close(mixer);
        return nullptr;
    }
    return mixer;
}

// Owns a mixer handle of its own and closes it on destruction.
class AlsaWatch : public MixerWatch {
public:
    explicit AlsaWatch(snd_mixer_t* mixer) : m_mixer(mixer) {}
    ~AlsaWatch() override { snd_mixer_close(m_mixer); }

    // Asks for the count first, then copies only the number of descriptors actually filled; the
    // poll event masks are dropped.
    std::vector<int> Descriptors() const override {
        const int count = snd_mixer_poll_descriptors_count(m_mixer);
        if (count <= 0)
            return {};
        std::vector<pollfd> fds(static_cast<size_t>(count));
        const int got = snd_mixer_poll_descriptors(m_mixer, fds.data(), count);
        std::vector<int> out;
        for (int i = 0; i < got; ++i)
            out.push_back(fds[static_cast<size_t>(i)].fd);
        return out;
    }

    // The mixer's control handles are non-blocking: this reads exactly what is pending.
    bool Drain() override { return snd_mixer_handle_events(m_mixer) > 0; }

private:
    snd_mixer_t* m_mixer;
};

} // namespace

// The handler is installed for all of alsa-lib in the process, before any mixer is opened.
std::shared_ptr<AlsaMixerDevice> AlsaMixerDevice::Open(const std::string& name) {
    snd_lib_error_set_handler(Quiet);
    snd_mixer_t* mixer = OpenSimpleMixer(name);
    if (mixer == nullptr)
        return nullptr;
    std::shared_ptr<AlsaMixerDevice> device(new AlsaMixerDevice(name, mixer));
    // Returning nullptr here destroys the device, and its destructor closes the mixer handle.
    if (device->m_elems.empty())
        return nullptr;
    return device;
}

// Builds the three parallel vectors in one pass, so index i refers to the same element in each.
AlsaMixerDevice::AlsaMixerDevice(std::string name, snd_mixer_t* mixer)
    : m_name(std::move(name)), m_mixer(mixer) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr;
         e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e))
            continue;
        const bool hasVolume = snd_mixer_selem_has_playback_volume(e);
        const bool hasSwitch = snd_mixer_selem_has_playback_switch(e);
        if (!hasVolume && !hasSwitch)
            continue;
        MixerElementInfo info;
        info.name = snd_mixer_selem_get_name(e);
        info.hasVolume = hasVolume;
        info.hasSwitch = hasSwitch;
        // The range is only queried for elements with a volume; switch-only elements keep
        // MixerElementInfo's defaults.
        if (hasVolume)
            snd_mixer_selem_get_playback_volume_range(e, &info.minimum, &info.maximum);
        std::vector<int> ids;
        if (snd_mixer_selem_is_playback_mono(e)) {
            ids.push_back(SND_MIXER_SCHN_MONO);
        } else {
            // Tests every channel id up to SND_MIXER_SCHN_LAST inclusive and keeps only those the
            // element plays on.
            for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
                if (snd_mixer_selem_has_playback_channel(
                        e, static_cast<snd_mixer_selem_channel_id_t>(c)))
                    ids.push_back(c);
        }
        // Guarantees at least one id per element, which GetSwitch relies on when it reads index 0.
        if (ids.empty())
            ids.push_back(SND_MIXER_SCHN_MONO);
        info.channels = static_cast<unsigned>(ids.size());
        m_elems.push_back(e);
        m_infos.push_back(std::move(info));
        m_channelIds.push_back(std::move(ids));
    }
}

AlsaMixerDevice::~AlsaMixerDevice() {
    snd_mixer_close(m_mixer);
}

// Processes pending events so element values reflect changes made elsewhere.
void AlsaMixerDevice::Refresh() {
    snd_mixer_handle_events(m_mixer);
}

// Fills values in m_channelIds order; a failure part-way returns false with values partly filled.
bool AlsaMixerDevice::GetVolume(size_t element, std::vector<long>* values) {
    if (element >= m_elems.size() || !m_infos[element].hasVolume)
        return false;
    Refresh();
    values->clear();
    for (int id : m_channelIds[element]) {
        long v = 0;
        if (snd_mixer_selem_get_playback_volume(
                m_elems[element], static_cast<snd_mixer_selem_channel_id_t>(id), &v) < 0)
            return false;
        values->push_back(v);
    }
    return true;
}

// Requires one value per recorded channel id, in the order GetVolume returns them.
bool AlsaMixerDevice::SetVolume(size_t element, const std::vector<long>& values) {
    if (element >= m_elems.size() || !m_infos[element].hasVolume ||
        values.size() != m_channelIds[element].size())
        return false;
    bool ok = true;
    // The set call comes before && ok, so a failure on one channel does not skip the remaining
    // channels.
    for (size_t c = 0; c < values.size(); ++c)
        ok = snd_mixer_selem_set_playback_volume(
                 m_elems[element],
                 static_cast<snd_mixer_selem_channel_id_t>(m_channelIds[element][c]),
                 values[c]) >= 0 &&
             ok;
    return ok;
}

// Reports the switch of the first recorded channel only.
bool AlsaMixerDevice::GetSwitch(size_t element, bool* on) {
    if (element >= m_elems.size() || !m_infos[element].hasSwitch)
        return false;
    Refresh();
    int value = 0;
    if (snd_mixer_selem_get_playback_switch(
            m_elems[element], static_cast<snd_mixer_selem_channel_id_t>(m_channelIds[element][0]),
            &value) < 0)
        return false;
    *on = value != 0;
    return true;
}

bool AlsaMixerDevice::SetSwitch(size_t element, bool on) {
    if (element >= m_elems.size() || !m_infos[element].hasSwitch)
        return false;
    // Sets every channel's switch at once, unlike GetSwitch, which reads one.
    return snd_mixer_selem_set_playback_switch_all(m_elems[element], on ? 1 : 0) >= 0;
}

// Opens a fresh handle on the stored name; the returned watch owns it, separate from m_mixer.
std::unique_ptr<MixerWatch> AlsaMixerDevice::Watch() {
    snd_mixer_t* mixer = OpenSimpleMixer(m_name);
    if (mixer == nullptr)
        return nullptr;
    return std::make_unique<AlsaWatch>(mixer);
}
