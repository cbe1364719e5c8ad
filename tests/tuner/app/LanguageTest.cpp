// Texts by number from a language module: the guard on printf-style texts, the English module
// the build makes (every text both programs look up has an English entry), and a module's
// texts reaching a settings page, the panel's tooltips, Sigwake's tray menu, the message box
// buttons and the engine's error texts.

#include "common/LanguageModule.h"
#include "common/StoreMessages.h"
#include "common/TextNumbers.h"
#include "platform/ui/MessageBox.h"
#include "remote/CMainFrame.h"
#include "remote/RemoteResources.h"
#include "tools/vondra-command/CommandTexts.h"
#include "tests/remote/RemoteTestSupport.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"
#include "tuner/engine/EngineTexts.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/panel/PanelResources.h"
#include "tuner/resources/DialogTemplates.h"
#include "tuner/resources/StringTable.h"
#include "tuner/resources/TunerResources.h"
#include "tuner/settings/PropertyPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QResource>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(LanguageGuardTest, ModuleTextsMustWriteTheSameConversionsInOrder) {
    struct Case {
        const char* module;
        const char* builtIn;
        bool same;
    };
    const Case cases[] = {
        {"Scanning channel %d (%d/%d)", "채널 %d 검색중 (%d/%d)", true},
        {"no conversions at all", "변환 없음", true},
        {"%d of %d, 100%%", "%d %d", true}, // "%%" is free
        {"Error %x: %s", "에러 %x: %s", true},
        {"%5d of %d", "%d %d", false}, // a width
        {"Scanning channel %999999999d (%d/%d)", "채널 %d 검색중 (%d/%d)", false},
        {"%.3s", "%s", false},              // a precision
        {"%-d", "%d", false},               // a flag
        {"%08x", "%08x", true},             // written alike
        {"%ld frames", "%d 프레임", false}, // another length
        {"%s frames", "%d 프레임", false},  // another conversion
        {"%d of %s", "%s %d", false},       // another order
        {"only %d", "%d, %d", false},       // fewer
        {"%d, %d, %d", "%d, %d", false},    // more
        {"%X", "%x", false},
        {"%2$d %1$d", "%d %d", false}, // positional arguments
        {"%*d", "%d", false},          // a width taken from the arguments
        {"50% off", "50 할인", false}, // a '%' that starts "% o", an octal conversion
        {"at the end %", "끝", false},
        {"%q", "", false}, // no such conversion
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            langmodule::SameConversions(QString::fromUtf8(c.module), QString::fromUtf8(c.builtIn)),
            c.same)
            << c.module << " / " << c.builtIn;
}

bool HasHangul(const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F) ||
            (u >= 0xA960 && u <= 0xA97F) || (u >= 0xAC00 && u <= 0xD7AF))
            return true;
    }
    return false;
}

// Every text both programs look up by number, with its built-in text.
std::vector<std::pair<UINT, QString>> EveryText() {
    std::vector<std::pair<UINT, QString>> texts;
    for (const auto& entry : tunerres::kStringTable)
        texts.emplace_back(entry.id, QString::fromUtf8(entry.text));
    for (const tunerres::DialogTemplate& dialog : tunerres::kDialogTemplates) {
        texts.emplace_back(textnum::DialogCaption(dialog.id), QString::fromUtf8(dialog.caption));
        int index = 0;
        for (const tunerres::DialogControl& c : dialog.controls) {
            const UINT number = textnum::DialogControl(dialog.id, c.id, index++);
            if (*c.text)
                texts.emplace_back(number, QString::fromUtf8(c.text));
        }
    }
    for (const RemoteText& text : kRemoteTexts)
        texts.emplace_back(text.number, QString::fromUtf8(text.text));
    for (const vondracommand::CommandText& text : vondracommand::kCommandTexts)
        texts.emplace_back(text.number, QString::fromUtf8(text.text));
    for (const RemoteMenuItem& item : {kShowVersionItem, kPortItems[0], kPortItems[1], kQuitItem})
        texts.emplace_back(textnum::RemoteMenuText(item.id), QString::fromUtf8(item.text));
    for (const UINT button :
         {textnum::kButtonOk, textnum::kButtonCancel, textnum::kButtonYes, textnum::kButtonNo})
        texts.emplace_back(button, MessageBoxButtonText(button));
    for (const storemsg::StoreText& text : storemsg::kStoreTexts)
        texts.emplace_back(text.number, QString::fromUtf8(text.text));
    return texts;
}

TEST(EnglishModuleTest, EveryTextHasAnEnglishEntryWithoutHangul) {
    const QString module = QString::fromStdString(testsupport::BinDir()) + "/LangDll.rcc";
    const QString root = QStringLiteral("/english-check");
    ASSERT_TRUE(QResource::registerResource(module, root)) << module.toStdString();
    const auto entry = [&](const char* kind, UINT number) {
        return QStringLiteral(":%1/%2/%3").arg(root, QLatin1String(kind)).arg(number);
    };
    const auto texts = EveryText();
    ASSERT_GT(texts.size(), 150u);
    for (const auto& [number, builtIn] : texts) {
        SCOPED_TRACE(std::to_string(number) + " " + builtIn.toStdString());
        QFile file(entry("string", number));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no English entry";
        const QString english = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(HasHangul(english)) << english.toStdString();
        EXPECT_EQ(english.isEmpty(), builtIn.isEmpty());
        EXPECT_TRUE(langmodule::SameConversions(english, builtIn)) << english.toStdString();
        // A trailing line break or blank the built-in text lacks is a slip of the list.
        EXPECT_EQ(english.endsWith(u'\n'), builtIn.endsWith(u'\n'));
    }
    // The panel's artwork with English labels, the size of the built-in pictures.
    for (const UINT bitmap : {130u, 131u, 132u}) {
        const QImage english(entry("bitmap", bitmap));
        EXPECT_FALSE(english.isNull()) << bitmap;
        EXPECT_EQ(english.size(), tunerres::LoadBitmap(bitmap).size()) << bitmap;
    }
    QResource::unregisterResource(module, root);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// LangDll.rcc in `folder` holding string/<number> for each entry.
bool MakeModule(const QString& folder, const std::vector<std::pair<UINT, QByteArray>>& strings) {
    QDir(folder).mkpath(QStringLiteral("src/string"));
    QByteArray qrc = "<RCC><qresource prefix=\"/\">";
    for (const auto& [number, text] : strings) {
        if (!WriteFile(folder + QStringLiteral("/src/string/%1").arg(number), text))
            return false;
        qrc += "<file>string/" + QByteArray::number(number) + "</file>";
    }
    qrc += "</qresource></RCC>";
    if (!WriteFile(folder + QStringLiteral("/src/LangDll.qrc"), qrc))
        return false;
    testsupport::Subprocess rcc({VONDRA_RCC, "-binary", (folder + "/src/LangDll.qrc").toStdString(),
                                 "-o", (folder + "/LangDll.rcc").toStdString()});
    return rcc.Wait(30s) == 0;
}

// Runs last in this binary: a loaded module stays for the rest of the process.
TEST(LanguageModuleTest, ZTextsByNumberReachEveryPlaceThatShowsThem) {
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Started());
    testsupport::TempConfig config;
    ASSERT_TRUE(remotetest::PointPortAt("COM1", "/nonexistent/ttyS0"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The engine's text is taken before the module loads: its reference follows the module.
    const char* const& noFileName = enginetext::kNoFileName;
    EXPECT_STREQ(noFileName, "파일명 이 설정이 안되어있습니다.");
    ASSERT_TRUE(MakeModule(
        dir.path(),
        {
            {textnum::DialogCaption(129), "Channels"},
            {textnum::DialogControl(129, 1011, 3), "Scan"},                // a control by its id
            {textnum::DialogControl(129, -1, 4), "Channel List"},          // one without
            {textnum::DialogControl(130, 1008, 14), "A\nB\nC\nD"},         // list items
            {textnum::kFirstTooltip + 2, "Volume Up"},                     // button 2's tooltip
            {textnum::RemoteMenuText(ID_SHOW_VERSION), "About Sigwake\t"}, // tray menu item
            {textnum::kRemoteMenuPorts, "Serial Port"},
            {textnum::kRemoteTrayTip, "Remote"},
            {textnum::kRemoteDetached, "not connected"},
            {textnum::kButtonYes, "Yes"},
            {textnum::kEngineNoFileName, "No file name."},
            {159, "Found %d channels"},                          // the same conversions: taken
            {157, "Scanning %s"},                                // others: the built-in text
            {158, QByteArray(4097, 'x')},                        // over 4096 bytes: the built-in
            {textnum::kFirstTooltip + 4, QByteArray(4096, 'y')}, // 4096 bytes: taken
            {textnum::kEnginePathTooLong, "Too long: %s"},       // the same for the engine
        }));
    ASSERT_TRUE(tunerres::LoadLanguageResources(dir.path()));

    CPropertyPage channels(129);
    EXPECT_EQ(channels.Caption(), "Channels");
    auto* scan = qobject_cast<QPushButton*>(channels.GetDlgItem(1011));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(), "Scan");
    auto* restore = qobject_cast<QPushButton*>(channels.GetDlgItem(1010));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), QString::fromUtf8("복원")); // not in the module
    QStringList groups;
    for (const QGroupBox* group : channels.findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_TRUE(groups.contains("Channel List")) << groups.join('|').toStdString();
    CPropertyPage video(130);
    auto* modes = qobject_cast<QComboBox*>(video.GetDlgItem(1008));
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->count(), 4);
    EXPECT_EQ(modes->itemText(3), "D");

    EXPECT_EQ(PanelString(panel::kFirstTooltipString + 2), "Volume Up");
    EXPECT_EQ(PanelString(panel::kFirstTooltipString + 3), QString::fromUtf8("볼륨감소"));

    SetMessageBoxTextLookup(&langmodule::Text);
    EXPECT_EQ(MessageBoxButtonText(textnum::kButtonYes), "Yes");
    EXPECT_EQ(MessageBoxButtonText(textnum::kButtonNo), QString::fromUtf8("아니요"));
    SetMessageBoxTextLookup(nullptr);
    EXPECT_EQ(MessageBoxButtonText(textnum::kButtonYes), QString::fromUtf8("예"));

    EXPECT_STREQ(noFileName, "No file name.");
    EXPECT_STREQ(enginetext::kPathTooLong, "캡처 파일 이름이 너무 깁니다 (%d자, 최대 259자).");
    EXPECT_EQ(tunerres::LoadString(159), "Found %d channels");
    EXPECT_EQ(tunerres::LoadString(157), QString::fromUtf8("채널 %d 검색중 (%d/%d)"));
    EXPECT_EQ(tunerres::LoadString(158), tunerres::OwnString(158));
    EXPECT_EQ(PanelString(panel::kFirstTooltipString + 4), QString(4096, u'y'));

    CMainFrame frame(config.Root());
    ASSERT_TRUE(frame.Create());
    const QList<QAction*> items = frame.PopupMenu()->actions();
    ASSERT_EQ(items.size(), 5); // about, ports, start with the desktop, separator, quit
    EXPECT_EQ(items[0]->text(), "About Sigwake\t");
    EXPECT_EQ(items[1]->text(), "Serial Port");
    EXPECT_EQ(items[2]->text(), QString::fromUtf8("바탕화면과 함께 시작"));
    EXPECT_EQ(items[4]->text(), QString::fromUtf8("끝내기\t"));
    EXPECT_EQ(frame.TrayIcon()->toolTip(), "Remote\nCOM1: not connected");
    frame.close();
}

} // namespace
