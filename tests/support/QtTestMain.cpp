// main() for test binaries that need a QApplication. The platform comes from QT_QPA_PLATFORM
// (CTest sets "offscreen"); a test that starts its own Xvfb can create widgets on "xcb" in a
// child process instead.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
