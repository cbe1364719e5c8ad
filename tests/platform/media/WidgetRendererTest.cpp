// The renderer's picture as a child widget on a real X server: live frames reach the screen
// inside the owner window, where the video window put them, and mouse input on the picture
// goes to the message-drain window.

#include "CardGraph.h"

#include "platform/media/render/WidgetVideoHost.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Wait.h"
#include "tests/support/Subprocess.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/media/MessageDrain.h"
#include "platform/media/builder/SystemBackend.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

using testsupport::ProcessUntil;

using testsupport::Drain;

// The owner window's area on screen, as the X server has it.
QImage Screen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

// The X server has to be up and QT_QPA_PLATFORM set before QApplication is constructed, because
// QApplication picks its platform plugin when it is built; this order is what puts the owner
// window on the test's own X display.
TEST(WidgetRenderer, LiveFramesReachTheOwnerWindowAndMouseGoesToTheDrain) {
    testsupport::XvfbServer xvfb(800, 600, 24);
    ASSERT_TRUE(xvfb.Started());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QApplication keeps references to argc and argv, so both stay as locals in this scope for as
    // long as app lives.
    int argc = 1;
    char name[] = "media_widget_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // A frameless window at (0, 0) makes window-relative grab coordinates line up with owner
    // coordinates, and the solid green background means any pixel that is not green belongs to the
    // picture.
    QWidget owner;
    owner.setWindowFlag(Qt::FramelessWindowHint);
    owner.setGeometry(0, 0, 400, 300);
    owner.setStyleSheet("background: #00ff00");
    owner.show();
    Drain drain;
    // One WidgetVideoHost is shared with the device set built over the virtual card driver.
    auto host = std::make_shared<WidgetVideoHost>();
    auto driver = std::make_shared<VirtualCardDriver>();
    DeviceSet devices = DriverDeviceSet({driver}, host);
    // CoInitialize on the device set must succeed before the CoCreateInstance calls below.
    ASSERT_EQ(devices.CoInitialize(), S_OK);
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                       IID_ICaptureGraphBuilder, builder.PutVoid()),
              S_OK);
    ASSERT_EQ(devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                       graph.PutVoid()),
              S_OK);
    // The builder needs its graph before RenderStream can add filters to it.
    ASSERT_EQ(builder->SetFiltergraph(graph.Get()), S_OK);
    ComPtr<IBaseFilter> video = BindDevice(devices, CLSID_VideoInputDeviceCategory, 0);
    ASSERT_TRUE(video);
    ASSERT_EQ(graph->AddFilter(video.Get(), nullptr), S_OK);
    // Null intermediate and renderer filters let the builder pick and connect the preview
    // renderer; that renderer's IVideoWindow is the one found next.
    ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr), S_OK);
    ComPtr<IVideoWindow> window;
    ASSERT_EQ(builder->FindInterface(&PIN_CATEGORY_PREVIEW, video.Get(), IID_IVideoWindow,
                                     window.PutVoid()),
              S_OK);
    // The owner gets the picture and the drain gets its mouse messages; as a child at (10, 10)
    // sized 320x240, the picture spans x 10..329 and y 10..249 of the owner.
    ASSERT_EQ(window->put_Owner(static_cast<OAHWND>(HwndOf(&owner))), S_OK);
    ASSERT_EQ(window->put_MessageDrain(static_cast<OAHWND>(HwndOf(&drain))), S_OK);
    ASSERT_EQ(window->put_WindowStyle(WS_CHILD), S_OK);
    ASSERT_EQ(window->SetWindowPosition(10, 10, 320, 240), S_OK);
    ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
    ComPtr<IMediaControl> control;
    ASSERT_EQ(graph.As(control), S_OK);
    // Frames only flow once the graph runs, so the screen checks below come after Run.
    ASSERT_EQ(control->Run(), S_OK);

    // The picture covers exactly its rectangle: the owner's green shows around it only.
    ASSERT_TRUE(ProcessUntil([&] {
        // (5, 5) lies just outside the picture and (100, 100) inside it, so together they show the
        // picture is placed where SetWindowPosition put it.
        const QImage shot = Screen(owner);
        return shot.pixelColor(5, 5) == QColor(0, 255, 0) &&
               shot.pixelColor(100, 100) != QColor(0, 255, 0);
    }));
    // Keep one snapshot of the picture's rectangle, then wait until a later one differs from it by
    // more than 0.5 as Difference measures; that shows frames keep arriving rather than a single
    // still image.
    const QImage first = Screen(owner).copy(10, 10, 320, 240);
    ASSERT_TRUE(ProcessUntil([&] {
        return Difference(first, Screen(owner).copy(10, 10, 320, 240)) > 0.5;
    })) << "the picture on screen does not change";
    // x = 340 is right of the picture's last column (329), so the owner's green must still show
    // there.
    EXPECT_EQ(Screen(owner).pixelColor(340, 200), QColor(0, 255, 0));

    // Mouse on the picture goes to the drain window.
    QWidget* picture = owner.childAt(100, 100);
    ASSERT_NE(picture, nullptr);
    const QPointF at(20, 20);
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        // sendEvent delivers each event synchronously, in order: press, release, then
        // double-click, at (20, 20) in the picture's own coordinates.
        QMouseEvent click(type, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(picture, &click);
    }
    // The double-click is sent last, so waiting for WM_LBUTTONDBLCLK waits for the whole sequence;
    // the front being WM_LBUTTONDOWN then shows the drain got the messages in the order they were
    // sent.
    ASSERT_TRUE(ProcessUntil([&] {
        return std::find(drain.messages.begin(), drain.messages.end(), WM_LBUTTONDBLCLK) !=
               drain.messages.end();
    }));
    EXPECT_EQ(drain.messages.front(), WM_LBUTTONDOWN);

    // Hidden and ownerless: the owner shows through again.
    ASSERT_EQ(control->Stop(), S_OK);
    // With the graph stopped, the owner removed and the window hidden, the picture has to leave
    // the owner, so (100, 100) turns green again.
    ASSERT_EQ(window->put_Owner(0), S_OK);
    ASSERT_EQ(window->put_Visible(OAFALSE), S_OK);
    ASSERT_TRUE(
        ProcessUntil([&] { return Screen(owner).pixelColor(100, 100) == QColor(0, 255, 0); }));
}

} // namespace
