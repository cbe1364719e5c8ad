// The hand-over of frames from the streaming thread to the painting widget (used where Qt paints
// the picture itself): a burst of frames wakes the user-interface thread once, with the newest
// frame waiting, and the next frame after that wakes it again.

#include "platform/media/render/FrameMailbox.h"
#include "tests/support/Subprocess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

QImage Frame(unsigned value) {
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(value);
    return frame;
}

unsigned Shown(const FrameMailbox& box) {
    return box.Latest().pixel(0, 0) & 0xFFFFFF;
}

TEST(FrameMailbox, ABurstWakesThePainterOnceWithTheNewestFrame) {
    int woken = 0;
    FrameMailbox box([&] { ++woken; });
    EXPECT_TRUE(box.Latest().isNull());
    auto burst = [&](unsigned first, unsigned count) {
        std::thread streaming([&] {
            for (unsigned i = first; i < first + count; ++i)
                box.Put(Frame(i));
        });
        streaming.join();
    };
    auto run = [&](int wanted) {
        return testsupport::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return woken >= wanted;
            },
            10s);
    };

    burst(1, 500);
    EXPECT_EQ(woken, 0) << "woken outside the event loop";
    ASSERT_TRUE(run(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(Shown(box), 500u);

    // Once the painter has been woken, the next frame wakes it again.
    burst(501, 1);
    ASSERT_TRUE(run(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(Shown(box), 501u);
}

} // namespace
