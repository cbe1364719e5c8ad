// The real box: what each type shows and what each way of closing it answers.

#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Holds what ShowAndAnswer read off the live box just before answering it; each test compares it
// with its expectations once MessageBox has returned.
struct Shown {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    std::string buttonTexts; // in the order OK, Yes, No, Cancel, joined by '|'
    bool onTop = false;
};

// Asks for the four standard buttons in a fixed order and skips any the box lacks, so the result
// follows that order, not the screen layout. For example, an MB_YESNO box has no Ok or Cancel
// button, so only the Yes and No texts are joined, Yes first.
std::string ButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (const auto which :
         {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        if (QAbstractButton* button = box->button(which))
            texts.append(button->text());
    }
    return texts.join(u'|').toStdString();
}

// Shows the real box; once it is up, records it and lets `answer` close it.
int ShowAndAnswer(QWidget* owner, UINT type, Shown* shown,
                  const std::function<void(QMessageBox*)>& answer) {
    // MessageBox runs its own modal loop and returns only once the box is closed, so the box can
    // be inspected only from a timer firing inside that loop; every 5 ms it checks whether the
    // active modal widget is a visible QMessageBox.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        // Stopped before anything else, so a box is recorded and answered once, even if `answer`
        // lets the loop spin before the box goes away.
        poll.stop();
        shown->caption = box->windowTitle();
        shown->text = box->text();
        shown->icon = box->icon();
        shown->buttons = box->standardButtons();
        shown->buttonTexts = ButtonTexts(box);
        shown->onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        answer(box);
    });
    poll.start(5);
    // The result is what MessageBox answered after `answer` closed the box; `poll` lives in this
    // frame and so cannot fire after the call returns.
    return MessageBox(owner, QStringLiteral("본문"), QStringLiteral("제목"), type);
}

// Each case presses only a button its type shows; `button` gives null for one the box does not
// have.
void Click(QMessageBox* box, QMessageBox::StandardButton which) {
    box->button(which)->click();
}

TEST(MessageBox, EachTypeShowsItsKoreanButtonsAndIconAndAnswersTheButtonChosen) {
    struct Case {
        const char* what;
        UINT type;
        QMessageBox::StandardButtons buttons;
        const char* texts;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    // Each row gives a type, the buttons, texts and icon it must show, the button to press, and
    // the ID MessageBox must then return.
    const Case cases[] = {
        {"OK, stop icon", MB_OK | MB_ICONSTOP, QMessageBox::Ok, "확인", QMessageBox::Critical,
         QMessageBox::Ok, IDOK},
        {"Yes/No, question, Yes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No,
         "예|아니요", QMessageBox::Question, QMessageBox::Yes, IDYES},
        {"Yes/No, exclamation, No", MB_YESNO | MB_ICONEXCLAMATION,
         QMessageBox::Yes | QMessageBox::No, "예|아니요", QMessageBox::Warning, QMessageBox::No,
         IDNO},
        {"OK/Cancel, information, Cancel", MB_OKCANCEL | MB_ICONINFORMATION,
         QMessageBox::Ok | QMessageBox::Cancel, "확인|취소", QMessageBox::Information,
         QMessageBox::Cancel, IDCANCEL},
        {"OK/Cancel, no icon, OK", MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, "확인|취소",
         QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
    };
    // Each case shows and closes a real modal box in turn; SCOPED_TRACE names the case in any
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        const int answer =
            ShowAndAnswer(nullptr, c.type, &shown, [&](QMessageBox* box) { Click(box, c.press); });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(shown.caption, QStringLiteral("제목"));
        EXPECT_EQ(shown.text, QStringLiteral("본문"));
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.buttonTexts, c.texts);
        EXPECT_EQ(shown.icon, c.icon);
    }
}

TEST(MessageBox, ClosingWithoutAButtonAnswersNoOrTheOnlyButton) {
    struct Case {
        const char* what;
        UINT type;
        int answer;
    };
    // Closing by the window manager (or Escape) never counts as Yes.
    const Case cases[] = {
        {"Yes/No", MB_YESNO, IDNO}, {"OK", MB_OK, IDOK}, {"OK/Cancel", MB_OKCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        EXPECT_EQ(ShowAndAnswer(nullptr, c.type, &shown, [](QMessageBox* box) { box->close(); }),
                  c.answer);
    }
}

TEST(MessageBox, AnOwnedBoxIsTheOwnersAndAnUnownedOneStaysOnTop) {
    QWidget owner;
    owner.show();
    Shown shown;
    QWidget* parent = nullptr;
    // The parent is read inside the callback, while the box still exists.
    ShowAndAnswer(&owner, MB_OK, &shown, [&](QMessageBox* box) {
        parent = box->parentWidget();
        Click(box, QMessageBox::Ok);
    });
    EXPECT_EQ(parent, &owner);
    EXPECT_FALSE(shown.onTop);
    // `shown` is reused, so onTop now comes from the unowned box alone.
    ShowAndAnswer(nullptr, MB_OK, &shown, [](QMessageBox* box) { Click(box, QMessageBox::Ok); });
    EXPECT_TRUE(shown.onTop);
}

TEST(MessageBox, AnInstalledHandlerAnswersInsteadOfTheBox) {
    MessageBoxCall seen;
    // While a handler is set, MessageBox returns its value and shows nothing; the previous handler
    // is put back so later tests see the real box.
    auto previous = SetMessageBoxHandler([&](const MessageBoxCall& call) {
        seen = call;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("text"), QStringLiteral("caption"),
                         MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    EXPECT_EQ(seen.type, MB_YESNO | MB_ICONEXCLAMATION);
    SetMessageBoxHandler(previous);
    // No box was left open by the handler path.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
