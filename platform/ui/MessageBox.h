#pragma once

// The one function through which every message box of both programs is shown. Tests install
// a handler that records the call and gives the answer instead of showing a box.

#include "platform/base/Win32Types.h"

#include <QString>

#include <functional>

class QWidget;

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONSTOP = 0x10; // also called the hand or error icon
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxCall {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    UINT type = MB_OK;
    QString details; // shown on request under the text (the cause of a failure); may be empty
};

using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Installs `handler` (an empty one restores the real box) and returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The numbers of the buttons' texts in the language module, in the range common/TextNumbers.h
// keeps for them.
namespace textnum {
constexpr UINT kButtonOk = 29001;
constexpr UINT kButtonCancel = 29002;
constexpr UINT kButtonYes = 29003;
constexpr UINT kButtonNo = 29004;
} // namespace textnum

// Where the buttons' texts come from: `lookup(number, builtIn)` gives the text of button number
// 29001 OK, 29002 Cancel, 29003 Yes or 29004 No (above) in the language in use,
// `builtIn` when it has none. Each program installs its language module's lookup once at
// start; without one (or after a null one) the buttons read the built-in 확인, 취소, 예, 아니요.
using MessageBoxTextLookup = QString (*)(UINT number, const QString& builtIn);
void SetMessageBoxTextLookup(MessageBoxTextLookup lookup);
// The text button `number` shows now.
QString MessageBoxButtonText(UINT number);

// Shows a modal box and returns the button chosen (IDOK, IDYES, IDNO, IDCANCEL), its buttons
// read as MessageBoxButtonText gives them.
// `owner` null: a box of its own, kept above other windows. `details`, when not empty, is shown
// on request under the text. Runs on the user-interface thread.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type,
               const QString& details = {});
