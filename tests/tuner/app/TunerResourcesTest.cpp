// The tuner's resources by number, and a language module replacing some of them.

#include "tuner/resources/TunerResources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace tunerres;

TEST(TunerResourcesTest, OwnStringsAndBitmapsByNumber) {
    // The texts are looked up by number alone; 137 to 146 all hold the same reserve text.
    EXPECT_EQ(LoadString(102), "Vondra Tuner( WIN2000 )");
    EXPECT_EQ(LoadString(103), QString::fromUtf8("판넬 윈도"));
    EXPECT_EQ(LoadString(109), QString::fromUtf8("프로그램종료"));
    EXPECT_EQ(LoadString(136), QString::fromUtf8("캡처"));
    for (UINT id = 137; id <= 146; ++id)
        EXPECT_EQ(LoadString(id), QString::fromUtf8("예비")) << id;
    EXPECT_EQ(LoadString(150), QString::fromUtf8("시스템 색상 설정 "));
    // The %d markers are kept as they are; the resource holds the format, not a filled-in message.
    EXPECT_EQ(LoadString(154), QString::fromUtf8("동영상을 다음과 같이 캡처했습니다. \n"
                                                 "캡처: %d 프레임, 놓침: %d 프레임 "));
    // An unknown number gives a null QString rather than a failure.
    EXPECT_EQ(LoadString(999), QString());
    // Every bitmap file of the folder is compiled in.
    const QDir folder(QStringLiteral(VONDRA_SOURCE_DIR_TEXT "/tuner/resources/bitmaps"));
    for (const QString& file : folder.entryList({"*.png"})) {
        // The number is the part of the file name before the first dot, so "134.png" is looked up
        // as 134.
        const UINT id = file.section('.', 0, 0).toUInt();
        EXPECT_FALSE(LoadBitmap(id).isNull()) << file.toStdString();
    }
    EXPECT_TRUE(LoadBitmap(999).isNull());
}

TEST(TunerResourcesTest, KoreanLocaleByTheFirstSetVariable) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        bool korean;
    };
    // Each case gives LC_ALL, LC_MESSAGES and LANG in that order. "C" in LC_ALL wins over a Korean
    // LANG, an empty LC_ALL is skipped, so LC_MESSAGES decides, and "kok_IN" shows that a "ko"
    // prefix alone does not count as Korean.
    const Case cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", true},  {nullptr, nullptr, "ko", true},
        {nullptr, nullptr, "en_US.UTF-8", false}, {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "ko_KR.UTF-8", false},     {"", "ko_KR", "en_US", true},
        {nullptr, "en_GB", "ko_KR", false},       {nullptr, nullptr, "kok_IN", false},
    };
    for (const auto& c : cases) {
        // A null value unsets the variable, so no case inherits the previous case's setting.
        auto set = [](const char* name, const char* value) {
            value ? setenv(name, value, 1) : unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(IsKoreanLocale(), c.korean)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // The three variables are cleared so the tests after this one see no locale set by it.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

// Runs last in this binary: a loaded module stays for the rest of the process.
TEST(TunerResourcesTest, ZLanguageModuleReplacesItsNumbersOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In an empty folder nothing is loaded, and the compiled-in texts stay in use.
    EXPECT_FALSE(LoadLanguageResources(dir.path())); // no file: own resources
    EXPECT_FALSE(LanguageModuleLoaded());

    // A file that is not a resource file is refused.
    QFile junk(dir.filePath("LangDll.rcc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a resource file");
    junk.close();
    EXPECT_FALSE(LoadLanguageResources(dir.path()));
    // The junk file is removed so the later load finds only the module built below.
    QFile::remove(dir.filePath("LangDll.rcc"));

    // A resource source with one text (102) and one 4 x 3 red PNG (134) under the prefix "/",
    // compiled by rcc -binary into LangDll.rcc in the folder the loader is given.
    QDir(dir.path()).mkpath("src/string");
    QDir(dir.path()).mkpath("src/bitmap");
    QFile text(dir.filePath("src/string/102"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Vondra Tuner (English)");
    text.close();
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("src/bitmap/134"), "PNG"));
    QFile qrc(dir.filePath("src/LangDll.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
    qrc.write("<RCC><qresource prefix=\"/\"><file>string/102</file><file>bitmap/134</file>"
              "</qresource></RCC>");
    qrc.close();
    ASSERT_EQ(QProcess::execute(VONDRA_RCC, {"-binary", dir.filePath("src/LangDll.qrc"), "-o",
                                             dir.filePath("LangDll.rcc")}),
              0);

    ASSERT_TRUE(LoadLanguageResources(dir.path()));
    EXPECT_TRUE(LanguageModuleLoaded());
    EXPECT_EQ(LoadString(102), "Vondra Tuner (English)");
    // OwnString still returns the compiled-in text after the module replaced number 102.
    EXPECT_EQ(OwnString(102), "Vondra Tuner( WIN2000 )");
    // A number the module lacks falls back to the tuner's own resource.
    EXPECT_EQ(LoadString(103), QString::fromUtf8("판넬 윈도")); // not in the module
    EXPECT_EQ(LoadBitmap(134).size(), QSize(4, 3));
    EXPECT_EQ(LoadBitmap(134).pixel(0, 0), QColor(Qt::red).rgb());
}

} // namespace
