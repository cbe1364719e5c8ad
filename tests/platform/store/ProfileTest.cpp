// The win.ini profile: section "vondra" read and written by name without case, defaults,
// numbers as decimal text, and every other line of the file kept as it was.

#include "platform/store/Registry.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Reads the file as raw bytes so that CRLF endings and a missing final newline count in the
// comparisons; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProfileTest : public ::testing::Test {
protected:
    // Each test has its own TempConfig, so the store folder is created fresh and win.ini starts
    // absent unless a test writes it first.
    void SetUp() override {
        std::filesystem::create_directories(m_config.StoreFolder());
        m_path = m_config.StoreFolder() + "/win.ini";
    }
    testsupport::TempConfig m_config;
    std::string m_path;
};

TEST_F(ProfileTest, MissingKeysGiveDefaultsAndWritesReadBack) {
    char text[260];
    // The return value is the number of characters copied, without the terminator: a missing key
    // with an empty default gives 0 and an empty string.
    EXPECT_EQ(GetProfileStringA("vondra", "CaptureFile", "", text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetProfileIntA("vondra", "VideoDevice", 0), 0u);

    ASSERT_TRUE(WriteProfileStringA("vondra", "CaptureFile", "/home/u/Videos/Capture.avi"));
    ASSERT_TRUE(WriteProfileStringA("vondra", "VideoDevice", "2"));
    ASSERT_TRUE(WriteProfileStringA("VONDRA", "audiodevice", "-1"));
    // 26 is the length of the stored path. The key is found although both section and key are
    // spelled differently from the writes.
    EXPECT_EQ(GetProfileStringA("Vondra", "capturefile", "", text, sizeof text), 26u);
    EXPECT_STREQ(text, "/home/u/Videos/Capture.avi");
    EXPECT_EQ(GetProfileIntA("vondra", "VIDEODEVICE", 0), 2u);
    // The text "-1" reads back as the UINT with every bit set, so negative decimal text is
    // accepted.
    EXPECT_EQ(GetProfileIntA("vondra", "AudioDevice", 0), static_cast<UINT>(-1));
    // The first write creates the section with "\n" endings. Each new key is appended in write
    // order, with the spelling of its write.
    EXPECT_EQ(ReadFile(m_path), "[vondra]\nCaptureFile=/home/u/Videos/Capture.avi\n"
                                "VideoDevice=2\naudiodevice=-1\n");

    // A short buffer gets a truncated, terminated copy.
    char small[5];
    // A 5-byte buffer holds 4 characters plus the terminator, and the return counts only what was
    // copied (4), not the full length.
    EXPECT_EQ(GetProfileStringA("vondra", "CaptureFile", "", small, sizeof small), 4u);
    EXPECT_STREQ(small, "/hom");
}

TEST_F(ProfileTest, WritesKeepEveryOtherSectionLineAndEnding) {
    const std::string before = "; user's own notes\r\n"
                               "[fonts]\r\n"
                               "Face = Gulim\r\n"
                               "\r\n"
                               "[Vondra]\r\n"
                               "VideoDevice=1\r\n"
                               "Keep=this one\r\n"
                               "\r\n"
                               "[sound]\r\n"
                               "Beep=yes";
    // The seed mixes a comment line, CRLF endings, spaces around '=' and no final newline, to show
    // that untouched lines survive exactly.
    std::ofstream(m_path, std::ios::binary) << before;

    // The existing "VideoDevice" line matches without case and is rewritten with the new spelling,
    // while the header "[Vondra]" keeps its own.
    ASSERT_TRUE(WriteProfileStringA("vondra", "videodevice", "3"));
    // A new key goes after the section's last key and before its blank line, and takes the file's
    // CRLF ending.
    ASSERT_TRUE(WriteProfileStringA("vondra", "AudioDevice", "0"));
    EXPECT_EQ(ReadFile(m_path), "; user's own notes\r\n"
                                "[fonts]\r\n"
                                "Face = Gulim\r\n"
                                "\r\n"
                                "[Vondra]\r\n"
                                "videodevice=3\r\n"
                                "Keep=this one\r\n"
                                "AudioDevice=0\r\n"
                                "\r\n"
                                "[sound]\r\n"
                                "Beep=yes");
    char text[32];
    // "Face = Gulim" reads as "Gulim", so spaces around '=' are trimmed on read.
    GetProfileStringA("fonts", "face", "", text, sizeof text);
    EXPECT_STREQ(text, "Gulim");

    // No temporary file is left behind.
    int files = 0;
    // Any file named "win.ini." plus a suffix counts as left behind; only the lock file may
    // remain.
    for (const auto& e : std::filesystem::directory_iterator(m_config.StoreFolder()))
        files += e.path().filename().string().rfind("win.ini.", 0) == 0 &&
                 e.path().filename() != "win.ini.lock";
    EXPECT_EQ(files, 0);
}

TEST_F(ProfileTest, TextThatWouldAddLinesIsRefusedAndLosesNothing) {
    ASSERT_TRUE(WriteProfileStringA("vondra", "CaptureFile", "/a.avi"));
    const std::string before = ReadFile(m_path);
    // Each refused write would break the file's structure: a newline in the text, '=' in a key,
    // ']' in a section. None of them changes a byte.
    EXPECT_FALSE(WriteProfileStringA("vondra", "CaptureFile", "/b.avi\n[other]\nx=1"));
    EXPECT_FALSE(WriteProfileStringA("vondra", "Capture=File", "x"));
    EXPECT_FALSE(WriteProfileStringA("von]dra", "x", "y"));
    EXPECT_EQ(ReadFile(m_path), before);
}

TEST_F(ProfileTest, NullTextRemovesTheKeyAndNullKeyTheSection) {
    ASSERT_TRUE(WriteProfileStringA("vondra", "A", "1"));
    ASSERT_TRUE(WriteProfileStringA("vondra", "B", "2"));
    ASSERT_TRUE(WriteProfileStringA("other", "C", "3"));
    // Null text deletes the key, and "a" matches "A" without case.
    ASSERT_TRUE(WriteProfileStringA("vondra", "a", nullptr));
    EXPECT_EQ(GetProfileIntA("vondra", "A", 9), 9u);
    EXPECT_EQ(GetProfileIntA("vondra", "B", 9), 2u);
    // A null key removes the whole section, header included, leaving only the other section.
    ASSERT_TRUE(WriteProfileStringA("VONDRA", nullptr, nullptr));
    EXPECT_EQ(ReadFile(m_path), "[other]\nC=3\n");
}

} // namespace
