/*
 * Plays a card's ALSA capture device through a GStreamer pipeline of its own, coordinated by one
 * process-wide registry under a single mutex. The registry holds every live playback, a claim
 * count per ALSA device and the test's replacement ends. Start builds the pipeline once, kept
 * across stops, attaches a probe that counts buffers and records their peak, registers a gain
 * follower with SoftwareLineIn, and sets the pipeline playing unless a recording has claimed the
 * device. Stop halts it and drops the follower. Claim and release halt or relaunch every wanted
 * playback of that device when the count passes between zero and one.
 */
#include "platform/media/drivers/v4l2/V4l2SoundPlayback.h"

#include "platform/mixer/SoftwareLineIn.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// The playbacks that exist, the claimed devices and the test's ends; one lock for all.
struct Registry {
    std::mutex lock;
    std::set<V4l2SoundPlayback*> playbacks;
    // Per ALSA device, how many recordings hold it; while the count is above zero, no playback of
    // that device runs.
    std::map<std::string, int> claims;
    std::string source;
    std::string sink;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The playback's buffer count and last peak, for the probe on the volume element.
using Counters = std::pair<std::atomic<std::uint64_t>*, std::atomic<int>*>;

// Runs on the streaming thread. The pipeline's caps force interleaved S16LE before the volume
// element, so the buffer is read as 16-bit samples, all channels mixed into one peak. A buffer
// that fails to map still counts, with a peak of 0.
GstPadProbeReturn CountPlayed(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* counters = static_cast<Counters*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    int peak = 0;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* samples = reinterpret_cast<const gint16*>(map.data);
        for (gsize i = 0; i < map.size / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        gst_buffer_unmap(buffer, &map);
    }
    counters->second->store(peak);
    counters->first->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

} // namespace

V4l2SoundPlayback::V4l2SoundPlayback(std::string alsaDevice) : m_device(std::move(alsaDevice)) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.playbacks.insert(this);
}

// Stop runs first so the pipeline is set to NULL and the follower is removed before the object
// leaves the registry and drops its pipeline reference.
V4l2SoundPlayback::~V4l2SoundPlayback() {
    Stop();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.playbacks.erase(this);
    if (m_pipeline)
        gst_object_unref(m_pipeline);
}

void V4l2SoundPlayback::Start() {
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.lock);
        // A second Start without a Stop does nothing, so the follower is never registered twice.
        if (m_wanted)
            return;
        m_wanted = true;
        if (!m_pipeline) {
            const std::string source =
                r.source.empty() ? "alsasrc device=\"" + m_device + "\"" : r.source;
            const std::string sink = r.sink.empty() ? "autoaudiosink" : r.sink;
            // The leaky queue drops the oldest buffers once 200 ms (200000000 ns) are waiting,
            // which bounds the delay when the sink falls behind. The fixed S16LE caps are what
            // CountPlayed relies on.
            const std::string description =
                source +
                " ! queue leaky=downstream max-size-time=200000000 ! audioconvert ! "
                "audioresample ! audio/x-raw,format=S16LE,layout=interleaved ! volume "
                "name=level ! audioconvert ! audioresample ! " +
                sink;
            if (!gst_is_initialized())
                gst_init(nullptr, nullptr);
            GError* error = nullptr;
            GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
            // Any parse error discards the pipeline, even one that gst_parse_launch still
            // returned; the preview then stays silent and Start returns at the null-pipeline
            // check.
            if (error) {
                g_error_free(error);
                if (pipeline)
                    gst_object_unref(pipeline);
                pipeline = nullptr;
            }
            if (pipeline) {
                m_pipeline = pipeline;
                // gst_bin_get_by_name returns a new reference; it is dropped at once because the
                // bin keeps the element alive for the pipeline's lifetime.
                m_volume = gst_bin_get_by_name(GST_BIN(pipeline), "level");
                gst_object_unref(m_volume); // the pipeline keeps it
                GstPad* pad = gst_element_get_static_pad(m_volume, "src");
                // The Counters pair is heap-allocated and freed by the probe's destroy notify when
                // the probe goes with the pad.
                gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, CountPlayed,
                                  new Counters(&m_buffers, &m_peak),
                                  [](gpointer data) { delete static_cast<Counters*>(data); });
                gst_object_unref(pad);
            }
        }
    }
    if (!m_pipeline)
        return;
    // The level's follower sets the volume element at once and at every change after.
    m_follower = SoftwareLineIn::Instance().AddPlayback(
        [this](double gain, bool muted) { Follow(gain, muted); });
    // The lock is taken again after AddPlayback ran outside it, and m_wanted and the claim count
    // are checked anew. An entry with count 0 is created for an unclaimed device.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    if (m_wanted && r.claims[m_device] == 0)
        Launch();
}

void V4l2SoundPlayback::Stop() {
    int follower = 0;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.lock);
        if (!m_wanted)
            return;
        m_wanted = false;
        // Halt runs under the lock, but the follower is removed only after the lock is released.
        Halt();
        follower = m_follower;
        m_follower = 0;
    }
    if (follower)
        SoftwareLineIn::Instance().RemovePlayback(follower);
}

bool V4l2SoundPlayback::Playing() const {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    if (!m_running || !m_pipeline)
        return false;
    GstState state = GST_STATE_NULL;
    // A zero timeout reads the current state without waiting for a pending change.
    gst_element_get_state(m_pipeline, &state, nullptr, 0);
    return state == GST_STATE_PLAYING;
}

void V4l2SoundPlayback::Follow(double gain, bool muted) {
    // m_volume lives as long as the pipeline, which outlives the follower.
    if (m_volume)
        g_object_set(m_volume, "volume", gain, "mute", muted ? TRUE : FALSE, nullptr);
}

void V4l2SoundPlayback::Launch() {
    if (m_running || !m_pipeline)
        return;
    // On failure the pipeline is put back to NULL and m_running stays false, so a later release of
    // the device tries to launch again.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        return;
    }
    m_running = true;
}

void V4l2SoundPlayback::Halt() {
    if (!m_running)
        return;
    // Synchronous: the device is closed when this returns.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_running = false;
}

void V4l2SoundPlayback::ClaimForRecording(const std::string& device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // Only the first claim (0 to 1) halts the playbacks; with two claims, the device plays again
    // only after both are released.
    if (r.claims[device]++ > 0)
        return;
    for (V4l2SoundPlayback* p : r.playbacks)
        if (p->m_device == device)
            p->Halt();
}

void V4l2SoundPlayback::ReleaseFromRecording(const std::string& device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    auto it = r.claims.find(device);
    // A release with no matching claim is ignored, so the count never goes below zero; only the
    // last release (1 to 0) relaunches playbacks still between Start and Stop.
    if (it == r.claims.end() || it->second == 0 || --it->second > 0)
        return;
    for (V4l2SoundPlayback* p : r.playbacks)
        if (p->m_device == device && p->m_wanted)
            p->Launch();
}

// Only pipelines built later use the new ends; an existing pipeline keeps its source and sink.
void V4l2SoundPlayback::ReplaceEnds(std::string source, std::string sink) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.source = std::move(source);
    r.sink = std::move(sink);
}
