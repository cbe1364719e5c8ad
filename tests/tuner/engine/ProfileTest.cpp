// The engine's three win.ini values.

#include "tests/tuner/engine/EngineFixture.h"

#include "platform/store/Registry.h"
#include "tests/support/TempConfig.h"

#include <string>

namespace {

std::string Read(const char* key) {
    char text[8192] = {};
    GetProfileStringA("vondra", key, "<missing>", text, sizeof text);
    return text;
}

TEST_F(EngineFixture, MissingSectionGivesDefaultsAndWriteStoresAllThree) {
    testsupport::TempConfig config;
    TestEngine& e = MakeEngine();
    e.SetCaptureAudio(false);
    e.ReadProfile();
    EXPECT_STREQ(e.CaptureFile(), "");
    EXPECT_EQ(e.VideoDevice(), 0);
    EXPECT_EQ(e.AudioDevice(), 0);
    EXPECT_TRUE(e.CaptureAudio());

    e.SetCaptureFile("/videos/무한도전.avi");
    e.SetVideoDevice(1);
    e.SetAudioDevice(12);
    e.WriteProfile();
    EXPECT_EQ(Read("CaptureFile"), "/videos/무한도전.avi");
    EXPECT_EQ(Read("VideoDevice"), "1");
    EXPECT_EQ(Read("AudioDevice"), "12");

    TestEngine& again = MakeEngine();
    again.ReadProfile();
    EXPECT_STREQ(again.CaptureFile(), "/videos/무한도전.avi");
    EXPECT_EQ(again.VideoDevice(), 1);
    EXPECT_EQ(again.AudioDevice(), 12);
}

// A stored path that does not fit the 259 characters is read as empty, never cut, and stays
// stored as the user left it until a capture sets another file.
TEST_F(EngineFixture, StoredPathTooLongForTheFieldIsDroppedNotCutAndKeptStored) {
    struct Case {
        std::size_t length;
        bool fits;
    };
    for (const Case c : {Case{259, true}, Case{260, false}, Case{300, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.length);
        testsupport::TempConfig config;
        const std::string stored = "/" + std::string(c.length - 5, 'p') + ".avi";
        ASSERT_EQ(stored.size(), c.length);
        WriteProfileStringA("vondra", "CaptureFile", stored.c_str());
        TestEngine& e = MakeEngine();
        e.ReadProfile();
        EXPECT_EQ(e.CaptureFile(), c.fits ? stored : std::string());
        e.WriteProfile();
        EXPECT_EQ(Read("CaptureFile"), stored);

        // A capture to another file: that one is stored at exit.
        e.Start();
        e.StartCapture("/tmp/vondra-profile-test.avi", false, 0);
        e.StopCapture();
        e.WriteProfile();
        EXPECT_EQ(Read("CaptureFile"), "/tmp/vondra-profile-test.avi");
    }
}

} // namespace
