/*
 * Builds the alsasrc source for a card's sound and couples it to the card's playback through a
 * claim on the ALSA device. The claim is taken when the elements are first made and given back
 * when the source is removed or the filter is destroyed; m_claimed keeps each claim paired with
 * one release. PairedAlsaCapture uses sysfs to find the sound card that shares a parent device
 * with a video node, and names that card's lowest-numbered capture PCM.
 */
#include "platform/media/drivers/v4l2/V4l2AudioCapture.h"

#include "platform/media/drivers/v4l2/V4l2SoundPlayback.h"

#include <filesystem>

IBaseFilter* V4l2AudioCapture::Create(std::string alsaDevice, std::u16string name) {
    return static_cast<IBaseFilter*>(new V4l2AudioCapture(std::move(alsaDevice), std::move(name)));
}

V4l2AudioCapture::V4l2AudioCapture(std::string alsaDevice, std::u16string name)
    : CardAudioCapture(std::move(name), 48000, 2), m_device(std::move(alsaDevice)) {}

V4l2AudioCapture::~V4l2AudioCapture() {
    if (m_claimed)
        V4l2SoundPlayback::ReleaseFromRecording(m_device);
}

std::vector<GstElement*> V4l2AudioCapture::MakeSourceElements() {
    // The device opens once: a playback of it lets go before alsasrc opens it.
    if (!m_claimed) {
        V4l2SoundPlayback::ClaimForRecording(m_device);
        m_claimed = true;
    }
    GstElement* source = gst_element_factory_make("alsasrc", nullptr);
    if (source)
        g_object_set(source, "device", m_device.c_str(), nullptr);
    // audioconvert and audioresample let the device's samples reach whatever sample format and
    // rate the downstream negotiation settles on.
    return {source, gst_element_factory_make("audioconvert", nullptr),
            gst_element_factory_make("audioresample", nullptr)};
}

void V4l2AudioCapture::SourceRemoved(GstElement*) {
    // The flag makes the release happen once, whether removal or the destructor comes first.
    if (m_claimed) {
        m_claimed = false;
        V4l2SoundPlayback::ReleaseFromRecording(m_device);
    }
}

std::string PairedAlsaCapture(const std::string& videoNode, const std::string& sysRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path sys(sysRoot);
    // This is the real path of the video node's parent device; a missing node or sysfs tree
    // returns empty.
    const fs::path parent = fs::canonical(sys / "class/video4linux" / videoNode / "device", ec);
    if (ec)
        return {};
    for (const auto& card : fs::directory_iterator(sys / "class/sound", ec)) {
        const std::string name = card.path().filename().string();
        // Only entries named card<M> are sound cards; every other entry is skipped.
        if (name.rfind("card", 0) != 0)
            continue;
        std::error_code e;
        // A card is kept only if its parent resolves to the same path; an error on one card skips
        // that card rather than ending the scan.
        if (fs::canonical(card.path() / "device", e) != parent || e)
            continue;
        // The card's first capture PCM: pcmC<M>D<D>c.
        const std::string number = name.substr(4);
        const std::string prefix = "pcmC" + number + "D";
        int best = -1;
        for (const auto& pcm : fs::directory_iterator(card.path(), e)) {
            const std::string p = pcm.path().filename().string();
            // A name must hold at least one character between the prefix and the trailing 'c'
            // (capture). For example, pcmC1D0c gives the digits "0".
            if (p.rfind(prefix, 0) == 0 && p.size() > prefix.size() + 1 && p.back() == 'c') {
                const std::string digits = p.substr(prefix.size(), p.size() - prefix.size() - 1);
                // Middles that are not all digits are skipped before stoi parses them.
                if (digits.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                const int d = std::stoi(digits);
                // The lowest device wins: pcmC1D2c and pcmC1D0c leave 0, so the result is hw:1,0.
                if (best < 0 || d < best)
                    best = d;
            }
        }
        if (best >= 0)
            return "hw:" + number + "," + std::to_string(best);
    }
    // The result is empty when no card on the same parent has a capture PCM.
    return {};
}
