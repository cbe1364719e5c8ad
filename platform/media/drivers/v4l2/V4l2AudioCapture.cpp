#include "platform/media/drivers/v4l2/V4l2AudioCapture.h"

#include "platform/media/drivers/v4l2/V4l2SoundPlayback.h"
#include "platform/media/graph/VideoFormat.h"

#include <cstring>
#include <filesystem>

namespace {

struct SoundDelivery {
    StreamPin* pin;
    int rate;
    int channels;
};

GstPadProbeReturn DeliverSound(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    const auto* delivery = static_cast<const SoundDelivery*>(data);
    const auto samples = static_cast<REFERENCE_TIME>(
        gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)) / (2u * delivery->channels));
    return DeliverThrough(*delivery->pin, pad, samples * UNITS / delivery->rate);
}

} // namespace

IBaseFilter* V4l2AudioCapture::Create(std::string alsaDevice, std::u16string name) {
    return static_cast<IBaseFilter*>(new V4l2AudioCapture(std::move(alsaDevice), std::move(name)));
}

V4l2AudioCapture::V4l2AudioCapture(std::string alsaDevice, std::u16string name)
    : BaseFilter(std::move(name)), m_device(std::move(alsaDevice)) {
    m_capture = AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                       StreamPin::kStreamConfig | StreamPin::kStreamControl);
}

V4l2AudioCapture::~V4l2AudioCapture() {
    if (m_claimed)
        V4l2SoundPlayback::ReleaseFromRecording(m_device);
}

HRESULT V4l2AudioCapture::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    return MakeAudioType(m_rate, m_channels, mt);
}

HRESULT V4l2AudioCapture::SetPinFormat(StreamPin&, const AM_MEDIA_TYPE& mt) {
    if (m_valve)
        return VFW_E_NOT_STOPPED;
    if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.formattype == FORMAT_WaveFormatEx) ||
        !mt.pbFormat || mt.cbFormat < sizeof(WAVEFORMATEX))
        return VFW_E_INVALIDMEDIATYPE;
    WAVEFORMATEX wave;
    std::memcpy(&wave, mt.pbFormat, sizeof wave);
    if (wave.wFormatTag != WAVE_FORMAT_PCM || wave.wBitsPerSample != 16 || wave.nChannels < 1 ||
        wave.nChannels > 2 || wave.nSamplesPerSec < 8000 || wave.nSamplesPerSec > 48000)
        return VFW_E_INVALIDMEDIATYPE;
    m_rate = static_cast<int>(wave.nSamplesPerSec);
    m_channels = wave.nChannels;
    return S_OK;
}

void V4l2AudioCapture::PinStreamControl(StreamPin&, bool open) {
    if (m_valve)
        g_object_set(m_valve, "drop", open ? FALSE : TRUE, nullptr);
}

HRESULT V4l2AudioCapture::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    if (!m_capture->Connected())
        return S_OK;
    // The device opens once: a playback of it lets go before alsasrc opens it.
    if (!m_claimed) {
        V4l2SoundPlayback::ClaimForRecording(m_device);
        m_claimed = true;
    }
    GstElement* source = gst_element_factory_make("alsasrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* valve = gst_element_factory_make("valve", nullptr);
    if (!source || !convert || !resample || !caps || !queue || !valve)
        return VFW_E_CANNOT_RENDER;
    g_object_set(source, "device", m_device.c_str(), nullptr);
    GstCaps* audioCaps = gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, m_rate, "channels",
        G_TYPE_INT, m_channels, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(caps, "caps", audioCaps, nullptr);
    gst_caps_unref(audioCaps);
    g_object_set(queue, "leaky", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(valve), "drop-mode", "forward-sticky-events");
    g_object_set(valve, "drop", m_capture->StreamOpen() ? FALSE : TRUE, nullptr);
    gst_bin_add_many(bin, source, convert, resample, caps, queue, valve, nullptr);
    if (!gst_element_link_many(source, convert, resample, caps, queue, valve, nullptr))
        return VFW_E_CANNOT_CONNECT;
    m_capture->ResetCounters();
    GstPad* src = gst_element_get_static_pad(valve, "src");
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, DeliverSound,
                      new SoundDelivery{m_capture, m_rate, m_channels},
                      [](gpointer data) { delete static_cast<SoundDelivery*>(data); });
    gst_object_unref(src);
    m_valve = valve;
    return S_OK;
}

GstPad* V4l2AudioCapture::PadOf(StreamPin* pin) {
    if (pin != m_capture || !m_valve)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_valve, "src");
    gst_object_unref(pad);
    return pad;
}

void V4l2AudioCapture::RemoveElements() {
    std::lock_guard lock(TopologyMutex());
    m_valve = nullptr;
    if (m_claimed) {
        m_claimed = false;
        V4l2SoundPlayback::ReleaseFromRecording(m_device);
    }
}

std::string PairedAlsaCapture(const std::string& videoNode, const std::string& sysRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path sys(sysRoot);
    const fs::path parent = fs::canonical(sys / "class/video4linux" / videoNode / "device", ec);
    if (ec)
        return {};
    for (const auto& card : fs::directory_iterator(sys / "class/sound", ec)) {
        const std::string name = card.path().filename().string();
        if (name.rfind("card", 0) != 0)
            continue;
        std::error_code e;
        if (fs::canonical(card.path() / "device", e) != parent || e)
            continue;
        // The card's first capture PCM: pcmC<M>D<D>c.
        const std::string number = name.substr(4);
        const std::string prefix = "pcmC" + number + "D";
        int best = -1;
        for (const auto& pcm : fs::directory_iterator(card.path(), e)) {
            const std::string p = pcm.path().filename().string();
            if (p.rfind(prefix, 0) == 0 && p.size() > prefix.size() + 1 && p.back() == 'c') {
                const std::string digits = p.substr(prefix.size(), p.size() - prefix.size() - 1);
                if (digits.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                const int d = std::stoi(digits);
                if (best < 0 || d < best)
                    best = d;
            }
        }
        if (best >= 0)
            return "hw:" + number + "," + std::to_string(best);
    }
    return {};
}
