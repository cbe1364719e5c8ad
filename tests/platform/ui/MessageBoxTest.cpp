#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, HandlerRecordsTheCallAndAnswers) {
    MessageBoxCall seen;
    auto previous = SetMessageBoxHandler([&](const MessageBoxCall& call) {
        seen = call;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("text"), QStringLiteral("caption"),
                         MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    EXPECT_EQ(seen.text, QStringLiteral("text"));
    EXPECT_EQ(seen.caption, QStringLiteral("caption"));
    EXPECT_EQ(seen.type, MB_YESNO | MB_ICONEXCLAMATION);
    SetMessageBoxHandler(previous);
}
