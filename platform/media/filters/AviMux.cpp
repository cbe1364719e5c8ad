#include "platform/media/filters/AviMux.h"

#include <cstdio>

AviMux* AviMux::Create() {
    return new AviMux();
}

AviMux::AviMux() : BaseFilter(u"AVI Mux") {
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

HRESULT AviMux::AddElements(GstBin* bin) {
    std::lock_guard lock(TopologyMutex());
    if (!OutputPin()->Connected())
        return S_OK;
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    if (!mux)
        return VFW_E_CANNOT_RENDER;
    gst_bin_add(bin, mux);
    for (auto& pin : m_pins) {
        if (pin->Direction() != PINDIR_INPUT || !pin->Partner())
            continue;
        const bool video = pin->ConnectionMajorType() == MEDIATYPE_Video;
        // No queue of its own: every capture pin already ends in one, which gives each input
        // its own streaming thread.
        GstElement* convert =
            gst_element_factory_make(video ? "videoconvert" : "audioconvert", nullptr);
        GstElement* encode = video ? gst_element_factory_make("jpegenc", nullptr) : nullptr;
        if (!convert || (video && !encode))
            return VFW_E_CANNOT_RENDER;
        gst_bin_add(bin, convert);
        GstElement* last = convert;
        if (encode) {
            // Motion JPEG in AVI carries no range: players decode it as full range (black 0,
            // white 255). The cards deliver limited range (black 16, white 235), and a
            // conversion between two YUV formats keeps the levels as they are, so the frames
            // pass through RGB on their way to full-range 4:2:0 for the encoder.
            GstElement* toFull = gst_element_factory_make("videoconvert", nullptr);
            GstElement* rgb = gst_element_factory_make("capsfilter", nullptr);
            GstElement* full = gst_element_factory_make("capsfilter", nullptr);
            if (!toFull || !rgb || !full)
                return VFW_E_CANNOT_RENDER;
            GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
            g_object_set(rgb, "caps", caps, nullptr);
            gst_caps_unref(caps);
            caps = gst_caps_from_string("video/x-raw,format=I420,colorimetry=(string)1:4:0:0");
            g_object_set(full, "caps", caps, nullptr);
            gst_caps_unref(caps);
            gst_bin_add_many(bin, rgb, toFull, full, encode, nullptr);
            if (!gst_element_link_many(convert, rgb, toFull, full, encode, nullptr))
                return VFW_E_CANNOT_CONNECT;
            last = encode;
        }
        GstPad* src = gst_element_get_static_pad(last, "src");
        GstPad* sink = gst_element_request_pad_simple(mux, video ? "video_%u" : "audio_%u");
        const bool linked = sink && gst_pad_link(src, sink) == GST_PAD_LINK_OK;
        gst_object_unref(src);
        if (sink)
            gst_object_unref(sink);
        if (!linked)
            return VFW_E_CANNOT_CONNECT;
        m_inputs.emplace_back(pin.Get(), convert);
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

void AviMux::RemoveElements() {
    for (auto& t : m_drainers)
        t.join();
    m_drainers.clear();
    m_mux = nullptr;
    m_inputs.clear();
}
