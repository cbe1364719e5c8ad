// The engine's boxes under a language module (a binary of its own: a module once loaded stays
// for the process). The module replaces the error caption (101) and the capture report's
// format and caption (154, 155); its report format is safe, so it is used.

#include "tests/tuner/engine/EngineFixture.h"

#include "common/TextNumbers.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/resources/TunerResources.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// LangDll.rcc in `folder` holding strings/<id> for each entry.
bool MakeModule(const QString& folder, const std::vector<std::pair<int, QByteArray>>& strings) {
    QDir(folder).mkpath(QStringLiteral("src/string"));
    QByteArray qrc = "<RCC><qresource prefix=\"/\">";
    for (const auto& [id, text] : strings) {
        if (!WriteFile(folder + QStringLiteral("/src/string/%1").arg(id), text))
            return false;
        qrc += "<file>string/" + QByteArray::number(id) + "</file>";
    }
    qrc += "</qresource></RCC>";
    return WriteFile(folder + QStringLiteral("/src/LangDll.qrc"), qrc) &&
           QProcess::execute(
               VONDRA_RCC, {QStringLiteral("-binary"), folder + QStringLiteral("/src/LangDll.qrc"),
                            QStringLiteral("-o"), folder + QStringLiteral("/LangDll.rcc")}) == 0;
}

TEST_F(EngineFixture, ErrorCaptionAndReportComeFromTheLanguageInUse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A long text of the module with the conversions of the built-in one, and one whose
    // conversion carries a width.
    const QByteArray kept = "%s\n" + QByteArray(3000, '.') + "\n%s\nCaptured: %d, dropped: %d";
    ASSERT_TRUE(MakeModule(dir.path(), {{101, "Error"},
                                        {154, "Captured %d frames, dropped %d (100%%)"},
                                        {155, "Capture complete"},
                                        {textnum::kEngineCaptureKept, kept},
                                        {textnum::kEngineNoProcAmp, "Error %999999999x"}}));
    ASSERT_TRUE(tunerres::LoadLanguageResources(dir.path()));

    fake.AddStandardCard();
    TestEngine& e = MakeEngine();
    e.Start();
    ASSERT_TRUE(boxes.empty()) << Texts().front();
    // An engine error: the capture without a file name.
    EXPECT_FALSE(e.StartCapture("", false, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Texts()[0], "파일명 이 설정이 안되어있습니다.");
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));

    FakeFilter& vcap = fake.Filter("vcap");
    vcap.Pin("capture").dropped = 2;
    vcap.Pin("capture").notDropped = 300;
    ASSERT_TRUE(e.StartCapture("/tmp/vondra-language-test.avi", false, 0));
    ASSERT_TRUE(e.StopCapture());
    e.ShowCaptureReport();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Texts()[1], "Captured 300 frames, dropped 2 (100%)");
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Capture complete"));

    // The box of a kept capture says all of it, however long it comes out.
    const std::string path = "/tmp/" + std::string(240, 'p') + ".avi";
    e.ShowError(enginetext::kCaptureKept, "The disk is full.", path.c_str(), 300, 2);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(Texts()[2], "The disk is full.\n" + std::string(3000, '.') + "\n" + path +
                              "\nCaptured: 300, dropped: 2");
    EXPECT_STREQ(enginetext::kNoProcAmp,
                 tunerres::OwnString(textnum::kEngineNoProcAmp).toUtf8().constData());
}

} // namespace
