#pragma once

// Mending what a crash leaves of a recording, and the one header edit Matroska files get.
//
// A process that dies while it records leaves the file as far as its muxer had written it:
//   AVI       every chunk in place, but no index, and a header that counts no frames: players
//             show no duration and cannot seek. Mended in place: the index (idx1) is rebuilt
//             from the chunks, the header's frame counts and sizes are set, and an unfinished
//             last chunk is kept as a JUNK chunk (nothing is cut off).
//   Matroska  every cluster, but no cues and no duration. Mended beside: the file is remuxed
//             (matroskademux ! matroskamux, no re-encoding) into "<name>-mended.mkv", which has
//             both; the original is left as it is.
//   MP4       written in fragments: readable to its last whole fragment as it is.
//
// Thread: any; MendRecording blocks until its work is done (a remux runs its own pipeline).

#include <string>

// Matroska's FieldOrder values as written here.
inline constexpr int kFieldOrderProgressive = 0;
inline constexpr int kFieldOrderTopFirst = 1;
inline constexpr int kFieldOrderBottomFirst = 6;

// Writes FieldOrder into the video track of a finished Matroska file whose video is flagged
// interlaced (FlagInterlaced), in place and without moving anything else: the track's Name
// element gives up its bytes to the FieldOrder element and a Void element inside the Video
// element. True when the file now has the field order (or had one).
bool MarkMatroskaFieldOrder(const std::string& path, int fieldOrder);

enum class RecordingKind { Avi, Matroska, Mp4 };

struct MendResult {
    bool ok = false;      // the recording is readable now (the file mended, or fine as it was)
    bool changed = false; // something was written
    std::string mended;   // the readable file: the original, or the remuxed one beside it
    std::string error;    // why it could not be mended (the system's or GStreamer's words)
    long long frames = 0; // video frames the mended file holds, when known (AVI)
};

MendResult MendRecording(const std::string& path, RecordingKind kind);

// The AVI part alone, for tests.
MendResult RebuildAviIndex(const std::string& path);
