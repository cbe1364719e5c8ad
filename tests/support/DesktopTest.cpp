/*
 * Prepares each desktop test with a Korean X environment, a fresh Xvfb and window manager, and
 * optional busy loops; teardown ends the loops and then the server.
 */
#include "tests/support/DesktopTest.h"

#include "tests/support/Desktop.h"

#include <cstdlib>

namespace testsupport {

void DesktopTest::SetUp() {
    UseKoreanDesktop();
    m_server = std::make_unique<XvfbServer>(1024, 768, 24);
    ASSERT_TRUE(m_server->Started());
    ASSERT_GT(m_server->StartWindowManager(), 0);
}

void DesktopTest::TearDown() {
    m_load.clear();
    m_server.reset();
    // Goes back to the platform QtTestMain defaults to, for later tests in the same binary.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void DesktopTest::LoadBothCores() {
    for (int i = 0; i < 2; ++i)
        m_load.push_back(std::make_unique<Subprocess>(
            std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"}));
}

} // namespace testsupport
