/*
 * Routes the settings store's notices to the user. The handler prints each notice to stderr and
 * queues all but Waiting, and ShowPending drains the queue into message boxes on the application's
 * thread. A mutex guards the queue because notices may arrive from any thread, while the showing
 * flag is touched only by the thread that shows the boxes.
 */
#include "common/StoreMessages.h"

#include "common/LanguageModule.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace storemsg {
namespace {

std::string g_program;
std::mutex g_mutex;
std::deque<store::Notice> g_pending; // waiting for their box
bool g_showing = false;              // a box is open (user-interface thread only)

QString Text(UINT number) {
    // Only numbers in the built-in table get a text; the built-in text is handed to the language
    // module as the fallback for that number.
    for (const StoreText& text : kStoreTexts)
        if (text.number == number)
            return langmodule::Text(number, QString::fromUtf8(text.text));
    return QString();
}

void OnNotice(const store::Notice& notice) {
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), store::Describe(notice).c_str());
    if (notice.kind == store::Notice::Waiting)
        return;
    {
        std::lock_guard lock(g_mutex);
        g_pending.push_back(notice);
    }
    // The call is queued to the application object so the box opens from its thread's event loop.
    // Without an application the notice stays queued until ShowPending is called directly.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &ShowPending, Qt::QueuedConnection);
}

} // namespace

QString Caption() {
    return Text(textnum::kStoreCaption);
}

QString MessageText(const store::Notice& notice) {
    const QByteArray file = QString::fromStdString(notice.file).toUtf8();
    switch (notice.kind) {
    case store::Notice::Waiting:
        break;
    case store::Notice::Held:
        // A zero process id selects the text that names neither the holder's id nor its name.
        if (notice.holderPid)
            return QString::asprintf(Text(textnum::kStoreHeld).toUtf8().constData(),
                                     file.constData(), notice.holderPid, notice.holderName.c_str());
        return QString::asprintf(Text(textnum::kStoreHeldUnknown).toUtf8().constData(),
                                 file.constData());
    case store::Notice::Unwritable:
        return QString::asprintf(Text(textnum::kStoreUnwritable).toUtf8().constData(),
                                 file.constData(), notice.reason.c_str());
    case store::Notice::SetAside:
        return QString::asprintf(Text(textnum::kStoreSetAside).toUtf8().constData(),
                                 file.constData(), notice.movedTo.c_str());
    }
    return QString();
}

void Install(const char* program) {
    g_program = program;
    store::SetNoticeHandler(&OnNotice);
}

void ShowPending() {
    if (g_showing)
        return; // the open box's loop shows the rest when it returns
    g_showing = true;
    for (;;) {
        store::Notice notice;
        {
            std::lock_guard lock(g_mutex);
            if (g_pending.empty())
                break;
            notice = g_pending.front();
            g_pending.pop_front();
        }
        // The lock is released before the box opens, so notices from other threads can still be
        // queued while it waits for the user.
        MessageBox(nullptr, MessageText(notice), Caption(), MB_OK | MB_ICONEXCLAMATION);
    }
    g_showing = false;
}

} // namespace storemsg
