// The exit signals in this process: a real SIGTERM raised while a dialog, a popup menu and a box
// are open in nested event loops with a method of some object on the stack, the exit action run
// only once control is back in the application's own loop, and a start-up box dismissed.

#include "tuner/app/ExitSignals.h"
#include "tuner/app/TunerApp.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

int LoopLevel() {
    return QThread::currentThread()->loopLevel();
}

// Runs the application's loop until the exit action ends it; a loop still running after the
// deadline has failed and is ended with code 2. As in the tuner, closing the last window ends
// nothing.
int RunOutermostLoop() {
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    deadline.start(30s);
    const int result = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(true);
    return result;
}

TEST(ExitSignalsTest, SignalInNestedLoopsDismissesThemAndActsOnlyInTheOutermostLoop) {
    ExitSignals exitSignals;
    Log log;
    // Stands for the capture engine: the exit action deletes it, and the method that opened the
    // boxes uses it again after they return.
    auto engine = std::make_unique<int>(7);
    int actionLevel = -1;
    exitSignals.SetExitAction([&] {
        actionLevel = LoopLevel();
        log.push_back("action");
        engine.reset();
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [&] {
        // The method: a dialog, with a popup menu over it when the signal comes.
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QMenu menu;
            menu.addAction(QStringLiteral("item"));
            QTimer::singleShot(0, &menu, [&] {
                log.push_back("signal at level " + std::to_string(LoopLevel()));
                std::raise(SIGTERM);
            });
            log.push_back(menu.exec(QPoint(10, 10)) ? "menu chosen" : "menu closed");
        });
        log.push_back(dialog.exec() == QDialog::Rejected ? "dialog rejected" : "dialog accepted");
        // A box opened after the signal, as a report after a stopped capture is.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("caption"), QStringLiteral("text"),
                        QMessageBox::Ok);
        box.exec();
        log.push_back("box returned");
        log.push_back(engine ? "engine used: " + std::to_string(*engine) : "engine gone");
    });
    EXPECT_EQ(RunOutermostLoop(), 0);
    EXPECT_EQ(log, (Log{"signal at level 3", "menu closed", "dialog rejected", "box returned",
                        "engine used: 7", "action"}));
    EXPECT_EQ(actionLevel, 1);
    EXPECT_TRUE(ExitSignals::Received());
    EXPECT_EQ(engine, nullptr);
}

TEST(ExitSignalsTest, SignalsBeforeTheLoopRunsAreKeptAndActOnce) {
    ExitSignals::Catch();
    // No loop runs and no object listens yet: the pipe keeps the signal, the second is absorbed.
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    ASSERT_TRUE(ExitSignals::Received());
    ExitSignals exitSignals;
    int actions = 0;
    exitSignals.SetExitAction([&] {
        ++actions;
        // Back once more: a repeated action would count again here.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(RunOutermostLoop(), 0);
    EXPECT_EQ(actions, 1);
}

// The program's own request (the exit key that a capture's progress dialog took), made deep
// in a handler while a box is still open: the box is dismissed, the handler runs to its end,
// and the exit action runs once, from the outermost loop.
TEST(ExitSignalsTest, RequestFromInsideAHandlerActsOnceItHasReturned) {
    ExitSignals exitSignals;
    Log log;
    int actionLevel = -1;
    exitSignals.SetExitAction([&] {
        actionLevel = LoopLevel();
        log.push_back("action");
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("caption"), QStringLiteral("text"),
                        QMessageBox::Ok);
        QTimer::singleShot(0, &box, [&] {
            log.push_back("request at level " + std::to_string(LoopLevel()));
            exitSignals.RequestExit();
            exitSignals.RequestExit(); // a second one changes nothing
        });
        box.exec();
        log.push_back("box returned");
        log.push_back("handler ends");
    });
    EXPECT_EQ(RunOutermostLoop(), 0);
    EXPECT_EQ(log, (Log{"request at level 2", "box returned", "handler ends", "action"}));
    EXPECT_EQ(actionLevel, 1);
}

// Before the application's loop runs there is no exit action: a signal while a start-up box
// asks dismisses the box (a Yes/No box answers No) and nothing else happens.
TEST(ExitSignalsTest, SignalWhileTheStartUpColourQuestionAsksAnswersNo) {
    ExitSignals exitSignals;
    CTunerApp app;
    QTimer::singleShot(0, [] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        std::raise(SIGINT);
    });
    // A box still open after the deadline was not dismissed: answered Yes, so the check fails.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Yes);
    });
    deadline.start(30s);
    EXPECT_FALSE(app.CheckColourDepth(8));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
