/*
 * Shows every message box through one entry point. MessageBox logs the call, then hands it to the
 * installed handler if there is one, and otherwise builds a QMessageBox from the Win32-style type
 * bits. The low nibble of the type picks the buttons, the next nibble picks the icon, and the Qt
 * button chosen maps back to an ID* code. Button labels come from kButtonTexts, passed through the
 * installed lookup when there is one, so every box shares the table and the lookup.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/UiLog.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>

namespace {

// The buttons' texts, by the button: the one place that names them, each with its number in
// the language module.
struct ButtonText {
    QMessageBox::StandardButton button;
    UINT number;
    const char* text; // UTF-8
};
// Only buttons listed here are relabelled, and only these numbers resolve in MessageBoxButtonText;
// any other number gives an empty string.
constexpr ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, textnum::kButtonOk, "확인"},
    {QMessageBox::Cancel, textnum::kButtonCancel, "취소"},
    {QMessageBox::Yes, textnum::kButtonYes, "예"},
    {QMessageBox::No, textnum::kButtonNo, "아니요"},
};

MessageBoxTextLookup g_lookup = nullptr;

// Function-local static built on first use; an empty std::function means no handler, so the real
// box is shown.
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(UINT type) {
    // The icon sits in the second nibble, e.g. MB_YESNO|MB_ICONQUESTION = 0x24 masks to 0x20,
    // Question; any unlisted value gives no icon.
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowRealBox(const MessageBoxCall& call) {
    QMessageBox box(IconOf(call.type), call.caption, call.text, QMessageBox::NoButton, call.owner);
    // 0x24 & 0x0F = 4 selects Yes/No; MB_OK and any unlisted value fall to a lone OK.
    switch (call.type & 0x0F) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // box.button is null for a button the box lacks, so only the shown buttons get new text.
    for (const ButtonText& label : kButtonTexts) {
        if (QAbstractButton* button = box.button(label.button))
            button->setText(MessageBoxButtonText(label.number));
    }
    if (!call.details.isEmpty())
        box.setDetailedText(call.details);
    if (call.owner == nullptr)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing a Yes/No box by the window manager counts as No.
        return (call.type & 0x0F) == MB_YESNO ? IDNO : IDOK;
    }
}

} // namespace

void SetMessageBoxTextLookup(MessageBoxTextLookup lookup) {
    g_lookup = lookup;
}

QString MessageBoxButtonText(UINT number) {
    for (const ButtonText& label : kButtonTexts) {
        if (label.number != number)
            continue;
        const QString builtIn = QString::fromUtf8(label.text);
        // The lookup receives the built-in text so it can return it for a number its language
        // lacks.
        return g_lookup ? g_lookup(number, builtIn) : builtIn;
    }
    return QString();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type,
               const QString& details) {
    const MessageBoxCall call{owner, text, caption, type, details};
    // The call is logged even when a handler answers, so the boxes a test records also appear in
    // the log.
    qCDebug(lcUi).noquote() << caption << "|" << text << "|" << details;
    if (Handler())
        return Handler()(call);
    return ShowRealBox(call);
}
