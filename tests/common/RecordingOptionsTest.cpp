// The stored recording choices over the real store: what each stored value means (anything
// unknown keeps AVI, MJPEG and 14.99), and the unfinished recording's mark.

#include "common/RecordingOptions.h"
#include "common/SettingsKey.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using recording::Format;
using recording::Rate;

// Stores the bytes exactly as given, with the given type, under the recording options key, so
// callers append the terminator themselves; a failing ASSERT leaves only this helper, and the
// calling test goes on.
void SetRaw(const char* name, DWORD type, const std::string& bytes) {
    settings::SettingsKey key(recording::kOptionsKey);
    ASSERT_EQ(RegSetValueExA(key.Handle(), name, 0, type,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

TEST(RecordingOptions, StoredTextsAndWhatTheyMean) {
    const struct {
        const char* format;
        DWORD type;
        Format expected;
    } formats[] = {
        {"avi-mjpeg", REG_SZ, Format::AviMjpeg}, {"mkv-ffv1", REG_SZ, Format::MkvFfv1},
        {"MP4-H264", REG_SZ, Format::Mp4H264},   {"mkv", REG_SZ, Format::AviMjpeg},
        {"", REG_SZ, Format::AviMjpeg},          {"mkv-ffv1", REG_BINARY, Format::AviMjpeg},
    };
    // Each case gets a fresh TempConfig so no earlier value is seen: upper-case "MP4-H264" still
    // means Mp4H264, while a bare "mkv", an empty text and a valid text stored as REG_BINARY all
    // fall back to AviMjpeg.
    for (const auto& c : formats) {
        SCOPED_TRACE(c.format);
        testsupport::TempConfig config;
        SetRaw(recording::kCaptureFormat, c.type, std::string(c.format) + '\0');
        EXPECT_EQ(recording::ReadStored().format, c.expected);
    }
    const struct {
        const char* rate;
        Rate expected;
    } rates[] = {{"full", Rate::Full},
                 {"FULL", Rate::Full},
                 {"14.99", Rate::Reduced},
                 {"30", Rate::Reduced},
                 {"full ", Rate::Reduced}};
    // Only "full" and "FULL" give Full; "14.99", "30" and "full " with its trailing space all give
    // Reduced, so the text is compared whole, without trimming.
    for (const auto& c : rates) {
        SCOPED_TRACE(c.rate);
        testsupport::TempConfig config;
        SetRaw(recording::kCaptureRate, REG_SZ, std::string(c.rate) + '\0');
        // Both rate names get the same text, so one case checks that the capture and preview rates
        // are read by the same rule.
        SetRaw(recording::kPreviewRate, REG_SZ, std::string(c.rate) + '\0');
        EXPECT_EQ(recording::ReadStored().captureRate, c.expected);
        EXPECT_EQ(recording::ReadStored().previewRate, c.expected);
    }
}

TEST(RecordingOptions, NothingStoredIsTodaysRecordingAndReadingCreatesNothing) {
    testsupport::TempConfig config;
    EXPECT_EQ(recording::ReadStored(), recording::Options{});
    EXPECT_EQ(recording::ReadStored().format, Format::AviMjpeg);
    EXPECT_EQ(recording::ReadStored().captureRate, Rate::Reduced);
    HKEY key = nullptr;
    // The open must fail, because the ReadStored calls above must not have created the options
    // key.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, recording::kOptionsKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const recording::Options chosen{Format::Mp4H264, Rate::Full, Rate::Full};
    recording::WriteStored(chosen);
    EXPECT_EQ(recording::ReadStored(), chosen);
}

TEST(RecordingOptions, UnfinishedMarkIsStoredReadAndCleared) {
    testsupport::TempConfig config;
    EXPECT_FALSE(recording::ReadUnfinished());
    // A path of over 300 characters ending in a non-ASCII file name checks that the mark keeps
    // long, multi-byte names byte for byte.
    const std::string file = "/videos/" + std::string(300, 'x') + "/캡처.mkv";
    recording::MarkUnfinished({file, Format::MkvFfv1});
    const auto mark = recording::ReadUnfinished();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->file, file);
    EXPECT_EQ(mark->format, Format::MkvFfv1);
    recording::ClearUnfinished();
    EXPECT_FALSE(recording::ReadUnfinished());
}

} // namespace
