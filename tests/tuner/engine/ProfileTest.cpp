// The engine's three win.ini values.

#include "tests/tuner/engine/EngineFixture.h"

#include "platform/store/Registry.h"
#include "tests/support/TempConfig.h"

#include <string>

namespace {

std::string Read(const char* key) {
    char text[512] = {};
    GetProfileStringA("vondra", key, "<missing>", text, sizeof text);
    return text;
}

TEST_F(EngineFixture, MissingSectionGivesDefaultsAndWriteStoresAllThree) {
    testsupport::TempConfig config;
    TestEngine& e = MakeEngine();
    e.m_captureAudio = FALSE;
    e.ReadProfile();
    EXPECT_STREQ(e.CaptureFile(), "");
    EXPECT_EQ(e.m_videoDevice, 0);
    EXPECT_EQ(e.m_audioDevice, 0);
    EXPECT_TRUE(e.m_captureAudio);

    std::snprintf(e.m_captureFile, sizeof e.m_captureFile, "/videos/무한도전.avi");
    e.m_videoDevice = 1;
    e.m_audioDevice = 12;
    e.WriteProfile();
    EXPECT_EQ(Read("CaptureFile"), "/videos/무한도전.avi");
    EXPECT_EQ(Read("VideoDevice"), "1");
    EXPECT_EQ(Read("AudioDevice"), "12");

    TestEngine& again = MakeEngine();
    again.ReadProfile();
    EXPECT_STREQ(again.CaptureFile(), "/videos/무한도전.avi");
    EXPECT_EQ(again.m_videoDevice, 1);
    EXPECT_EQ(again.m_audioDevice, 12);
}

TEST_F(EngineFixture, StoredPathTooLongForTheFieldIsDroppedNotCut) {
    testsupport::TempConfig config;
    const std::string longPath = "/" + std::string(300, 'p') + ".avi";
    WriteProfileStringA("vondra", "CaptureFile", longPath.c_str());
    TestEngine& e = MakeEngine();
    e.ReadProfile();
    EXPECT_STREQ(e.CaptureFile(), "");
}

} // namespace
