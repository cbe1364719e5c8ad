#include "platform/media/filters/FileWriter.h"

#include "platform/media/filters/FileOutput.h"
#include "platform/media/filters/FiltersDebug.h"
#include "platform/media/api/InterfaceSearch.h"

#include <gst/base/gstbasesink.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The writer's sink element: a GstBaseSink that writes through a FileOutput. Unlike filesink
// it never fails the stream: a file that cannot take more ends the recording through the
// WriteFailedMessageName message instead, so the end of stream can still come through the
// multiplexer and finalise what is written. Its callbacks run on the streaming thread that
// feeds it, except start/stop (state changes, the user-interface thread).

struct VondraFileSink {
    GstBaseSink parent;
    std::string* location; // set before the element starts
    FileOutput* output;
};

struct VondraFileSinkClass {
    GstBaseSinkClass parent_class;
};

G_DEFINE_TYPE(VondraFileSink, vondra_file_sink, GST_TYPE_BASE_SINK)

namespace {

VondraFileSink* SinkOf(GstBaseSink* sink) {
    return reinterpret_cast<VondraFileSink*>(sink);
}

void PostFailure(GstBaseSink* base, HRESULT status) {
    VondraFileSink* sink = SinkOf(base);
    const std::string cause = sink->output->FailureCause();
    MediaWarning(FiltersDebug(),
                 ErrnoText(*sink->location + ": write", sink->output->FailureErrno()));
    GstStructure* s =
        gst_structure_new(WriteFailedMessageName, "status", G_TYPE_INT, static_cast<int>(status),
                          "cause", G_TYPE_STRING, cause.c_str(), nullptr);
    gst_element_post_message(GST_ELEMENT(base), gst_message_new_element(GST_OBJECT(base), s));
}

gboolean Start(GstBaseSink* base) {
    VondraFileSink* sink = SinkOf(base);
    if (const int error = sink->output->Open(*sink->location)) {
        MediaWarning(FiltersDebug(), ErrnoText(*sink->location + ": open", error));
        GST_ELEMENT_ERROR(sink, RESOURCE, OPEN_WRITE, ("Could not open file for writing."),
                          ("%s: %s", sink->location->c_str(), std::strerror(error)));
        return FALSE;
    }
    return TRUE;
}

gboolean Stop(GstBaseSink* base) {
    SinkOf(base)->output->Close();
    return TRUE;
}

GstFlowReturn Render(GstBaseSink* base, GstBuffer* buffer) {
    VondraFileSink* sink = SinkOf(base);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        sink->output->Write(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    if (const HRESULT failure = sink->output->TakeFailure(); failure != S_OK)
        PostFailure(base, failure);
    return GST_FLOW_OK;
}

gboolean Event(GstBaseSink* base, GstEvent* event) {
    VondraFileSink* sink = SinkOf(base);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT: {
        // The multiplexer seeks back this way to rewrite its header and indexes.
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format == GST_FORMAT_BYTES)
            sink->output->Seek(segment->start);
        break;
    }
    case GST_EVENT_EOS:
        // Everything before the end of stream is in the file (or dropped for lack of space).
        gst_element_post_message(
            GST_ELEMENT(sink),
            gst_message_new_element(GST_OBJECT(sink), gst_structure_new_empty(DrainedMessageName)));
        break;
    default:
        break;
    }
    return GST_BASE_SINK_CLASS(vondra_file_sink_parent_class)->event(base, event);
}

gboolean Query(GstBaseSink* base, GstQuery* query) {
    // The file is seekable in bytes: a muxer that asks (matroskamux, mp4mux) then writes its
    // index and duration at the end, as it does for a file of its own.
    if (GST_QUERY_TYPE(query) == GST_QUERY_SEEKING) {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
        if (format == GST_FORMAT_BYTES) {
            gst_query_set_seeking(query, GST_FORMAT_BYTES, TRUE, 0, -1);
            return TRUE;
        }
    }
    return GST_BASE_SINK_CLASS(vondra_file_sink_parent_class)->query(base, query);
}

void Finalize(GObject* object) {
    auto* sink = reinterpret_cast<VondraFileSink*>(object);
    delete sink->output;
    delete sink->location;
    G_OBJECT_CLASS(vondra_file_sink_parent_class)->finalize(object);
}

GstStaticPadTemplate g_sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

} // namespace

static void vondra_file_sink_class_init(VondraFileSinkClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &g_sinkTemplate);
    gst_element_class_set_static_metadata(element, "Vondra file writer", "Sink/File",
                                          "Writes a recording to a file", "Vondra");
    GstBaseSinkClass* base = GST_BASE_SINK_CLASS(klass);
    base->start = Start;
    base->stop = Stop;
    base->render = Render;
    base->event = Event;
    base->query = Query;
}

static void vondra_file_sink_init(VondraFileSink* sink) {
    sink->location = new std::string();
    sink->output = new FileOutput();
    // The file is written as fast as it comes; no waiting on the clock.
    gst_base_sink_set_sync(GST_BASE_SINK(sink), FALSE);
    gst_base_sink_set_async_enabled(GST_BASE_SINK(sink), FALSE);
}

FileWriter* FileWriter::Create(std::u16string file) {
    return new FileWriter(std::move(file));
}

FileWriter::FileWriter(std::u16string file) : BaseFilter(u"File Writer"), m_file(std::move(file)) {
    m_input = AddPin(u"in", PINDIR_INPUT, nullptr);
}

HRESULT FileWriter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
    if (!pszFileName)
        return E_POINTER;
    if (m_sink)
        return VFW_E_NOT_STOPPED;
    m_file = pszFileName;
    return S_OK;
}

HRESULT FileWriter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
    if (!ppszFileName)
        return E_POINTER;
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((m_file.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, m_file.c_str(), (m_file.size() + 1) * sizeof(WCHAR));
    *ppszFileName = copy;
    if (pmt) {
        *pmt = AM_MEDIA_TYPE();
        pmt->majortype = MEDIATYPE_Stream;
        pmt->subtype = MEDIASUBTYPE_Avi;
    }
    return S_OK;
}

HRESULT FileWriter::PinFormat(const StreamPin&, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Stream;
    return S_OK;
}

HRESULT FileWriter::AcceptInput(StreamPin&, const AM_MEDIA_TYPE& mt) {
    return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

HRESULT FileWriter::AddElements(GstBin* bin) {
    if (!m_input->Connected())
        return S_OK;
    GstElement* sink = GST_ELEMENT(g_object_new(vondra_file_sink_get_type(), nullptr));
    if (!sink)
        return VFW_E_CANNOT_RENDER;
    *reinterpret_cast<VondraFileSink*>(sink)->location = Utf8(m_file);
    gst_bin_add(bin, sink);
    m_sink = sink;
    return S_OK;
}

GstPad* FileWriter::PadOf(StreamPin* pin) {
    if (pin != m_input || !m_sink)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_sink, "sink");
    gst_object_unref(pad);
    return pad;
}

HRESULT FileWriter::Prepare() {
    if (!m_sink)
        return S_OK;
    const std::string path = Utf8(m_file);
    if (path.empty())
        return STATUS_PATH_NOT_FOUND;
    // Open it the way the sink will, to answer with the precise reason when it cannot be.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        MediaWarning(FiltersDebug(), ErrnoText(path + ": open", error));
        return StatusFromErrno(error);
    }
    ::close(fd);
    return S_OK;
}

int FileWriter::BeginDrain() {
    return m_sink ? 1 : 0;
}

void FileWriter::RemoveElements() {
    m_sink = nullptr;
}
