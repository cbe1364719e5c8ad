// The engine as the program makes it (the machine's devices, the picture drawn into the video
// window on the X server): the live preview of the virtual TV card appears inside the window.

#include "platform/media/drivers/DriverTable.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempConfig.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbServer.h"
#include "tuner/engine/CaptureEngine.h"
#include "tuner/video/EngineWindow.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

// Distinct colours in the picture area; a blank or single-colour window gives one.
int DistinctColours(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 8)
        for (int x = area.left(); x <= area.right(); x += 8)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The window's area as the X server shows it.
QImage OnScreen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(DesktopPreview, LivePictureOfTheVirtualCardInsideTheVideoWindow) {
    testsupport::XvfbServer xvfb(800, 600, 24);
    ASSERT_TRUE(xvfb.Started());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "engine_desktop_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    testsupport::TempConfig config;
    int boxes = 0;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    {
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(0, 0, 400, 300);
        window.setStyleSheet("background: black");
        window.show();
        CCaptureEngine engine(std::make_unique<EngineWindow>(&window),
                              SystemDeviceSet(std::make_shared<WidgetVideoHost>()));
        engine.ReadProfile();
        engine.Start();
        ASSERT_TRUE(engine.Previewing());
        engine.SetVideoPosition(9, 18, 382, 266);

        const QRect picture(20, 30, 360, 240);
        int colours = 0;
        testsupport::ProcessUntil(
            [&] {
                colours = DistinctColours(OnScreen(window), picture);
                return colours >= 8;
            },
            std::chrono::seconds(20));
        EXPECT_GE(colours, 8);
        // Outside the picture rectangle the window's own background remains.
        EXPECT_EQ(OnScreen(window).pixel(3, 3), QColor(Qt::black).rgb());
        engine.StopPreview();
    }
    SetMessageBoxHandler(previous);
    EXPECT_EQ(boxes, 0);
}

} // namespace
