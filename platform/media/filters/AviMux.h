#pragma once

// The recording multiplexer, of one of three files:
//   AVI       video compressed to MJPEG, audio written as 16-bit PCM (avimux);
//   Matroska  video in FFV1 (lossless) and audio in FLAC, interlacing and field order flagged
//             as the source delivers them (matroskamux; the field order is written into the
//             finished file, see MarkMatroskaFieldOrder);
//   MP4       video in H.264 (x264, interlaced when the source is) and audio in AAC, written in
//             fragments of one second, so a file cut short by a crash still plays to its end.
// Every input pin that gets connected adds a fresh one ("Input 01", "Input 02", ...), so any
// number of streams can be rendered into it; "AVI Out" feeds the file writer.
//
// Streaming: per connected input (videoconvert -> encoder | audioconvert -> encoder) -> muxer.
// Draining sends end-of-stream into each input, so avimux writes its index and header.
// Threads: the drain threads only send that event; RemoveElements joins them.

#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/graph/StreamFilter.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

enum class RecordingContainer { Avi, MatroskaFfv1, Mp4H264 };

class AviMux : public BaseFilter<IConfigAviMux> {
public:
    // A new multiplexer, referenced.
    static AviMux* Create(RecordingContainer container = RecordingContainer::Avi);

    RecordingContainer Container() const { return m_container; }

    StreamPin* OutputPin() const;

    HRESULT SetMasterStream(LONG iStream) override;
    HRESULT GetMasterStream(LONG* pStream) override;
    HRESULT SetOutputCompatibilityIndex(BOOL fOldIndex) override;
    HRESULT GetOutputCompatibilityIndex(BOOL* pfOldIndex) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) override;
    void PinConnectionChanged(StreamPin& pin) override;
    HRESULT AddElements(GstBin* bin) override;
    GstPad* PadOf(StreamPin* pin) override;
    int BeginDrain() override;
    void RemoveElements() override;

private:
    explicit AviMux(RecordingContainer container);
    ~AviMux() override;
    void AddFreeInput();
    // The encoding elements of one input, linked from its first to its last; false when an
    // element is missing or they do not link.
    bool AddEncoder(GstBin* bin, bool video, GstElement** first, GstElement** last);
    // The file the writer behind the output pin writes; empty when there is none.
    std::string OutputFile();

    RecordingContainer m_container;
    // The field order the video input's caps gave (Matroska's FieldOrder value: 1 top field
    // first, 6 bottom field first; 0 progressive or unknown). Set on the streaming thread.
    std::atomic<int> m_fieldOrder{0};

public:
    // Where a Matroska or MP4 file's time starts: its picture's first frame. The sound is cut to
    // start with it (sound that comes before the first frame is known is dropped: the sound's
    // thread never waits for the picture's, which would cost sound in the card's queue); in an MP4
    // later by the AAC encoder's priming, which players decode as sound (MP4 fragments carry no
    // edit list to take it off). Matroska keeps the times as they are given, so there both streams
    // are moved to start at 0. Streaming threads.
    struct StartAlign {
        std::mutex mutex;
        GstClockTime firstFrame = GST_CLOCK_TIME_NONE;
        std::uint64_t primingSamples = 0; // set before the graph runs
        bool toZero = false;              // likewise
    };

private:
    StartAlign m_align;
    LONG m_masterStream = -1;
    BOOL m_oldIndex = FALSE;
    int m_inputsMade = 0;
    // Of the running graph.
    GstElement* m_mux = nullptr;
    std::vector<std::pair<StreamPin*, GstElement*>> m_inputs; // pin, its first element
    std::vector<std::thread> m_drainers;                      // joined once the pipeline is down
};
