#pragma once

// How recordings are made, as stored beside the renderer's choice (Software\Vondra\Video,
// REG_SZ values): the file format (CaptureFormat), the recording's frame rate (CaptureRate) and
// the preview's (PreviewRate). A missing value, one of another type, or a text that names
// nothing known keeps today's behaviour: AVI with Motion JPEG at 14.99 frames a second, and a
// preview at that rate. The values are only written by the capture settings dialog; reading
// never creates them.
//
// While a recording runs, the store also holds its file and format (the unfinished recording),
// so the next start can mend a file that a crash left unfinished.
//
// Thread: the caller's (the user-interface thread in the programs).

#include <optional>
#include <string>
#include <string_view>

namespace recording {

inline constexpr const char* kOptionsKey = "Software\\Vondra\\Video";
inline constexpr const char* kCaptureFormat = "CaptureFormat";
inline constexpr const char* kCaptureRate = "CaptureRate";
inline constexpr const char* kPreviewRate = "PreviewRate";
inline constexpr const char* kUnfinishedFile = "UnfinishedRecording";
inline constexpr const char* kUnfinishedFormat = "UnfinishedFormat";

enum class Format {
    AviMjpeg, // Motion JPEG and 16-bit PCM in AVI
    MkvFfv1,  // FFV1 and FLAC in Matroska, interlacing and field order flagged
    Mp4H264,  // H.264 and AAC in fragmented MP4, interlaced when the source is
};
inline constexpr Format kFormats[] = {Format::AviMjpeg, Format::MkvFfv1, Format::Mp4H264};

enum class Rate {
    Reduced, // 14.99 frames a second
    Full,    // the card's own: 29.97 or 25
};

// The stored names: "avi-mjpeg", "mkv-ffv1", "mp4-h264"; "14.99", "full".
const char* NameOf(Format format);
const char* NameOf(Rate rate);
// The format or rate a text names (case ignored); AviMjpeg / Reduced for anything else.
Format ParseFormat(std::string_view text);
Rate ParseRate(std::string_view text);
// The file extension without its dot: "avi", "mkv", "mp4".
const char* ExtensionOf(Format format);
// Whether the format keeps every field as the card delivers it (lossless).
inline bool IsArchival(Format format) {
    return format == Format::MkvFfv1;
}

struct Options {
    Format format = Format::AviMjpeg;
    Rate captureRate = Rate::Reduced;
    Rate previewRate = Rate::Reduced;
    friend bool operator==(const Options&, const Options&) = default;
};

// The stored options (defaults where a value is missing or unknown).
Options ReadStored();
// Stores all three. Failures are silent.
void WriteStored(const Options& options);

// The recording under way: stored when it starts, cleared when it has ended normally.
struct Unfinished {
    std::string file;
    Format format = Format::AviMjpeg;
};
void MarkUnfinished(const Unfinished& recording);
void ClearUnfinished();
// The recording a previous run left unfinished, if any.
std::optional<Unfinished> ReadUnfinished();

} // namespace recording
