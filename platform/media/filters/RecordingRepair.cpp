/*
 * Repairs recordings that were left unfinished. For AVI, it scans the movi list, appends a rebuilt
 * idx1 after the last whole chunk and rewrites the sizes and counts in the header in place. MP4 is
 * left as it is. Matroska is remuxed through a demux-mux pipeline into a "-mended" copy. When that
 * copy's video track is interlaced but carries no field order, a FieldOrder element is written
 * over the bytes of the track's Name. File access goes through whole-buffer pread/pwrite helpers
 * and a descriptor owner, and header parsing works on at most the first 64 KiB held in memory.
 */
#include "platform/media/filters/RecordingRepair.h"

#include <gst/gst.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- file helpers

struct Fd {
    // Owns a descriptor, -1 for none; it is closed when the holder leaves scope, so every early
    // return closes the file.
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Moves all `size` bytes at `pos` through `call` (pread or pwrite), again where a signal
// interrupts it or it moves only part; false on an error (errno says which) or at the end of the
// file.
template <typename Byte, typename Call>
bool WholeAt(Byte* bytes, std::uint64_t pos, std::size_t size, Call call) {
    // Loops until all bytes have moved. Example: a 100-byte pwrite that moves 60 advances bytes
    // and pos by 60 and retries for the remaining 40.
    while (size > 0) {
        const ssize_t n = call(bytes, size, static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return also counts as failure, so a read past the end of the file ends the loop
        // instead of spinning.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        pos += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool ReadAt(int fd, std::uint64_t pos, void* data, std::size_t size) {
    return WholeAt(static_cast<char*>(data), pos, size, [fd](char* bytes, std::size_t n, off_t at) {
        return ::pread(fd, bytes, n, at);
    });
}

bool WriteAt(int fd, std::uint64_t pos, const void* data, std::size_t size) {
    return WholeAt(
        static_cast<const char*>(data), pos, size,
        [fd](const char* bytes, std::size_t n, off_t at) { return ::pwrite(fd, bytes, n, at); });
}

// Little-endian 32-bit value, the byte order of RIFF sizes and AVI header fields.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void PutLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Compares exactly four bytes; the tag needs no terminator.
bool Is(const std::uint8_t* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

std::string SystemError(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// ---- Matroska (EBML) elements

struct Element {
    // Offsets are into the in-memory buffer, not the file.
    std::uint64_t id = 0;
    std::size_t start = 0;    // of the id
    std::size_t data = 0;     // of the contents
    std::uint64_t size = 0;   // of the contents
    int sizeLength = 0;       // bytes of the size field
    bool unknownSize = false; // the all-ones size of a live stream
};

// The element at `pos` of `d`, within `end`; false when it does not parse.
bool ParseElement(const std::vector<std::uint8_t>& d, std::size_t pos, std::size_t end,
                  Element* e) {
    if (pos >= end)
        return false;
    // An id's length is the position of the first set bit in its first byte. Example: kSegment
    // starts with 0x18, whose first set bit is 0x10, so the id is 4 bytes.
    int idLength = 1;
    for (std::uint8_t mask = 0x80; idLength <= 4 && !(d[pos] & mask); mask >>= 1)
        ++idLength;
    // Using >= rejects an id that reaches end, since at least one size byte must follow; it also
    // keeps d[sp] below in range.
    if (idLength > 4 || pos + idLength >= end)
        return false;
    e->start = pos;
    e->id = 0;
    for (int i = 0; i < idLength; ++i)
        e->id = e->id << 8 | d[pos + i];
    const std::size_t sp = pos + idLength;
    int sizeLength = 1;
    std::uint8_t mask = 0x80;
    // The size field's length is found the same way, up to 8 bytes; the loop leaves mask on the
    // marker bit.
    for (; sizeLength <= 8 && !(d[sp] & mask); mask >>= 1)
        ++sizeLength;
    if (sizeLength > 8 || sp + sizeLength > end)
        return false;
    // mask - 1 keeps the bits below the marker. Example: size byte 0x81 gives mask 0x80 and size
    // 1; bytes 0x40 0x02 give mask 0x40, two bytes and size 2.
    std::uint64_t size = d[sp] & (mask - 1);
    // Every value bit set is the reserved unknown size: 0xFF for one byte, or 0x01 followed by
    // seven 0xFF for eight.
    bool allOnes = size == std::uint64_t(mask - 1);
    for (int i = 1; i < sizeLength; ++i) {
        size = size << 8 | d[sp + i];
        allOnes = allOnes && d[sp + i] == 0xFF;
    }
    e->sizeLength = sizeLength;
    e->size = size;
    e->unknownSize = allOnes;
    e->data = sp + sizeLength;
    return true;
}

// Writes `value` as an EBML size of `length` bytes.
void PutSize(std::uint8_t* p, std::uint64_t value, int length) {
    // Writes the value big-endian, then ORs the length marker into the first byte. Example: 300 in
    // 2 bytes gives 0x01 0x2C, then marker 0x40, so 0x41 0x2C. The value must stay below
    // 2^(7·length) − 1, or it mixes with the marker or reads as unknown size.
    for (int i = length - 1; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    p[0] |= static_cast<std::uint8_t>(0x80 >> (length - 1));
}

constexpr std::uint64_t kSegment = 0x18538067;
constexpr std::uint64_t kTracks = 0x1654AE6B;
constexpr std::uint64_t kTrackEntry = 0xAE;
constexpr std::uint64_t kTrackType = 0x83;
constexpr std::uint64_t kName = 0x536E;
constexpr std::uint64_t kVideo = 0xE0;
constexpr std::uint64_t kFlagInterlaced = 0x9A;
constexpr std::uint64_t kFieldOrder = 0x9D;
constexpr std::uint64_t kVoid = 0xEC;
constexpr std::uint64_t kCluster = 0x1F43B675;
constexpr std::uint64_t kPixelHeight = 0xBA;

// Where the video track's Name and Video elements are, in the first bytes of a file.
struct VideoTrack {
    // Elements found in the first TrackEntry that is video; height stays 0 without a PixelHeight.
    Element name;
    Element video;
    bool hasName = false;
    bool hasVideo = false;
    bool interlaced = false;
    bool hasFieldOrder = false;
    std::uint64_t height = 0;
};

// Searches top-level elements for the Segment, then the Segment's children for Tracks, giving up
// at the first Cluster. Within Tracks, it returns the first TrackEntry whose one-byte TrackType is
// 1 and that has a Video element.
bool FindVideoTrack(const std::vector<std::uint8_t>& d, VideoTrack* track) {
    Element e;
    std::size_t pos = 0;
    // The EBML header, then the segment.
    while (ParseElement(d, pos, d.size(), &e) && e.id != kSegment)
        pos = e.data + e.size;
    // When the loop runs out, e holds the last element parsed, or its default id 0 when none
    // parsed, so this check decides.
    if (e.id != kSegment)
        return false;
    // Into the Segment's contents; the bound stays the bytes read, so a Segment of unknown size is
    // still walked.
    pos = e.data;
    while (ParseElement(d, pos, d.size(), &e) && e.id != kTracks && e.id != kCluster)
        pos = e.data + e.size;
    // Tracks must lie wholly within the bytes read, or its entries would be cut short.
    if (e.id != kTracks || e.data + e.size > d.size())
        return false;
    const std::size_t tracksEnd = e.data + e.size;
    for (pos = e.data; ParseElement(d, pos, tracksEnd, &e); pos = e.data + e.size) {
        if (e.id != kTrackEntry)
            continue;
        VideoTrack t;
        bool video = false;
        Element c;
        for (std::size_t q = e.data; ParseElement(d, q, e.data + e.size, &c); q = c.data + c.size) {
            if (c.id == kTrackType && c.size == 1)
                video = d[c.data] == 1;
            else if (c.id == kName) {
                t.name = c;
                t.hasName = true;
            } else if (c.id == kVideo) {
                t.video = c;
                t.hasVideo = true;
                Element v;
                for (std::size_t r = c.data; ParseElement(d, r, c.data + c.size, &v);
                     r = v.data + v.size) {
                    if (v.id == kFlagInterlaced && v.size == 1)
                        t.interlaced = d[v.data] == 1;
                    else if (v.id == kFieldOrder)
                        t.hasFieldOrder = true;
                    else if (v.id == kPixelHeight)
                        for (std::uint64_t i = 0; i < v.size && i < 8; ++i)
                            t.height = t.height << 8 | d[v.data + i];
                }
            }
        }
        // A video entry without a Video element is passed over; the search goes on to the next
        // entry.
        if (video && t.hasVideo) {
            *track = t;
            return true;
        }
    }
    return false;
}

// Header parsing sees at most this much; a Tracks element reaching beyond it is not found.
constexpr std::size_t kHeaderBytes = 64 * 1024;

// Leaves the descriptor open in f, so a caller that opened with O_RDWR can write through it.
bool ReadHead(const std::string& path, std::vector<std::uint8_t>* d, int flags, Fd* f) {
    f->fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (f->fd < 0)
        return false;
    struct stat st {};
    if (::fstat(f->fd, &st) != 0)
        return false;
    // Shorter files are read whole; an empty file gives an empty buffer, and ReadAt succeeds with
    // nothing to read.
    d->resize(std::min<std::size_t>(kHeaderBytes, static_cast<std::size_t>(st.st_size)));
    return ReadAt(f->fd, 0, d->data(), d->size());
}

// Field order of an interlaced Matroska file that does not say: by its lines, as V4L2 defines
// it for interlaced frames (525-line systems bottom field first, all others top field first).
int FieldOrderByHeight(std::uint64_t height) {
    // Example: 480 or 486 lines give bottom field first; 576 or 1080 give top field first.
    return height == 480 || height == 486 ? kFieldOrderBottomFirst : kFieldOrderTopFirst;
}

// ---- Matroska remux

struct Remux {
    GstElement* pipeline = nullptr;
    GstElement* mux = nullptr;
};

// pad-added handler: links each new audio or video pad of the demuxer through a queue, plus a
// parser or capssetter where the format needs one, to a new request pad of the muxer. Other pads
// stay unlinked.
void LinkDemuxed(GstElement*, GstPad* pad, gpointer data) {
    auto* r = static_cast<Remux*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A new pad may have no caps set yet; the queried caps are the fallback.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    // With no caps the name is empty, neither prefix matches, and the pad is skipped.
    const char* name = caps && !gst_caps_is_empty(caps)
                           ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                           : "";
    const bool video = g_str_has_prefix(name, "video/");
    const bool audio = g_str_has_prefix(name, "audio/");
    // FLAC needs its stream header in the caps, which flacparse gives it; FFV1 the version
    // field matroskamux asks for, which matroskademux does not set.
    const bool flac = g_str_has_prefix(name, "audio/x-flac");
    const bool ffv1 = g_str_has_prefix(name, "video/x-ffv");
    if (caps)
        gst_caps_unref(caps);
    if (!video && !audio)
        return;
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* parse = flac ? gst_element_factory_make("flacparse", nullptr) : nullptr;
    // For FFV1, a capssetter replaces any parser and sets ffversion=1 on the caps passing through
    // it.
    if (ffv1) {
        parse = gst_element_factory_make("capssetter", nullptr);
        GstCaps* version = gst_caps_from_string("video/x-ffv,ffversion=(int)1");
        g_object_set(parse, "caps", version, nullptr);
        gst_caps_unref(version);
    }
    gst_bin_add(GST_BIN(r->pipeline), queue);
    GstElement* last = queue;
    if (parse) {
        gst_bin_add(GST_BIN(r->pipeline), parse);
        gst_element_link(queue, parse);
        last = parse;
    }
    GstPad* in = gst_element_get_static_pad(queue, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
    GstPad* out = gst_element_get_static_pad(last, "src");
    // A request pad from matroskamux's video or audio template; without one, the branch stays
    // unconnected to the muxer.
    GstPad* sink = gst_element_request_pad_simple(r->mux, video ? "video_%u" : "audio_%u");
    if (sink) {
        gst_pad_link(out, sink);
        gst_object_unref(sink);
    }
    gst_object_unref(out);
    // The pipeline is already playing, so the new elements must be raised to its state; the
    // downstream one goes first, so it is running before the queue pushes into it.
    if (parse)
        gst_element_sync_state_with_parent(parse);
    gst_element_sync_state_with_parent(queue);
}

// Remuxes `from` into `to`; empty, or what went wrong.
std::string RemuxMatroska(const std::string& from, const std::string& to) {
    // gst_init can be called more than once; it initialises GStreamer only the first time in a
    // process.
    gst_init(nullptr, nullptr);
    Remux r;
    r.pipeline = gst_pipeline_new("mend");
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* demux = gst_element_factory_make("matroskademux", nullptr);
    r.mux = gst_element_factory_make("matroskamux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (!src || !demux || !r.mux || !sink) {
        gst_object_unref(r.pipeline);
        return "GStreamer's Matroska elements (gstreamer1.0-plugins-good) are missing";
    }
    g_object_set(src, "location", from.c_str(), nullptr);
    g_object_set(sink, "location", to.c_str(), nullptr);
    g_object_set(r.mux, "writing-app", "Vondra", nullptr);
    gst_bin_add_many(GST_BIN(r.pipeline), src, demux, r.mux, sink, nullptr);
    gst_element_link(src, demux);
    gst_element_link(r.mux, sink);
    // Passing &r is valid because the pipeline is stopped and released before this function
    // returns.
    g_signal_connect(demux, "pad-added", G_CALLBACK(LinkDemuxed), &r);
    std::string error;
    if (gst_element_set_state(r.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        error = "the remux pipeline does not start";
    GstBus* bus = gst_element_get_bus(r.pipeline);
    // Runs at most once: the first end of stream, the first error or the timeout ends it.
    while (error.empty()) {
        // The pipeline ends by itself at the end of the file; the bound only ends a pipeline
        // that hangs.
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, 600 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!msg) {
            error = "the remux did not end within ten minutes";
            break;
        }
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            GError* err = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(msg, &err, &debug);
            error = std::string(err ? err->message : "error") +
                    (debug ? std::string(" (") + debug + ")" : "");
            if (err)
                g_error_free(err);
            g_free(debug);
        }
        gst_message_unref(msg);
        break;
    }
    gst_object_unref(bus);
    // Set to NULL before the unref, so streaming stops and filesink closes the mended file.
    gst_element_set_state(r.pipeline, GST_STATE_NULL);
    gst_object_unref(r.pipeline);
    return error;
}

std::string MendedName(const std::string& path) {
    // Example: "/a/b.mkv" gives "/a/b-mended.mkv"; "/a.b/c", whose only dot is in a directory,
    // gives "/a.b/c-mended.mkv".
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "-mended.mkv";
    return path.substr(0, dot) + "-mended" + path.substr(dot);
}

} // namespace

// Rewrites the video track's header without moving anything after it. Name is dropped, the bytes
// between Name and Video move back over it, and Video grows by Name's length to hold a FieldOrder
// plus a Void of exactly those bytes. Returns true when a field order is already there. Returns
// false for a progressive request, an unparsed, non-interlaced or unfitting track, or a failed
// write.
bool MarkMatroskaFieldOrder(const std::string& path, int fieldOrder) {
    if (fieldOrder == kFieldOrderProgressive || path.empty())
        return false;
    std::vector<std::uint8_t> d;
    Fd f;
    if (!ReadHead(path, &d, O_RDWR, &f))
        return false;
    VideoTrack t;
    if (!FindVideoTrack(d, &t) || !t.interlaced)
        return false;
    if (t.hasFieldOrder)
        return true;
    // Name (n bytes) goes; Video grows by n: FieldOrder (3 bytes) and a Void of the rest.
    if (!t.hasName || t.name.start > t.video.start)
        return false;
    const std::size_t n = t.name.data + t.name.size - t.name.start;
    const std::uint64_t grown = t.video.size + n;
    // n must be at least 5: 3 bytes for FieldOrder and 2 for the smallest Void (id and size byte).
    // grown must fit Video's size field at its present length. Example: Name with 10 text bytes
    // gives n = 2 + 1 + 10 = 13, so a 10-byte Void.
    if (n < 5 || grown >= (std::uint64_t(1) << (7 * t.video.sizeLength)) - 1)
        return false;
    const std::size_t videoEnd = t.video.data + t.video.size;
    std::vector<std::uint8_t> out;
    // Between Name and Video, as it is.
    out.insert(out.end(), d.begin() + t.name.data + t.name.size, d.begin() + t.video.start);
    // Video's id, its new size, its contents.
    out.insert(out.end(), d.begin() + t.video.start, d.begin() + t.video.data - t.video.sizeLength);
    std::vector<std::uint8_t> size(t.video.sizeLength);
    PutSize(size.data(), grown, t.video.sizeLength);
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), d.begin() + t.video.data, d.begin() + videoEnd);
    // FieldOrder: its id, the one-byte size 0x81 (marker plus value 1), then the order.
    out.push_back(0x9D);
    out.push_back(0x81);
    out.push_back(static_cast<std::uint8_t>(fieldOrder));
    const std::size_t voidBytes = n - 3;
    out.push_back(0xEC);
    // The Void's size byte counts its contents: voidBytes minus the id and this byte. Example:
    // voidBytes 10 gives 0x88 and 8 zero bytes.
    out.push_back(static_cast<std::uint8_t>(0x80 | (voidBytes - 2)));
    out.insert(out.end(), voidBytes - 2, 0);
    // The new bytes must span exactly from Name's start to Video's old end, so nothing after Video
    // is touched.
    if (out.size() != videoEnd - t.name.start)
        return false;
    // fsync so the rewrite reaches the device before true is returned.
    return WriteAt(f.fd, t.name.start, out.data(), out.size()) && ::fsync(f.fd) == 0;
}

// Finds hdrl and movi among the top-level chunks and indexes every whole stream chunk of movi. It
// keeps any trailing partial bytes as a JUNK chunk and appends idx1 after them. It then rewrites
// the RIFF and movi sizes, and the frame and stream lengths in a memory copy of hdrl, which it
// writes back in place. A file that already has idx1 is reported ok and left unchanged.
MendResult RebuildAviIndex(const std::string& path) {
    MendResult r;
    r.mended = path;
    Fd f;
    f.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (f.fd < 0) {
        r.error = SystemError(path, errno);
        return r;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        r.error = SystemError(path, errno);
        return r;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t head[12];
    // A RIFF file opens with 12 bytes: the RIFF tag, the size and the form type.
    if (fileSize < 12 || !ReadAt(f.fd, 0, head, 12) || !Is(head, "RIFF") || !Is(head + 8, "AVI ")) {
        r.error = path + ": not an AVI file";
        return r;
    }
    // The top-level lists: hdrl (kept whole, to be edited) and movi.
    std::uint64_t pos = 12, hdrlAt = 0, moviAt = 0;
    std::vector<std::uint8_t> hdrl;
    // Stops at movi; hdrl is taken from before it.
    while (pos + 12 <= fileSize && !moviAt) {
        std::uint8_t ck[12];
        if (!ReadAt(f.fd, pos, ck, 12))
            break;
        const std::uint64_t size = Le32(ck + 4);
        if (Is(ck, "LIST") && Is(ck + 8, "movi")) {
            moviAt = pos;
            break;
        }
        if (Is(ck, "LIST") && Is(ck + 8, "hdrl") && pos + 8 + size <= fileSize) {
            hdrlAt = pos;
            hdrl.resize(size);
            ReadAt(f.fd, pos + 8, hdrl.data(), size);
        }
        // Chunks are padded to an even length: a 7-byte chunk takes 8 + 7 + 1 = 16 bytes.
        pos += 8 + size + (size & 1);
    }
    if (!moviAt || hdrl.empty()) {
        r.error = path + ": no AVI header or no movi list";
        return r;
    }
    // The chunks of movi, as far as they are whole.
    struct Entry {
        std::uint8_t id[4];
        std::uint32_t flags, offset, size;
    };
    std::vector<Entry> index;
    std::vector<std::uint64_t> chunksOf(100, 0), bytesOf(100, 0);
    const std::uint64_t moviData = moviAt + 8; // where idx1 offsets count from ("movi")
    // The first chunk follows the movi list's tag, size and type.
    pos = moviAt + 12;
    std::uint64_t end = pos;
    bool hadIndex = false;
    while (pos + 8 <= fileSize) {
        std::uint8_t ck[8];
        if (!ReadAt(f.fd, pos, ck, 8))
            break;
        const std::uint64_t size = Le32(ck + 4);
        if (Is(ck, "idx1")) {
            hadIndex = true;
            break;
        }
        // A stream chunk's first two characters are its stream number in decimal.
        const bool stream = ck[0] >= '0' && ck[0] <= '9' && ck[1] >= '0' && ck[1] <= '9';
        // JUNK and ix chunks are stepped over but not indexed.
        if (!stream && !Is(ck, "JUNK") && !(ck[0] == 'i' && ck[1] == 'x'))
            break; // not a chunk of movi: the data ends before it
        if (pos + 8 + size > fileSize)
            break; // cut short
        if (stream) {
            // The stream number indexes chunksOf and bytesOf, which have room for 00 through 99.
            const int n = (ck[0] - '0') * 10 + (ck[1] - '0');
            Entry e;
            std::memcpy(e.id, ck, 4);
            e.flags = 0x10; // AVIIF_KEYFRAME: every MJPEG frame and every PCM block
            e.offset = static_cast<std::uint32_t>(pos - moviData);
            e.size = static_cast<std::uint32_t>(size);
            index.push_back(e);
            ++chunksOf[n];
            bytesOf[n] += size;
        }
        pos += 8 + size + (size & 1);
        // The end of the last whole chunk, including its pad byte, clamped to the file size when
        // the final pad byte is missing.
        end = std::min(pos, fileSize);
    }
    if (hadIndex) {
        r.ok = true; // finished after all
        return r;
    }
    // What follows the last whole chunk stays, as a JUNK chunk.
    std::uint64_t idxAt = end;
    // A JUNK header needs 8 bytes after end; with fewer trailing bytes, idx1 simply overwrites
    // them from end. Example: end 1000 and file size 1100 give JUNK of size 92 at 1000, and idx1
    // at 1100.
    if (fileSize >= end + 8) {
        std::uint8_t junk[8];
        std::memcpy(junk, "JUNK", 4);
        const std::uint64_t size = fileSize - end - 8;
        PutLe32(junk + 4, static_cast<std::uint32_t>(size));
        if (!WriteAt(f.fd, end, junk, 8)) {
            r.error = SystemError(path, errno);
            return r;
        }
        idxAt = fileSize;
        // An odd JUNK size gets its pad byte at the old end of the file, so idx1 starts on an even
        // offset.
        if (size & 1) {
            const std::uint8_t pad = 0;
            WriteAt(f.fd, idxAt, &pad, 1);
            ++idxAt;
        }
    }
    // 8 bytes of chunk header, then 16 bytes an entry: id, flags, offset, size.
    std::vector<std::uint8_t> idx(8 + index.size() * 16);
    std::memcpy(idx.data(), "idx1", 4);
    PutLe32(idx.data() + 4, static_cast<std::uint32_t>(index.size() * 16));
    for (std::size_t i = 0; i < index.size(); ++i) {
        std::uint8_t* p = idx.data() + 8 + i * 16;
        std::memcpy(p, index[i].id, 4);
        PutLe32(p + 4, index[i].flags);
        PutLe32(p + 8, index[i].offset);
        PutLe32(p + 12, index[i].size);
    }
    if (!WriteAt(f.fd, idxAt, idx.data(), idx.size())) {
        r.error = SystemError(path, errno);
        return r;
    }
    const std::uint64_t total = idxAt + idx.size();
    // Sizes: RIFF, movi.
    std::uint8_t le[4];
    // The RIFF size counts everything after its 8-byte header. The movi size counts from its type
    // field up to idx1. Example: moviAt 500 and idxAt 1100 give 592.
    PutLe32(le, static_cast<std::uint32_t>(total - 8));
    WriteAt(f.fd, 4, le, 4);
    PutLe32(le, static_cast<std::uint32_t>(idxAt - moviAt - 8));
    WriteAt(f.fd, moviAt + 4, le, 4);
    // Counts in the header: avih, each stream's strh, and the OpenDML frame count.
    std::uint64_t videoFrames = 0;
    int stream = 0;
    std::uint8_t* lastStrh = nullptr;
    std::uint8_t* avih = nullptr;
    std::uint8_t* dmlh = nullptr;
    std::vector<std::uint8_t*> strhs, strfs;
    // Descends into nested LISTs, pairing each strh with the strf that follows it; pointers go
    // into the hdrl copy, so the edits below change that buffer only.
    auto walk = [&](auto&& self, std::size_t from, std::size_t to) -> void {
        std::size_t p = from;
        while (p + 8 <= to) {
            std::uint8_t* ck = hdrl.data() + p;
            const std::size_t size = Le32(ck + 4);
            if (p + 8 + size > to)
                break;
            // A LIST's children start after its tag, size and 4-byte type, at p + 12.
            if (Is(ck, "LIST") && size >= 4)
                self(self, p + 12, p + 8 + size);
            else if (Is(ck, "avih") && size >= 40)
                avih = ck + 8;
            else if (Is(ck, "strh") && size >= 48) {
                lastStrh = ck + 8;
                strhs.push_back(lastStrh);
                strfs.push_back(nullptr);
            } else if (Is(ck, "strf") && lastStrh && !strfs.empty())
                strfs.back() = ck + 8;
            else if (Is(ck, "dmlh") && size >= 4)
                dmlh = ck + 8;
            p += 8 + size + (size & 1);
        }
    };
    // From 4: the hdrl copy begins with the list's type.
    walk(walk, 4, hdrl.size());
    // Header streams pair with chunk numbers by order: the s-th strh is stream s.
    for (std::size_t s = 0; s < strhs.size() && s < chunksOf.size(); ++s) {
        std::uint8_t* strh = strhs[s];
        if (Is(strh, "vids")) {
            PutLe32(strh + 32, static_cast<std::uint32_t>(chunksOf[s]));
            // The first video stream that has chunks sets the total frame count.
            if (stream == 0 || videoFrames == 0)
                videoFrames = chunksOf[s];
        } else {
            const std::uint32_t sampleSize = Le32(strh + 44);
            // The length counts bytes divided by the sample size, or chunks when the sample size
            // is 0. Example: sample size 4 and 48000 bytes give 12000.
            const std::uint64_t length = sampleSize ? bytesOf[s] / sampleSize : chunksOf[s];
            PutLe32(strh + 32, static_cast<std::uint32_t>(length));
        }
        ++stream;
    }
    if (avih) {
        PutLe32(avih + 16, static_cast<std::uint32_t>(videoFrames));
        PutLe32(avih + 12, Le32(avih + 12) | 0x10); // AVIF_HASINDEX
    }
    if (dmlh)
        PutLe32(dmlh, static_cast<std::uint32_t>(videoFrames));
    // The edited header goes back to its old place at the same size, then fsync before success is
    // reported.
    if (!WriteAt(f.fd, hdrlAt + 8, hdrl.data(), hdrl.size()) || ::fsync(f.fd) != 0) {
        r.error = SystemError(path, errno);
        return r;
    }
    r.ok = r.changed = true;
    r.frames = static_cast<long long>(videoFrames);
    return r;
}

// Checks that the file exists, then dispatches by kind. AVI is mended in place and MP4 is reported
// ok as it is. Matroska is remuxed to a new file that becomes r.mended, leaving the original
// untouched.
MendResult MendRecording(const std::string& path, RecordingKind kind) {
    MendResult r;
    r.mended = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        r.error = SystemError(path, errno);
        return r;
    }
    switch (kind) {
    case RecordingKind::Avi:
        return RebuildAviIndex(path);
    case RecordingKind::Mp4:
        r.ok = true; // its fragments play as they are
        return r;
    case RecordingKind::Matroska:
        break;
    }
    const std::string to = MendedName(path);
    r.error = RemuxMatroska(path, to);
    if (!r.error.empty())
        return r;
    std::vector<std::uint8_t> d;
    Fd f;
    VideoTrack t;
    // Field-order marking is best effort: a failure here does not fail the mend.
    // MarkMatroskaFieldOrder opens its own read-write descriptor.
    if (ReadHead(to, &d, O_RDONLY, &f) && FindVideoTrack(d, &t) && t.interlaced)
        MarkMatroskaFieldOrder(to, FieldOrderByHeight(t.height));
    r.ok = r.changed = true;
    r.mended = to;
    return r;
}
