#pragma once

// What the settings store has to tell the user, as both programs show it: each notice of the
// store (platform/store/Registry.h, store::Notice) is written to stderr as one line and, but
// for the wait itself, shown in a message box naming the store's file. The store reports each
// kind once per run and file, so a run shows each box at most once.

#include "common/TextNumbers.h"
#include "platform/base/Win32Types.h"

#include <QString>

namespace store {
struct Notice;
}

namespace storemsg {

// The built-in texts (printf-style; a language module may replace them by number).
struct StoreText {
    UINT number;
    const char* text;
};
inline constexpr StoreText kStoreTexts[] = {
    {textnum::kStoreCaption, "설정 저장소"},
    {textnum::kStoreHeld,
     "설정 저장소 %s 을(를) 다른 프로그램(프로세스 %d, %s)이 잠그고 있어 설정을 읽거나 저장하지 "
     "못했습니다.\n그 프로그램을 닫은 뒤 다시 시도하십시오."},
    {textnum::kStoreHeldUnknown,
     "설정 저장소 %s 을(를) 다른 프로그램이 잠그고 있어 설정을 읽거나 저장하지 못했습니다.\n"
     "그 프로그램을 닫은 뒤 다시 시도하십시오."},
    {textnum::kStoreUnwritable,
     "설정 저장소 %s 에 쓸 수 없습니다: %s\n이번에 바꾼 설정은 저장되지 않습니다."},
    {textnum::kStoreSetAside,
     "설정 저장소 %s 을(를) 읽을 수 없어 %s (으)로 옮겨 두었습니다.\n기본 설정으로 시작합니다."},
};

// The box's caption and text for `notice` in the language in use; the text is empty for a
// notice that gets no box (Waiting).
QString Caption();
QString MessageText(const store::Notice& notice);

// Makes the store's notices reach the user of `program` (its name starts each stderr line).
// Needs the QApplication; call before the first registry call. Boxes are shown from the
// user-interface thread's event loop, one at a time, whatever thread the call came from.
void Install(const char* program);

// Shows the boxes of the notices not shown yet, now: for the end of a run, after the event
// loop has returned and the last settings have been written.
void ShowPending();

} // namespace storemsg
