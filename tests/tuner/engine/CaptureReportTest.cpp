// The capture report's format: a language module's text is used only when it is safe to
// format with the two frame counts; anything else falls back to the program's own string 154.

#include "tuner/engine/CaptureReport.h"

#include <gtest/gtest.h>

namespace {

const QString kOwnReport = QString::fromUtf8("동영상을 다음과 같이 캡처했습니다. \n"
                                             "캡처: 300 프레임, 놓침: 2 프레임 ");

TEST(CaptureReport, OnlyTwoPlainNumbersMakeASafeFormat) {
    struct Case {
        const char* format;
        const char* text; // null: not safe, the program's own report
    };
    const Case cases[] = {
        {"Captured %d frames, dropped %d frames", "Captured 300 frames, dropped 2 frames"},
        {"%d%% captured of %d", "300% captured of 2"},
        {"%%d is no number: %d, %d", "%d is no number: 300, 2"},
        {"캡처 %d, 놓침 %d\n", "캡처 300, 놓침 2\n"},
        {"Captured %d frames", nullptr},
        {"%d %d %d", nullptr},
        {"%s frames, %d dropped", nullptr},
        {"%d frames, %s dropped", nullptr},
        {"%5d frames, %d dropped", nullptr},
        {"%ld frames, %d dropped", nullptr},
        {"%d frames, %x dropped", nullptr},
        {"%d frames, %d dropped%n", nullptr},
        {"%d frames, %d dropped %", nullptr},
        {"%d frames, %-d dropped", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        SCOPED_TRACE(c.format);
        EXPECT_EQ(capturereport::IsSafeFormat(format), c.text != nullptr);
        EXPECT_EQ(capturereport::Format(format, 300, 2),
                  c.text ? QString::fromUtf8(c.text) : kOwnReport);
    }
}

TEST(CaptureReport, ProgramsOwnTextsWithoutAModule) {
    EXPECT_EQ(capturereport::Text(300, 2), kOwnReport);
    EXPECT_EQ(capturereport::Caption(), QString::fromUtf8("동영상 캡처완료"));
    EXPECT_EQ(capturereport::ErrorCaption(), QString::fromUtf8("오류"));
}

} // namespace
