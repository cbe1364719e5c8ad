// The on-screen renderer on a real X server (Xvfb, so no XVideo: the software-scaled sink):
// every grab of the screen shows one whole frame, the picture fills the rectangle it is given
// (already before its owner is first shown), the rectangle may change at any moment without
// stopping the picture, real pointer clicks on it reach the drain, the
// stored sink choice reaches the graph, and no X window is left behind or drawn into after its
// owner went.

#include "CardGraph.h"

#include "platform/media/builder/SystemBackend.h"
#include "platform/media/drivers/virtual/VirtualCaptureFilter.h"
#include "platform/media/filters/OverlaySink.h"
#include "platform/media/filters/VideoRenderer.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/Wait.h"
#include "tests/support/StoredValues.h"
#include "tests/support/media/MessageDrain.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace std::chrono_literals;

// Sizes in failure messages as width x height.
void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << " x " << size.height();
}

namespace {

using testsupport::ProcessUntil;

constexpr int kWidth = 640; // the card's picture
constexpr int kHeight = 480;
const QColor kGreen(0, 255, 0);

// The screen's pixels in `r`, read in one request.
QImage Grab(const QRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

// The frame number copy `copy` of the card's counter shows in `shot`, a picture of the card
// scaled to the shot's size; -1 when a block is neither white nor black.
int ReadCounter(const QImage& shot, int copy) {
    int number = 0;
    for (int bit = 0; bit < kFrameCounterBits; ++bit) {
        const FrameCounterBlock b = CounterBlock(kWidth, kHeight, copy, bit);
        const int x = (2 * b.x + b.width) * shot.width() / (2 * kWidth);
        const int y = (2 * b.y + b.height) * shot.height() / (2 * kHeight);
        const QColor c = shot.pixelColor(x, y);
        const int grey = qGray(c.rgb());
        if (std::abs(c.red() - c.blue()) > 40 || (grey > 70 && grey < 185))
            return -1;
        number = number << 1 | (grey >= 128 ? 1 : 0);
    }
    return number;
}

// Whether `shot` is the card's picture scaled to exactly the shot: the three copies of the
// frame counter read alike.
bool WholePicture(const QImage& shot) {
    const int left = ReadCounter(shot, 0);
    return left >= 0 && ReadCounter(shot, 1) == left && ReadCounter(shot, 2) == left;
}

// Every window on the display, the whole tree.
std::set<Window> AllWindows() {
    std::set<Window> all;
    Display* display = XOpenDisplay(nullptr);
    std::function<void(Window)> walk = [&](Window w) {
        all.insert(w);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n; ++i)
                walk(children[i]);
            XFree(children);
        }
    };
    walk(DefaultRootWindow(display));
    XCloseDisplay(display);
    return all;
}

using testsupport::Drain;

// A frameless green window at `r`, shown and on screen.
std::unique_ptr<QWidget> Owner(const QRect& r) {
    auto owner = std::make_unique<QWidget>();
    owner->setWindowFlag(Qt::FramelessWindowHint);
    owner->setGeometry(r);
    owner->setStyleSheet("background: #00ff00");
    owner->show();
    EXPECT_TRUE(
        ProcessUntil([&] { return Grab(r).pixelColor(r.width() / 2, r.height() / 2) == kGreen; }));
    return owner;
}

// The card's preview rendered on screen.
struct ScreenGraph {
    ScreenGraph()
        : devices(DriverDeviceSet({std::make_shared<VirtualCardDriver>()},
                                  std::make_shared<WidgetVideoHost>())) {
        EXPECT_EQ(devices.CoInitialize(), S_OK);
        EXPECT_EQ(devices.CoCreateInstance(CLSID_CaptureGraphBuilder, nullptr, CLSCTX_INPROC,
                                           IID_ICaptureGraphBuilder, builder.PutVoid()),
                  S_OK);
        EXPECT_EQ(devices.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC,
                                           IID_IGraphBuilder, graph.PutVoid()),
                  S_OK);
        EXPECT_EQ(builder->SetFiltergraph(graph.Get()), S_OK);
        EXPECT_EQ(graph.As(control), S_OK);
        video = BindDevice(devices, CLSID_VideoInputDeviceCategory, 0);
        EXPECT_EQ(graph->AddFilter(video.Get(), nullptr), S_OK);
        EXPECT_EQ(builder->RenderStream(&PIN_CATEGORY_PREVIEW, video.Get(), nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(builder->FindInterface(&PIN_CATEGORY_PREVIEW, video.Get(), IID_IVideoWindow,
                                         window.PutVoid()),
                  S_OK);
    }
    void Show(QWidget* owner, const QRect& r) {
        ASSERT_EQ(window->put_Owner(static_cast<OAHWND>(HwndOf(owner))), S_OK);
        ASSERT_EQ(window->put_WindowStyle(WS_CHILD), S_OK);
        ASSERT_EQ(window->SetWindowPosition(r.x(), r.y(), r.width(), r.height()), S_OK);
        ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
    }
    GstElement* Sink() const {
        return dynamic_cast<VideoRenderer*>(window.Get())->OverlaySinkElement();
    }
    // The frame the sink showed last, referenced (null: none yet).
    GstSample* LastSample() const {
        GstSample* sample = nullptr;
        g_object_get(Sink(), "last-sample", &sample, nullptr);
        return sample;
    }
    // The timestamp of the frame the sink showed last (-1: none yet).
    gint64 LastShown() const {
        GstSample* sample = LastSample();
        if (!sample)
            return -1;
        const gint64 pts = static_cast<gint64>(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
        return pts;
    }
    // The size of the frame the sink showed last (empty: none yet).
    QSize LastShownSize() const {
        GstSample* sample = LastSample();
        if (!sample)
            return {};
        int width = 0, height = 0;
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        gst_sample_unref(sample);
        return {width, height};
    }
    // Waits until the sink has shown `count` more frames.
    bool ShowsFrames(int count) {
        gint64 last = LastShown();
        return ProcessUntil([&] {
            const gint64 now = LastShown();
            if (now != last) {
                last = now;
                --count;
            }
            return count <= 0;
        });
    }

    DeviceSet devices;
    ComPtr<ICaptureGraphBuilder> builder;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IBaseFilter> video;
    ComPtr<IVideoWindow> window;
};

TEST(OverlayRenderer, EveryGrabUnderAnOverlappingWindowShowsOneWholeFrame) {
    testsupport::TempConfig config;
    const QRect picture(10, 10, kWidth, kHeight);
    auto owner = Owner(QRect(0, 0, kWidth + 20, kHeight + 20));
    ScreenGraph g;
    g.Show(owner.get(), picture);
    ASSERT_EQ(g.control->Run(), S_OK);

    // A window over the middle of the picture, between the counter's copies.
    QWidget cover;
    cover.setWindowFlag(Qt::FramelessWindowHint);
    cover.setGeometry(picture.x() + 200, picture.y() + 100, 240, 280);
    cover.setStyleSheet("background: #ff00ff");
    cover.show();
    cover.raise();
    ASSERT_TRUE(ProcessUntil([&] {
        const QImage shot = Grab(picture);
        return shot.pixelColor(320, 240) == QColor(255, 0, 255) && ReadCounter(shot, 0) >= 0;
    }));

    std::set<int> seen;
    int grabs = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            const QImage shot = Grab(picture);
            const int left = ReadCounter(shot, 0);
            EXPECT_GE(left, 0) << "grab " << grabs << ": no counter at the left edge";
            EXPECT_EQ(ReadCounter(shot, 1), left) << "grab " << grabs << ": right edge differs";
            EXPECT_EQ(ReadCounter(shot, 2), left) << "grab " << grabs << ": bottom row differs";
            EXPECT_EQ(shot.pixelColor(320, 240), QColor(255, 0, 255))
                << "grab " << grabs << ": the picture was drawn over the covering window";
            seen.insert(left);
            ++grabs;
            return testing::Test::HasFailure() || (grabs >= 200 && seen.size() >= 20);
        },
        60s))
        << grabs << " grabs, " << seen.size() << " frames seen";
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_EQ(g.control->Stop(), S_OK);
}

TEST(OverlayRenderer, PictureFillsTheRectangleItIsGivenAndClicksOnItReachTheDrain) {
    testsupport::TempConfig config;
    const QRect area(0, 0, 700, 500);
    auto owner = Owner(area);
    Drain drain;
    ScreenGraph g;
    g.Show(owner.get(), QRect(20, 30, 200, 150));
    ASSERT_EQ(g.window->put_MessageDrain(static_cast<OAHWND>(HwndOf(&drain))), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);

    // Sizes smaller, larger and of another shape than the card's picture: the counter is read
    // where the picture scaled to exactly that rectangle has it, and the owner shows around it.
    for (const QRect r :
         {QRect(20, 30, 200, 150), QRect(5, 5, 680, 490), QRect(50, 40, 600, 300)}) {
        SCOPED_TRACE(testing::Message() << r.width() << " x " << r.height());
        ASSERT_EQ(g.window->SetWindowPosition(r.x(), r.y(), r.width(), r.height()), S_OK);
        QImage shot;
        ASSERT_TRUE(ProcessUntil([&] { return WholePicture(shot = Grab(r)); }))
            << "counters read " << ReadCounter(shot, 0) << ", " << ReadCounter(shot, 1) << ", "
            << ReadCounter(shot, 2);
        const QImage around = Grab(area);
        EXPECT_EQ(around.pixelColor(r.left() - 2, r.top() + 10), kGreen);
        EXPECT_EQ(around.pixelColor(r.right() + 2, r.bottom() - 10), kGreen);
        EXPECT_EQ(around.pixelColor(r.center().x(), r.bottom() + 2), kGreen);
        EXPECT_NE(around.pixelColor(r.right() - 1, r.bottom() - 1), kGreen);
    }

    // Real pointer clicks on the picture: the X server hands them past the sink's window to
    // the picture's widget, which passes them on to the drain.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, 300, 200, CurrentTime);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XFlush(display);
    auto has = [&](UINT m) {
        return std::find(drain.messages.begin(), drain.messages.end(), m) != drain.messages.end();
    };
    EXPECT_TRUE(ProcessUntil([&] { return has(WM_LBUTTONDBLCLK) && has(WM_RBUTTONDOWN); }));
    std::erase(drain.messages, WM_MOUSEMOVE);
    EXPECT_EQ(drain.messages.front(), WM_LBUTTONDOWN);
    XCloseDisplay(display);
    EXPECT_EQ(g.control->Stop(), S_OK);
}

TEST(OverlayRenderer, FramesAreScaledForTheRectangleBeforeTheOwnerIsFirstShown) {
    // The owner not shown yet, as the program's video window is while it starts: the frames
    // before the window appears are already drawn for the picture's rectangle, so the window's
    // first exposure shows a whole picture rather than waiting for the next frame.
    testsupport::TempConfig config;
    QWidget owner;
    owner.setWindowFlag(Qt::FramelessWindowHint);
    owner.setGeometry(0, 0, 400, 300);
    owner.setStyleSheet("background: #00ff00");
    ScreenGraph g;
    g.Show(&owner, QRect(0, 0, 200, 150));
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(g.ShowsFrames(2));
    EXPECT_EQ(g.LastShownSize(), QSize(200, 150));
    // Placed again while still hidden.
    const QRect r(10, 10, 320, 240);
    ASSERT_EQ(g.window->SetWindowPosition(r.x(), r.y(), r.width(), r.height()), S_OK);
    ASSERT_TRUE(g.ShowsFrames(2));
    EXPECT_EQ(g.LastShownSize(), r.size());

    owner.show();
    ASSERT_TRUE(ProcessUntil([&] { return WholePicture(Grab(r)); }));
    EXPECT_EQ(g.LastShownSize(), r.size());
    EXPECT_EQ(g.control->Stop(), S_OK);
}

// The rectangle changes before the first frame, as it arrives and while frames flow, many
// times over, as the program's window is resized and maximised while it starts: the picture
// never stops, the graph reports no error, and it settles at the last size.
TEST(OverlayRenderer, SizeChangesAtAnyMomentNeverStopTheStream) {
    testsupport::TempConfig config;
    auto owner = Owner(QRect(0, 0, 700, 520));
    ScreenGraph g;
    ComPtr<IMediaEvent> events;
    ASSERT_EQ(g.graph.As(events), S_OK);
    const QSize sizes[] = {{622, 446}, {640, 480}, {200, 150}, {698, 518}, {351, 263}, {64, 48}};
    const int count = static_cast<int>(std::size(sizes));
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        g.Show(owner.get(), QRect(0, 0, 640, 480));
        ASSERT_EQ(g.control->Run(), S_OK);
        // Changes one after the other from before the first frame on, until ten frames have
        // been shown: many land while a frame of the previous size is on its way.
        QSize last;
        int changes = 0, shown = 0;
        gint64 seen = -1;
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                last = sizes[(round + changes++) % count];
                g.window->SetWindowPosition(1, 1, last.width(), last.height());
                QCoreApplication::processEvents();
                if (const gint64 now = g.LastShown(); now != seen) {
                    seen = now;
                    ++shown;
                }
                return shown > 10;
            },
            30s))
            << "the picture stopped after " << shown << " frames and " << changes << " changes";
        ASSERT_TRUE(g.ShowsFrames(3))
            << "the picture stopped at " << last.width() << " x " << last.height();
        ASSERT_TRUE(ProcessUntil([&] { return g.LastShownSize() == last; }));
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            EXPECT_NE(code, EC_ERRORABORT) << std::hex << "status " << p1;
            events->FreeEventParams(code, p1, p2);
        }
        ASSERT_EQ(g.control->Stop(), S_OK);
    }
}

TEST(OverlayRenderer, StoredSinkChoiceReachesTheGraph) {
    EXPECT_FALSE(XVideoOffers(nullptr)) << "Xvfb has no XVideo";
    struct Case {
        const char* stored; // null: no value; "#1": the number 1
        bool runs;          // xvimagesink cannot start on Xvfb
    };
    for (const Case c :
         {Case{nullptr, true}, Case{"auto", true}, Case{"x", true}, Case{"X", true},
          Case{"xv", false}, Case{"XV", false}, Case{"xvideo", true}, Case{"#1", true}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        testsupport::TempConfig config;
        if (c.stored && c.stored[0] == '#')
            testsupport::WriteNumber(kVideoSinkKey, kVideoSinkValue, 1);
        else if (c.stored)
            testsupport::WriteString(kVideoSinkKey, kVideoSinkValue, c.stored);
        auto owner = Owner(QRect(0, 0, 200, 150));
        ScreenGraph g;
        g.Show(owner.get(), QRect(0, 0, 200, 150));
        const HRESULT hr = g.control->Run();
        if (c.runs) {
            ASSERT_EQ(hr, S_OK);
            ASSERT_NE(g.Sink(), nullptr);
            EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(g.Sink())), "ximagesink");
            EXPECT_TRUE(g.ShowsFrames(2));
        } else {
            EXPECT_TRUE(FAILED(hr));
        }
        g.control->Stop();
    }
}

TEST(OverlayRenderer, NoWindowOutlivesTheGraphAndTheSinkOutlivesItsOwner) {
    testsupport::TempConfig config;
    auto owner = Owner(QRect(0, 0, 400, 300));
    Drain other;
    other.setWindowFlag(Qt::FramelessWindowHint);
    other.setGeometry(420, 0, 300, 250);
    other.setStyleSheet("background: #00ff00");
    other.show();
    ASSERT_TRUE(ProcessUntil([&] { return other.isVisible(); }));
    const std::set<Window> before = AllWindows();
    {
        ScreenGraph g;
        g.Show(owner.get(), QRect(10, 10, 320, 240));
        ASSERT_EQ(g.control->Run(), S_OK);
        ASSERT_TRUE(g.ShowsFrames(2));

        // The owner goes while the picture streams: the sink draws on into its own window,
        // which waits off screen, and shows again in the next owner.
        owner.reset();
        ASSERT_TRUE(g.ShowsFrames(3));
        ASSERT_EQ(g.window->put_Owner(static_cast<OAHWND>(HwndOf(&other))), S_OK);
        ASSERT_EQ(g.window->SetWindowPosition(10, 10, 200, 150), S_OK);
        ASSERT_TRUE(ProcessUntil([&] {
            const QImage shot = Grab(QRect(430, 10, 200, 150));
            return ReadCounter(shot, 0) >= 0 && ReadCounter(shot, 1) == ReadCounter(shot, 0);
        }));

        // Hidden and ownerless, then stopped and torn down as the engine does.
        ASSERT_EQ(g.control->Stop(), S_OK);
        ASSERT_EQ(g.window->put_Owner(0), S_OK);
        ASSERT_EQ(g.window->put_Visible(OAFALSE), S_OK);
        ASSERT_TRUE(ProcessUntil(
            [&] { return Grab(QRect(430, 10, 200, 150)).pixelColor(100, 75) == kGreen; }));
    }
    QCoreApplication::processEvents();
    std::set<Window> after = AllWindows();
    for (Window w : before)
        after.erase(w);
    EXPECT_TRUE(after.empty()) << after.size() << " X windows more than before the graph";
}

} // namespace

// Xvfb first, then the application on it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    testsupport::XvfbServer xvfb(1024, 768, 24);
    if (!xvfb.Started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
