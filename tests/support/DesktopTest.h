#pragma once

// The fixture of tests that run the built VondraTV as a user has it: a private Xvfb
// (1024×768, 24 bits) managed by openbox, programs started in Korean on it, and on request
// both cores kept busy for the whole test.

#include "tests/support/Subprocess.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport {

class DesktopTest : public ::testing::Test {
protected:
    // A fixture that adds to these calls DesktopTest::SetUp first and returns when it failed
    // (HasFatalFailure()).
    void SetUp() override;
    void TearDown() override;

    // Two shell loops that keep both cores busy until the test ends.
    void LoadBothCores();

    std::unique_ptr<XvfbServer> m_server;
    std::vector<std::unique_ptr<Subprocess>> m_load;
};

} // namespace testsupport
