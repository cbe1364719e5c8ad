/*
 * Provides the virtual card's audio capture filter, using a live audiotestsrc as its source. Each
 * source is attached to the card when added and detached when removed. When the sync pattern is
 * on, a buffer probe on the source overwrites every buffer with a beep after each picture flash
 * and silence otherwise. The flash times come from the card's sync phase, so the sound stays
 * aligned with the picture's frames.
 */
#include "platform/media/drivers/virtual/VirtualAudioCapture.h"

#include "platform/media/drivers/virtual/VirtualCardTables.h"

#include <cmath>
#include <cstdint>

namespace {

// Handed to the probe and freed by its destroy notify; it holds a shared card so the card outlives
// the probe.
struct SyncBeep {
    int rate;
    int channels;
    std::int64_t frameNs;              // the picture's frame time
    std::shared_ptr<VirtualCard> card; // where the picture's frames fall
};

// Streaming thread: the sync pattern's sound, a beep from each flash's time on, else silence.
GstPadProbeReturn WriteSyncBeep(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* beep = static_cast<const SyncBeep*>(data);
    // Making the buffer writable may give a different buffer, so the probe info is pointed at it
    // for downstream to receive.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    GstMapInfo map;
    if (!GST_CLOCK_TIME_IS_VALID(pts) || !gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    auto* samples = reinterpret_cast<std::int16_t*>(map.data);
    const std::size_t frames = map.size / (2 * static_cast<std::size_t>(beep->channels));
    // Silence until the picture's first frame tells where the frames fall.
    const std::int64_t phase = beep->card->Sync().Ns();
    for (std::size_t i = 0; i < frames; ++i) {
        // Each frame's time is derived from the buffer's PTS: at 48000 Hz, frame 24000 lies 500 ms
        // after the PTS.
        const auto t = static_cast<std::int64_t>(pts) +
                       static_cast<std::int64_t>(i) * 1'000'000'000 / beep->rate;
        std::int64_t k = t / 1'000'000'000;
        std::int64_t flash = SyncFlashNs(k, beep->frameNs, phase);
        // When second k's flash lies after t, the previous second's flash is the one t follows; at
        // second 0 there is none, and `since` goes negative, giving silence.
        if (flash > t && k > 0)
            flash = SyncFlashNs(--k, beep->frameNs, phase);
        const std::int64_t since = t - flash;
        std::int16_t value = 0;
        // The beep lasts kSyncBeepNs from the flash, with amplitude 16000 in the 16-bit range; a
        // negative phase means no frame has set the timing yet.
        if (phase >= 0 && since >= 0 && since < kSyncBeepNs)
            value = static_cast<std::int16_t>(
                16000 * std::sin(2 * M_PI * kSyncBeepHz * double(since) / 1e9));
        // Every channel of the frame gets the same sample.
        for (int c = 0; c < beep->channels; ++c)
            samples[i * beep->channels + c] = value;
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

} // namespace

IBaseFilter* VirtualAudioCapture::Create(std::shared_ptr<VirtualCard> card) {
    return static_cast<IBaseFilter*>(new VirtualAudioCapture(std::move(card)));
}

VirtualAudioCapture::VirtualAudioCapture(std::shared_ptr<VirtualCard> card)
    : CardAudioCapture(u"Vondra Virtual TV Card Audio", kAudioRate, kAudioChannels),
      m_card(std::move(card)) {}

std::vector<GstElement*> VirtualAudioCapture::MakeSourceElements() {
    GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
    // A live source timestamps its buffers by the clock, which the beep's PTS arithmetic relies
    // on.
    if (source)
        g_object_set(source, "is-live", TRUE, "volume", 0.3, nullptr);
    return {source};
}

void VirtualAudioCapture::SourceRemoved(GstElement* source) {
    if (source)
        m_card->DetachAudio(source);
}

void VirtualAudioCapture::SourceAdded(GstElement* source) {
    m_card->AttachAudio(source);
    if (!SyncPatternOn())
        return;
    // The source's buffers already have the format's rate and channels (the caps filter behind
    // it decides them).
    GstPad* raw = gst_element_get_static_pad(source, "src");
    // The probe sits on the source's own src pad, so the beep replaces the test tone before
    // anything downstream sees it.
    gst_pad_add_probe(raw, GST_PAD_PROBE_TYPE_BUFFER, WriteSyncBeep,
                      new SyncBeep{Rate(), Channels(), m_card->Video().frameTime * 100, m_card},
                      [](gpointer data) { delete static_cast<SyncBeep*>(data); });
    gst_object_unref(raw);
}
