/*
 * A filter that writes its single input stream to a file through a GStreamer filesink. AddElements
 * creates the sink only when the input pin is connected. From then on m_sink marks the filter as
 * built: SetFileName refuses changes, Prepare probes the file, PadOf hands out the sink's pad, and
 * BeginDrain reports one pending drain until RemoveElements forgets the sink. A probe on the
 * sink's pad posts an element message named DrainedMessageName when end-of-stream arrives.
 */
#include "platform/media/FileWriter.h"

#include "platform/media/InterfaceSearch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Streaming thread: end-of-stream has reached the file; everything before it is written.
GstPadProbeReturn OnEndOfStream(GstPad*, GstPadProbeInfo* info, gpointer sink) {
    // Only the EOS event triggers the message; every event passes on unchanged.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        auto* element = static_cast<GstElement*>(sink);
        gst_element_post_message(
            element, gst_message_new_element(GST_OBJECT(element),
                                             gst_structure_new_empty(DrainedMessageName)));
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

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
    // The copy includes the terminating zero, and the caller frees it as task memory.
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
    // An unconnected input adds nothing and leaves m_sink null, so Prepare, PadOf and BeginDrain
    // then do nothing.
    if (!m_input->Connected())
        return S_OK;
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (!sink)
        return VFW_E_CANNOT_RENDER;
    // The file is written as fast as it comes; no waiting on the clock.
    g_object_set(sink, "location", Utf8(m_file).c_str(), "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(bin, sink);
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnEndOfStream, sink, nullptr);
    gst_object_unref(pad);
    m_sink = sink;
    return S_OK;
}

GstPad* FileWriter::PadOf(StreamPin* pin) {
    if (pin != m_input || !m_sink)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(m_sink, "sink");
    // The reference is dropped at once; the pointer stays valid because the sink element keeps its
    // static pad.
    gst_object_unref(pad);
    return pad;
}

HRESULT FileWriter::Prepare() {
    if (!m_sink)
        return S_OK;
    const std::string path = Utf8(m_file);
    // A file name whose UTF-8 text is empty is reported as a missing path.
    if (path.empty())
        return STATUS_PATH_NOT_FOUND;
    // Open it the way the sink will, to answer with the precise reason when it cannot be.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return StatusFromErrno(errno);
    ::close(fd);
    return S_OK;
}

int FileWriter::BeginDrain() {
    // Counts one pending drain while a sink exists, and none otherwise.
    return m_sink ? 1 : 0;
}

void FileWriter::RemoveElements() {
    // Only forgets the sink; the bin it was added to owns the element.
    m_sink = nullptr;
}
