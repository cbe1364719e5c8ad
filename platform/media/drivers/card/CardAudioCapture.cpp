/*
 * Implements a card's audio capture filter: the format of its one pin and the GStreamer branch
 * behind it. SetPinFormat records a rate and channel count while no branch exists. AddElements
 * then chains the subclass's source elements, a capsfilter with those values, a queue and a valve,
 * and puts a probe on the valve's output that times every buffer. The valve is both the pin's
 * stream control and the mark of a built branch, so RemoveElements clears it to allow format
 * changes again.
 */
#include "platform/media/drivers/card/CardAudioCapture.h"

#include "platform/media/graph/VideoFormat.h"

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
    return DeliverThrough(*delivery->pin, pad, samples * UNITS / delivery->rate);
}

} // namespace

CardAudioCapture::CardAudioCapture(std::u16string name, int rate, int channels)
    : BaseFilter(std::move(name)), m_rate(rate), m_channels(channels) {
    m_capture = AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                       StreamPin::kStreamConfig | StreamPin::kStreamControl);
}

HRESULT CardAudioCapture::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    return MakeAudioType(m_rate, m_channels, mt);
}

HRESULT CardAudioCapture::SetPinFormat(StreamPin&, const AM_MEDIA_TYPE& mt) {
    // The valve exists only while the branch is built, so a running stream's format cannot change.
    if (m_valve)
        return VFW_E_NOT_STOPPED;
    if (!(mt.majortype == MEDIATYPE_Audio) || !(mt.formattype == FORMAT_WaveFormatEx) ||
        !mt.pbFormat || mt.cbFormat < sizeof(WAVEFORMATEX))
        return VFW_E_INVALIDMEDIATYPE;
    WAVEFORMATEX wave;
    // Copied out so a format block of any alignment can be read.
    std::memcpy(&wave, mt.pbFormat, sizeof wave);
    // Only what the S16LE caps of AddElements can carry: 16-bit PCM, one or two channels, 8000 to
    // 48000 Hz.
    if (wave.wFormatTag != WAVE_FORMAT_PCM || wave.wBitsPerSample != 16 || wave.nChannels < 1 ||
        wave.nChannels > 2 || wave.nSamplesPerSec < 8000 || wave.nSamplesPerSec > 48000)
        return VFW_E_INVALIDMEDIATYPE;
    m_rate = static_cast<int>(wave.nSamplesPerSec);
    m_channels = wave.nChannels;
    return S_OK;
}

void CardAudioCapture::PinStreamControl(StreamPin&, bool open) {
    if (m_valve)
        g_object_set(m_valve, "drop", open ? FALSE : TRUE, nullptr);
}

HRESULT CardAudioCapture::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    // An unconnected pin builds nothing yet succeeds, leaving the valve null so format changes
    // stay allowed.
    if (!m_capture->Connected())
        return S_OK;
    std::vector<GstElement*> chain = MakeSourceElements();
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* valve = gst_element_factory_make("valve", nullptr);
    chain.insert(chain.end(), {caps, queue, valve});
    // One element that could not be made fails the whole branch before anything joins the bin.
    for (GstElement* element : chain)
        if (!element)
            return VFW_E_CANNOT_RENDER;
    GstCaps* audioCaps = gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, m_rate, "channels",
        G_TYPE_INT, m_channels, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(caps, "caps", audioCaps, nullptr);
    gst_caps_unref(audioCaps);
    SetUpPinOutput(*m_capture, queue, valve);
    for (GstElement* element : chain)
        gst_bin_add(bin, element);
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (!gst_element_link(chain[i - 1], chain[i]))
            return VFW_E_CANNOT_CONNECT;
    m_capture->ResetCounters();
    GstPad* src = gst_element_get_static_pad(valve, "src");
    // The probe gets its own copy of the pin, rate and channels, deleted by the destroy notify
    // when the probe goes; a later format change does not reach a branch already built.
    gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, DeliverSound,
                      new SoundDelivery{m_capture, m_rate, m_channels},
                      [](gpointer data) { delete static_cast<SoundDelivery*>(data); });
    gst_object_unref(src);
    m_source = chain.front();
    m_valve = valve;
    SourceAdded(m_source);
    return S_OK;
}

GstPad* CardAudioCapture::PadOf(StreamPin* pin) {
    if (pin != m_capture || !m_valve)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_valve, "src");
    // The reference is dropped at once; the valve keeps its pad, so the pointer stays valid while
    // the valve lives.
    gst_object_unref(pad);
    return pad;
}

void CardAudioCapture::RemoveElements() {
    std::lock_guard lock(TopologyMutex());
    // Called even when no branch was added, so SourceRemoved may receive null, as the header
    // allows.
    SourceRemoved(m_source);
    m_source = nullptr;
    m_valve = nullptr;
}
