#include "platform/media/drivers/virtual/VirtualAudioCapture.h"

#include "platform/media/graph/VideoFormat.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

#include <cmath>
#include <cstdint>
#include "platform/media/drivers/virtual/VirtualCardTables.h"

#include <cstring>

namespace {

// What the capture pin's probe needs to know how long a buffer of 16-bit PCM lasts.
struct SoundDelivery {
    StreamPin* pin;
    int rate;
    int channels;
};

// Streaming thread: the buffer leaves the capture pin unless the pin's stop holds it back.
GstPadProbeReturn DeliverSound(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    const auto* delivery = static_cast<const SoundDelivery*>(data);
    const auto samples = static_cast<REFERENCE_TIME>(
        gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)) / (2u * delivery->channels));
    const REFERENCE_TIME duration = samples * UNITS / delivery->rate;
    return DeliverThrough(*delivery->pin, pad, duration);
}

} // namespace

IBaseFilter* VirtualAudioCapture::Create(std::shared_ptr<VirtualCard> card) {
    return static_cast<IBaseFilter*>(new VirtualAudioCapture(std::move(card)));
}

VirtualAudioCapture::VirtualAudioCapture(std::shared_ptr<VirtualCard> card)
    : BaseFilter(u"Vondra Virtual TV Card Audio"), m_card(std::move(card)), m_rate(kAudioRate),
      m_channels(kAudioChannels) {
    m_capture = AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                       StreamPin::kStreamConfig | StreamPin::kStreamControl);
}

HRESULT VirtualAudioCapture::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    return MakeAudioType(m_rate, m_channels, mt);
}

HRESULT VirtualAudioCapture::SetPinFormat(StreamPin&, const AM_MEDIA_TYPE& mt) {
    if (m_source)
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

void VirtualAudioCapture::PinStreamControl(StreamPin&, bool open) {
    if (m_valve)
        g_object_set(m_valve, "drop", open ? FALSE : TRUE, nullptr);
}

namespace {

struct SyncBeep {
    int rate;
    int channels;
    std::int64_t frameNs; // the picture's frame time
};

// Streaming thread: the sync pattern's sound, a beep from each flash's time on, else silence.
GstPadProbeReturn WriteSyncBeep(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* beep = static_cast<const SyncBeep*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    GstMapInfo map;
    if (!GST_CLOCK_TIME_IS_VALID(pts) || !gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    auto* samples = reinterpret_cast<std::int16_t*>(map.data);
    const std::size_t frames = map.size / (2 * static_cast<std::size_t>(beep->channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto t = static_cast<std::int64_t>(pts) +
                       static_cast<std::int64_t>(i) * 1'000'000'000 / beep->rate;
        std::int64_t k = t / 1'000'000'000;
        std::int64_t flash = SyncFlashNs(k, beep->frameNs);
        if (flash > t && k > 0)
            flash = SyncFlashNs(--k, beep->frameNs);
        const std::int64_t since = t - flash;
        std::int16_t value = 0;
        if (since >= 0 && since < kSyncBeepNs)
            value = static_cast<std::int16_t>(
                16000 * std::sin(2 * M_PI * kSyncBeepHz * double(since) / 1e9));
        for (int c = 0; c < beep->channels; ++c)
            samples[i * beep->channels + c] = value;
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

} // namespace

HRESULT VirtualAudioCapture::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    if (!m_capture->Connected())
        return S_OK;
    GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* valve = gst_element_factory_make("valve", nullptr);
    if (!source || !caps || !queue || !valve)
        return VFW_E_CANNOT_RENDER;
    g_object_set(source, "is-live", TRUE, "volume", 0.3, nullptr);
    GstCaps* audioCaps = gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, m_rate, "channels",
        G_TYPE_INT, m_channels, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(caps, "caps", audioCaps, nullptr);
    gst_caps_unref(audioCaps);
    g_object_set(queue, "leaky", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(valve), "drop-mode", "forward-sticky-events");
    g_object_set(valve, "drop", m_capture->StreamOpen() ? FALSE : TRUE, nullptr);
    gst_bin_add_many(bin, source, caps, queue, valve, nullptr);
    if (!gst_element_link_many(source, caps, queue, valve, nullptr))
        return VFW_E_CANNOT_CONNECT;
    m_capture->ResetCounters();
    if (SyncPatternOn()) {
        GstPad* raw = gst_element_get_static_pad(caps, "src");
        gst_pad_add_probe(raw, GST_PAD_PROBE_TYPE_BUFFER, WriteSyncBeep,
                          new SyncBeep{m_rate, m_channels, m_card->Video().frameTime * 100},
                          [](gpointer data) { delete static_cast<SyncBeep*>(data); });
        gst_object_unref(raw);
    }
    GstPad* src = gst_element_get_static_pad(valve, "src");
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, DeliverSound,
                      new SoundDelivery{m_capture, m_rate, m_channels},
                      [](gpointer data) { delete static_cast<SoundDelivery*>(data); });
    gst_object_unref(src);
    m_source = source;
    m_valve = valve;
    m_card->AttachAudio(source);
    return S_OK;
}

GstPad* VirtualAudioCapture::PadOf(StreamPin* pin) {
    if (pin != m_capture || !m_valve)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_valve, "src");
    gst_object_unref(pad);
    return pad;
}

void VirtualAudioCapture::RemoveElements() {
    std::lock_guard lock(TopologyMutex());
    if (m_source)
        m_card->DetachAudio(m_source);
    m_source = nullptr;
    m_valve = nullptr;
}
