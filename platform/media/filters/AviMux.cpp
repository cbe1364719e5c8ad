#include "platform/media/filters/AviMux.h"

#include "platform/media/filters/RecordingRepair.h"
#include "platform/media/api/InterfaceSearch.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cstdio>

namespace {

const char16_t* FilterName(RecordingContainer container) {
    switch (container) {
    case RecordingContainer::MatroskaFfv1:
        return u"Matroska Mux";
    case RecordingContainer::Mp4H264:
        return u"MP4 Mux";
    case RecordingContainer::Avi:
        break;
    }
    return u"AVI Mux";
}

const char* MuxerOf(RecordingContainer container) {
    switch (container) {
    case RecordingContainer::MatroskaFfv1:
        return "matroskamux";
    case RecordingContainer::Mp4H264:
        return "mp4mux";
    case RecordingContainer::Avi:
        break;
    }
    return "avimux";
}

// One element, or null when its plug-in is missing.
GstElement* Make(const char* factory) {
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (!e)
        g_printerr("Vondra: GStreamer element %s is missing: recording cannot start\n", factory);
    return e;
}

GstPadProbeReturn NoteFieldOrder(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const char* mode = s ? gst_structure_get_string(s, "interlace-mode") : nullptr;
    const char* order = s ? gst_structure_get_string(s, "field-order") : nullptr;
    int value = kFieldOrderProgressive;
    if (mode && g_strcmp0(mode, "progressive") != 0)
        value = g_strcmp0(order, "bottom-field-first") == 0 ? kFieldOrderBottomFirst
                                                            : kFieldOrderTopFirst;
    static_cast<std::atomic<int>*>(data)->store(value);
    return GST_PAD_PROBE_OK;
}

// Samples of priming the AAC encoder (libav's) puts in front of the sound; players without an
// edit list decode them as sound, so the sound plays that much late.
constexpr guint64 kAacPriming = 1024;

// Moves a buffer `by` earlier.
GstBuffer* Earlier(GstBuffer* buffer, GstClockTime by) {
    buffer = gst_buffer_make_writable(buffer);
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        GST_BUFFER_PTS(buffer) -= std::min(GST_BUFFER_PTS(buffer), by);
    if (GST_BUFFER_DTS_IS_VALID(buffer))
        GST_BUFFER_DTS(buffer) -= std::min(GST_BUFFER_DTS(buffer), by);
    return buffer;
}

// Streaming thread (video): notes the first frame's time, and moves every frame by it when the
// file starts at 0.
GstPadProbeReturn AlignFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* align = static_cast<AviMux::StartAlign*>(data);
    const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
    GstClockTime first;
    {
        std::lock_guard lock(align->mutex);
        if (!GST_CLOCK_TIME_IS_VALID(align->firstFrame) && GST_CLOCK_TIME_IS_VALID(pts))
            align->firstFrame = pts;
        first = align->firstFrame;
    }
    if (GST_CLOCK_TIME_IS_VALID(first) && align->toZero)
        GST_PAD_PROBE_INFO_DATA(info) = Earlier(GST_PAD_PROBE_INFO_BUFFER(info), first);
    return GST_PAD_PROBE_OK;
}

// Streaming thread (sound, raw): drops what comes before the start, cuts the buffer that holds
// it, and moves the sound by the first frame's time when the file starts at 0.
GstPadProbeReturn AlignSound(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* align = static_cast<AviMux::StartAlign*>(data);
    GstClockTime first = GST_CLOCK_TIME_NONE;
    {
        std::lock_guard lock(align->mutex);
        first = align->firstFrame;
    }
    if (!GST_CLOCK_TIME_IS_VALID(first))
        return GST_PAD_PROBE_DROP; // before the picture's first frame
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstAudioInfo audio;
    const bool known = caps && gst_audio_info_from_caps(&audio, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || !known || audio.rate <= 0 || audio.bpf <= 0)
        return GST_PAD_PROBE_OK;
    const auto rate = static_cast<guint64>(audio.rate);
    const GstClockTime start =
        first + gst_util_uint64_scale(align->primingSamples, GST_SECOND, rate);
    const gsize frames = gst_buffer_get_size(buffer) / static_cast<gsize>(audio.bpf);
    const GstClockTime end = pts + gst_util_uint64_scale(frames, GST_SECOND, rate);
    if (end <= start)
        return GST_PAD_PROBE_DROP;
    buffer = gst_buffer_make_writable(buffer);
    if (pts < start) {
        const guint64 cut =
            std::min<guint64>(frames, gst_util_uint64_scale(start - pts, rate, GST_SECOND));
        gst_buffer_resize(buffer, static_cast<gssize>(cut * static_cast<guint64>(audio.bpf)), -1);
        GST_BUFFER_PTS(buffer) = pts + gst_util_uint64_scale(cut, GST_SECOND, rate);
        GST_BUFFER_DURATION(buffer) = end - GST_BUFFER_PTS(buffer);
    }
    GST_PAD_PROBE_INFO_DATA(info) = align->toZero ? Earlier(buffer, first) : buffer;
    return GST_PAD_PROBE_OK;
}

} // namespace

AviMux* AviMux::Create(RecordingContainer container) {
    return new AviMux(container);
}

AviMux::AviMux(RecordingContainer container)
    : BaseFilter(FilterName(container)), m_container(container) {
    AddFreeInput();
    AddPin(u"AVI Out", PINDIR_OUTPUT, nullptr);
}

AviMux::~AviMux() {
    for (auto& t : m_drainers)
        t.join();
}

StreamPin* AviMux::OutputPin() const {
    std::lock_guard lock(TopologyMutex());
    return m_pins.back().Get();
}

void AviMux::AddFreeInput() {
    char16_t name[24];
    char text[24];
    std::snprintf(text, sizeof text, "Input %02d", ++m_inputsMade);
    int i = 0;
    for (; text[i]; ++i)
        name[i] = static_cast<char16_t>(text[i]);
    name[i] = 0;
    // Inputs stay in front of the output pin.
    auto pin = ComPtr<StreamPin>::Attach(new StreamPin(this, this, name, PINDIR_INPUT, nullptr, 0));
    std::lock_guard lock(TopologyMutex());
    m_pins.insert(m_pins.empty() ? m_pins.end() : m_pins.end() - 1, pin);
}

void AviMux::PinConnectionChanged(StreamPin& pin) {
    if (pin.Direction() != PINDIR_INPUT || !pin.Partner())
        return;
    for (auto& p : m_pins)
        if (p->Direction() == PINDIR_INPUT && !p->Partner())
            return; // a free input is left
    AddFreeInput();
}

HRESULT AviMux::SetMasterStream(LONG iStream) {
    if (iStream < -1)
        return E_INVALIDARG;
    m_masterStream = iStream;
    return S_OK;
}

HRESULT AviMux::GetMasterStream(LONG* pStream) {
    if (!pStream)
        return E_POINTER;
    *pStream = m_masterStream;
    return S_OK;
}

HRESULT AviMux::SetOutputCompatibilityIndex(BOOL fOldIndex) {
    m_oldIndex = fOldIndex;
    return S_OK;
}

HRESULT AviMux::GetOutputCompatibilityIndex(BOOL* pfOldIndex) {
    if (!pfOldIndex)
        return E_POINTER;
    *pfOldIndex = m_oldIndex;
    return S_OK;
}

HRESULT AviMux::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Stream;
    mt->subtype = MEDIASUBTYPE_Avi;
    mt->formattype = FORMAT_None;
    return S_OK;
}

HRESULT AviMux::AcceptInput(StreamPin&, const AM_MEDIA_TYPE& mt) {
    return mt.majortype == MEDIATYPE_Video || mt.majortype == MEDIATYPE_Audio
               ? S_OK
               : VFW_E_INVALIDMEDIATYPE;
}

bool AviMux::AddEncoder(GstBin* bin, bool video, GstElement** first, GstElement** last) {
    // No queue of its own: every capture pin already ends in one, which gives each input its
    // own streaming thread.
    std::vector<GstElement*> chain;
    auto add = [&](const char* factory) {
        GstElement* e = Make(factory);
        if (e)
            chain.push_back(e);
        return e;
    };
    auto caps = [&](const char* text) {
        GstElement* e = add("capsfilter");
        if (e) {
            GstCaps* c = gst_caps_from_string(text);
            g_object_set(e, "caps", c, nullptr);
            gst_caps_unref(c);
        }
        return e;
    };
    bool made = add(video ? "videoconvert" : "audioconvert") != nullptr;
    if (video && m_container != RecordingContainer::Avi) {
        // These files keep each frame's time: a frame the card delivered late, or one that
        // was lost, would shift the picture against the sound. videorate puts the frames on
        // the rate's grid, repeating one where one is missing (AVI counts frames instead);
        // the file starts at its first frame.
        GstElement* rate = add("videorate");
        if (rate)
            g_object_set(rate, "skip-to-first", TRUE, nullptr);
        made = made && rate;
    }
    switch (m_container) {
    case RecordingContainer::Avi:
        if (video) {
            // Motion JPEG in AVI carries no range: players decode it as full range (black 0,
            // white 255). The cards deliver limited range (black 16, white 235), and a
            // conversion between two YUV formats keeps the levels as they are, so the frames
            // pass through RGB on their way to full-range 4:2:0 for the encoder.
            made = made && caps("video/x-raw,format=BGRx") && add("videoconvert") &&
                   caps("video/x-raw,format=I420,colorimetry=(string)1:4:0:0") && add("jpegenc");
        }
        break;
    case RecordingContainer::MatroskaFfv1:
        if (video) {
            // 4:2:2 as the cards deliver it; every line of both fields kept.
            GstElement* encoder = nullptr;
            made = made && caps("video/x-raw,format={Y42B,I420}") &&
                   (encoder = add("avenc_ffv1")) != nullptr;
            if (encoder)
                gst_util_set_object_arg(G_OBJECT(encoder), "coder", "range_def");
        } else {
            // Blocks of 1152 samples: the sound ends within a frame of the picture.
            GstElement* encoder = nullptr;
            made = made && (encoder = add("flacenc"));
            if (encoder)
                g_object_set(encoder, "blocksize", 1152u, nullptr);
        }
        break;
    case RecordingContainer::Mp4H264:
        if (video) {
            // x264 encodes interlaced pictures when the caps say the source is interlaced.
            GstElement* encoder = nullptr;
            made = made && caps("video/x-raw,format=I420") && (encoder = add("x264enc"));
            if (encoder) {
                gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "veryfast");
                gst_util_set_object_arg(G_OBJECT(encoder), "pass", "qual");
                // No B-frames: MP4 would start the picture their reorder delay late (the
                // fragments carry no edit list that takes it off).
                g_object_set(encoder, "quantizer", 20u, "key-int-max", 60u, "bframes", 0u, nullptr);
            }
        } else {
            // MP4 counts samples: a gap in the sound (buffers lost while the machine was busy)
            // would pull everything after it early. audiorate fills gaps with silence.
            GstElement* fill = nullptr;
            GstElement* encoder = nullptr;
            made = made && (fill = add("audiorate")) && (encoder = add("avenc_aac"));
            if (fill)
                g_object_set(fill, "skip-to-first", TRUE, nullptr);
            if (encoder)
                g_object_set(encoder, "bitrate", 192000, nullptr);
        }
        break;
    }
    for (GstElement* e : chain)
        gst_bin_add(bin, e);
    if (!made)
        return false;
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (!gst_element_link(chain[i - 1], chain[i]))
            return false;
    *first = chain.front();
    *last = chain.back();
    return true;
}

HRESULT AviMux::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    if (!OutputPin()->Connected())
        return S_OK;
    GstElement* mux = Make(MuxerOf(m_container));
    if (!mux)
        return VFW_E_CANNOT_RENDER;
    if (m_container == RecordingContainer::Mp4H264)
        // Fragments of one second: what was written before a crash stays playable.
        g_object_set(mux, "fragment-duration", 1000u, nullptr);
    if (m_container == RecordingContainer::MatroskaFfv1)
        g_object_set(mux, "writing-app", "Vondra", nullptr);
    gst_bin_add(bin, mux);
    m_fieldOrder = kFieldOrderProgressive;
    {
        std::lock_guard lock(m_align.mutex);
        m_align.firstFrame = GST_CLOCK_TIME_NONE;
        m_align.primingSamples = m_container == RecordingContainer::Mp4H264 ? kAacPriming : 0;
        m_align.toZero = m_container == RecordingContainer::MatroskaFfv1;
    }
    bool hasVideo = false;
    for (auto& pin : m_pins)
        hasVideo = hasVideo || (pin->Direction() == PINDIR_INPUT && pin->Partner() &&
                                pin->ConnectionMajorType() == MEDIATYPE_Video);
    for (auto& pin : m_pins) {
        if (pin->Direction() != PINDIR_INPUT || !pin->Partner())
            continue;
        const bool video = pin->ConnectionMajorType() == MEDIATYPE_Video;
        GstElement* first = nullptr;
        GstElement* last = nullptr;
        if (!AddEncoder(bin, video, &first, &last))
            return first ? VFW_E_CANNOT_CONNECT : VFW_E_CANNOT_RENDER;
        GstPad* in = gst_element_get_static_pad(first, "sink");
        if (video)
            gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, NoteFieldOrder,
                              &m_fieldOrder, nullptr);
        if (m_container != RecordingContainer::Avi && hasVideo)
            gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, video ? AlignFrame : AlignSound,
                              &m_align, nullptr);
        gst_object_unref(in);
        GstPad* src = gst_element_get_static_pad(last, "src");
        GstPad* sink = gst_element_request_pad_simple(mux, video ? "video_%u" : "audio_%u");
        const bool linked = sink && gst_pad_link(src, sink) == GST_PAD_LINK_OK;
        gst_object_unref(src);
        if (sink)
            gst_object_unref(sink);
        if (!linked)
            return VFW_E_CANNOT_CONNECT;
        m_inputs.emplace_back(pin.Get(), first);
    }
    m_mux = mux;
    return S_OK;
}

GstPad* AviMux::PadOf(StreamPin* pin) {
    if (!m_mux)
        return nullptr;
    if (pin == OutputPin()) {
        GstPad* pad = gst_element_get_static_pad(m_mux, "src");
        gst_object_unref(pad);
        return pad;
    }
    for (auto& [p, first] : m_inputs)
        if (p == pin) {
            GstPad* pad = gst_element_get_static_pad(first, "sink");
            gst_object_unref(pad);
            return pad;
        }
    return nullptr;
}

int AviMux::BeginDrain() {
    // Each input's end of stream goes in on a thread of its own: the input's streaming thread
    // may be holding the pad while avimux waits for another input, and the graph's Stop must
    // stay able to give up after its timeout (taking the pipeline down releases them all).
    // A capture pin with stream control ends its stream itself, in order behind the frames
    // it has counted, and counts no more. Whatever still comes is dropped where it leaves the
    // pin: a capture pin that saw its stream refused would stop its source, and with it the
    // preview that shares the source while the recording ends before the graph stops.
    for (auto& [pin, first] : m_inputs) {
        {
            std::lock_guard lock(TopologyMutex());
            if (StreamPin* source = pin->Partner();
                source && source->Has(StreamPin::kStreamControl))
                source->EndStream();
        }
        GstPad* pad = gst_element_get_static_pad(first, "sink");
        if (GstPad* peer = gst_pad_get_peer(pad)) {
            gst_pad_add_probe(
                peer, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr,
                nullptr);
            gst_object_unref(peer);
        }
        m_drainers.emplace_back([pad] {
            gst_pad_send_event(pad, gst_event_new_eos());
            gst_object_unref(pad);
        });
    }
    return 0; // the file writer reports when the end has reached the file
}

std::string AviMux::OutputFile() {
    ComPtr<IFileSinkFilter> sink;
    {
        std::lock_guard lock(TopologyMutex());
        StreamPin* partner = OutputPin()->Partner();
        PIN_INFO info;
        if (!partner || partner->QueryPinInfo(&info) != S_OK)
            return {};
        auto filter = ComPtr<IBaseFilter>::Attach(info.pFilter);
        if (filter->QueryInterface(IID_IFileSinkFilter, sink.PutVoid()) != S_OK)
            return {};
    }
    LPOLESTR name = nullptr;
    if (sink->GetCurFile(&name, nullptr) != S_OK || !name)
        return {};
    std::string path = Utf8(name);
    CoTaskMemFree(name);
    return path;
}

void AviMux::RemoveElements() {
    for (auto& t : m_drainers)
        t.join();
    m_drainers.clear();
    const bool ran = m_mux != nullptr;
    m_mux = nullptr;
    m_inputs.clear();
    // The pipeline is down and the file closed: the muxer has written its header for the last
    // time, so the field order goes in now.
    if (ran && m_container == RecordingContainer::MatroskaFfv1 &&
        m_fieldOrder != kFieldOrderProgressive)
        MarkMatroskaFieldOrder(OutputFile(), m_fieldOrder);
}
