#pragma once

// The file writer behind the AVI multiplexer: writes its "in" stream to the file named by
// SetFileName. The file is opened when the graph starts (Prepare), so an unwritable path fails
// Run/Pause with the file's status. When end-of-stream reaches the file it posts the
// "drained" message; the graph's Stop waits for it before closing.
//
// A file that cannot take more while the graph runs (the disk nearly full, a write failing)
// does not fail the stream: the writer posts WriteFailedMessageName with the status, the graph
// reports it and drains the recording at once, and the writer finalises the file as far as
// the space allows (see FileOutput).

#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/graph/StreamFilter.h"

class FileWriter : public BaseFilter<IFileSinkFilter> {
public:
    // A new writer for `file`, referenced.
    static FileWriter* Create(std::u16string file);

    StreamPin* InputPin() const { return m_input; }

    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    HRESULT Prepare() override;
    int BeginDrain() override;
    void RemoveElements() override;

private:
    explicit FileWriter(std::u16string file);

    std::u16string m_file;
    StreamPin* m_input;
    GstElement* m_sink = nullptr; // of the running graph
};
