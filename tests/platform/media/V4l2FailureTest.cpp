// Stream failures planted on purpose under the video window as the program has it, on the
// emulated V4L2 card (libv4l2emu.so preloaded by the test command): a card that vanishes while
// it records, a card that refuses the size it reports, and a recording into a read-only
// folder. Each ends in the box the user has always been shown, word for word, with the cause
// in the box's details; the log (standard error) has the same cause with the device or file
// and the call that failed.

#include "common/TunerCommand.h"
#include "platform/media/drivers/DriverTable.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/v4l2emu/V4l2Emu.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/CaptureSetupDlg.h"
#include "tuner/video/VideoWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::string EmuPath() {
    const char* path = std::getenv("V4L2EMU_PATH");
    return path ? path : v4l2emu::kDefaultPath;
}

// Calls one of the emulator's exported void(void) controls.
void CallEmu(const char* symbol) {
    auto* fn = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, symbol));
    ASSERT_NE(fn, nullptr) << symbol << ": is libv4l2emu.so preloaded?";
    fn();
}

// Standard error goes to a file while the object lives; Text() reads what was written so far.
// What was written is passed on to the real standard error at the end, so the test's own log
// keeps it.
class StderrLog {
public:
    StderrLog() {
        char name[] = "/tmp/vondra-stderr.XXXXXX";
        const int fd = ::mkstemp(name);
        m_path = name;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrLog() {
        const std::string text = Text();
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        std::fputs(text.c_str(), stderr);
        std::filesystem::remove(m_path);
    }
    StderrLog(const StderrLog&) = delete;
    StderrLog& operator=(const StderrLog&) = delete;

    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
    int m_saved = -1;
};

// The video window on the emulated card (the store names it as the machine's V4L2 device, the
// virtual card stays hidden), a panel that counts its answers, boxes recorded.
class V4l2Failure : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kDevicesKey, &key), ERROR_SUCCESS);
        const std::string paths = EmuPath();
        const DWORD hidden = 0;
        RegSetValueExA(key, kV4l2PathsValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(paths.c_str()),
                       static_cast<DWORD>(paths.size() + 1));
        RegSetValueExA(key, kVirtualCardValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden),
                       sizeof hidden);
        RegCloseKey(key);

        m_previous = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
        log = std::make_unique<StderrLog>();
    }

    // The window as the program creates it; its engine starts the preview.
    void Open() {
        window = std::make_unique<CVideoWnd>();
        window->Create(QStringLiteral("Vondra Tuner( WIN2000 )"), RECT{0, 0, 320, 240});
        window->SetPanelWnd(HwndOf(&panel));
    }
    // Open(), and the preview runs.
    void OpenPreviewing() {
        Open();
        ASSERT_TRUE(Until([&] { return window->Engine()->Previewing(); })) << AllBoxes();
    }
    void TearDown() override {
        window.reset();
        log.reset();
        SetMessageBoxHandler(m_previous);
    }

    // TC_CAPTURE as the panel sends it; the setup dialog starts a capture into `file` limited
    // to ten minutes (so no progress dialog holds the test's loop).
    void StartCapture(const std::string& file) {
        QTimer::singleShot(0, [file] {
            auto* dlg = qobject_cast<CCaptureSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->m_fileName = QString::fromStdString(file);
            dlg->UpdateData(false);
            static_cast<QCheckBox*>(dlg->Control(CCaptureSetupDlg::IDC_USELIMIT))->click();
            static_cast<QLineEdit*>(dlg->Control(CCaptureSetupDlg::IDC_SECONDS))->setText("600");
            dlg->StartButton()->click();
        });
        SendMessage(window.get(), WM_TUNER_COMMAND, TC_CAPTURE, 0);
    }

    bool Until(const std::function<bool()>& done) {
        return testsupport::WaitUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                return done();
            },
            60s);
    }

    // The recorded box whose text starts with `text`; null when none does.
    const MessageBoxCall* BoxStartingWith(const std::string& text) const {
        for (const MessageBoxCall& box : boxes)
            if (box.text.toStdString().rfind(text, 0) == 0)
                return &box;
        return nullptr;
    }

    std::string AllBoxes() const {
        std::string all;
        for (const MessageBoxCall& box : boxes)
            all += "[" + box.text.toStdString() + " | " + box.details.toStdString() + "]\n";
        return all;
    }

    testsupport::TempConfig config;
    QWidget panel;
    std::unique_ptr<StderrLog> log;
    std::unique_ptr<CVideoWnd> window;
    std::vector<MessageBoxCall> boxes;

private:
    MessageBoxHandler m_previous;
};

// The card is pulled out while it records: the recording ends with its box as before (the
// failed write with the card's status), and its details name the device the stream read and
// what GStreamer said; the log has the same with the device.
TEST_F(V4l2Failure, CardThatVanishesWhileRecording) {
    OpenPreviewing();
    const std::string file = config.VideosDir() + "/vanished.avi";
    StartCapture(file);
    ASSERT_TRUE(Until([&] { return window->Engine()->Capturing(); })) << AllBoxes();
    ASSERT_TRUE(Until([&] {
        std::error_code ec;
        return std::filesystem::file_size(file, ec) > 200000;
    }));
    CallEmu(v4l2emu::kUnplugSymbol);
    const bool ended = Until([&] { return !window->Engine()->Capturing() && !boxes.empty(); });
    const std::string logged = log->Text();
    CallEmu(v4l2emu::kReplugSymbol);
    ASSERT_TRUE(ended) << AllBoxes();

    const MessageBoxCall* box = BoxStartingWith("에러 80070037: 캡처 파일에 쓸 수 없어");
    ASSERT_NE(box, nullptr) << AllBoxes();
    EXPECT_NE(box->text.toStdString().find(file), std::string::npos) << box->text.toStdString();
    const std::string details = box->details.toStdString();
    EXPECT_NE(details.find("v4l2src"), std::string::npos) << details;
    EXPECT_NE(details.find(" on " + EmuPath() + ": "), std::string::npos) << details;
    // GStreamer's words name the call that met the missing device.
    EXPECT_NE(details.find("poll"), std::string::npos) << details;
    EXPECT_NE(logged.find(details), std::string::npos) << logged;
}

// The card lists a size other than the one it reports, so the stream cannot agree on a format
// when the recording starts: the recording's box is the graph that could not start, never the
// disk, and its details say "not-negotiated" of the device's source, with the call GStreamer
// names; the log has the same.
TEST_F(V4l2Failure, CardThatRefusesItsSize) {
    OpenPreviewing();
    const std::string file = config.VideosDir() + "/refused.avi";
    CallEmu(v4l2emu::kRefuseSizeSymbol);
    StartCapture(file);
    const bool ended = Until([&] { return !window->Engine()->Capturing() && !boxes.empty(); });
    const std::string logged = log->Text();
    CallEmu(v4l2emu::kAcceptSizeSymbol);
    ASSERT_TRUE(ended) << AllBoxes();

    // The graph's status is the stream's (8004020b) or the start's own (80004005), as the
    // error reaches the graph before or after its start returns.
    // (The preview brought back afterwards fails the same way, with a box of its own.)
    const MessageBoxCall* box = nullptr;
    for (const MessageBoxCall& b : boxes)
        if (!box && b.details.contains("not-negotiated"))
            box = &b;
    ASSERT_NE(box, nullptr) << AllBoxes();
    EXPECT_TRUE(box->text.contains(QString::fromUtf8(": 그래프를 시작할 수 없습니다.")))
        << AllBoxes();
    const std::string details = box->details.toStdString();
    EXPECT_NE(details.find("v4l2src"), std::string::npos) << details;
    EXPECT_NE(details.find(" on " + EmuPath() + ": "), std::string::npos) << details;
    EXPECT_NE(logged.find(details), std::string::npos) << logged;
}

// A recording into a folder on a read-only file system does not start: the box says the
// graph could not start, and its details give the file with the system's words; the log
// names the file and the call (open).
TEST_F(V4l2Failure, RecordingIntoAReadOnlyFolder) {
    OpenPreviewing();
    testsupport::SmallDisk disk(config.VideosDir(), 8 << 20);
    ASSERT_TRUE(disk.Mounted()) << disk.Error();
    ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const std::string file = disk.Path() + "/capture.avi";
    StartCapture(file);
    ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
    const std::string logged = log->Text();

    ASSERT_EQ(boxes.size(), 1u) << AllBoxes();
    EXPECT_NE(boxes[0].text.toStdString().find("그래프를 시작할 수 없습니다."), std::string::npos)
        << AllBoxes();
    const std::string details = boxes[0].details.toStdString();
    EXPECT_NE(details.find(file), std::string::npos) << details;
    EXPECT_NE(details.find("Read-only file system"), std::string::npos) << details;
    EXPECT_NE(logged.find(details), std::string::npos) << logged;
    EXPECT_NE(logged.find(file + ": open: Read-only file system"), std::string::npos) << logged;
    EXPECT_TRUE(window->Engine()->Previewing());
}

// Another program holds the card's stream (its buffers are requested): the preview cannot
// start, and its box says so as always, with the device and the system's word in its details
// and in the log.
TEST_F(V4l2Failure, CardThatIsBusy) {
    const int holder = ::open(EmuPath().c_str(), O_RDWR);
    ASSERT_GE(holder, 0) << std::strerror(errno);
    v4l2_requestbuffers request{};
    request.count = 2;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    ASSERT_EQ(::ioctl(holder, VIDIOC_REQBUFS, &request), 0) << std::strerror(errno);
    Open();
    const bool shown = Until([&] { return !boxes.empty(); });
    const std::string logged = log->Text();
    ::close(holder);
    ASSERT_TRUE(shown);

    const MessageBoxCall* box = BoxStartingWith("에러 ");
    ASSERT_NE(box, nullptr) << AllBoxes();
    EXPECT_TRUE(box->text.endsWith(QString::fromUtf8(": 미리보기 그래프를 실행할 수 없음.")))
        << AllBoxes();
    const std::string details = box->details.toStdString();
    EXPECT_NE(details.find(" on " + EmuPath() + ": "), std::string::npos) << details;
    EXPECT_NE(details.find("S_FMT"), std::string::npos) << details;
    EXPECT_NE(details.find("Device or resource busy"), std::string::npos) << details;
    EXPECT_NE(logged.find(details), std::string::npos) << logged;
}

} // namespace
