// The request lines of the tuner's socket: what is a request and what numbers it carries, and
// lines that are none (from any program of the user) turned away whole.

#include "common/TunerCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(TunerRequestTest, LinesAndTheirNumbers) {
    struct Case {
        const char* line;
        bool request;
        const char* word;
        int numbers;
        std::int64_t first, second;
    };
    const Case cases[] = {
        {"quit", true, "quit", 0, 0, 0},
        {"stop-capture", true, "stop-capture", 0, 0, 0},
        {"command 20 7", true, "command", 2, 20, 7},
        {"command 50 -1", true, "command", 2, 50, -1},
        {"command 4294967295 -2147483648", true, "command", 2, 4294967295LL, -2147483648LL},
        {"key 65451 1", true, "key", 2, 65451, 1},
        {"scan 51", true, "scan", 1, 51, 0},
        {"", false, "", 0, 0, 0},
        {" quit", false, "", 0, 0, 0},
        {"quit ", false, "", 0, 0, 0},
        {"Quit", false, "", 0, 0, 0},
        {"command 20  7", false, "", 0, 0, 0},
        {"command 20 7 1", false, "", 0, 0, 0},
        {"command 4294967296 0", false, "", 0, 0, 0},
        {"command 0 -2147483649", false, "", 0, 0, 0},
        {"command 99999999999999999999 0", false, "", 0, 0, 0},
        {"command 7x 0", false, "", 0, 0, 0},
        {"command - 0", false, "", 0, 0, 0},
        {"command +7 0", false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        const auto request = ParseTunerRequest(c.line);
        ASSERT_EQ(request.has_value(), c.request);
        if (!request)
            continue;
        EXPECT_EQ(request->word, c.word);
        EXPECT_EQ(request->numbers, c.numbers);
        EXPECT_EQ(request->first, c.first);
        EXPECT_EQ(request->second, c.second);
    }
    // The sender's lines read back as they were made.
    const auto made = ParseTunerRequest(TunerRequestLine(kTunerCommandRequest, TC_SET_CHANNEL, 7));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->word, kTunerCommandRequest);
    EXPECT_EQ(made->first, static_cast<std::int64_t>(TC_SET_CHANNEL));
    EXPECT_EQ(made->second, 7);
}

} // namespace
