#pragma once

// The tuner's own string table, addressed by number as the windows and dialogs use it.
// A language module may replace any entry by the same number. Line breaks are part of texts.

#include "platform/base/Win32Types.h"

namespace tunerres {

struct StringEntry {
    UINT id;
    const char* text; // UTF-8
};

inline constexpr StringEntry kStringTable[] = {
    {101, "오류"}, // caption of the capture engine's error boxes
    {102, "Vondra Tuner( WIN2000 )"},
    {103, "판넬 윈도"},
    {109, "프로그램종료"},
    {110, "프로그램 최소화"},
    {111, "볼륨증가"},
    {112, "볼륨감소"},
    {113, "채널증가"},
    {114, "채널감소"},
    {115, "채널추가"},
    {116, "채널삭제"},
    {117, "음소거"},
    {118, "입력선택"},
    {119, "본드라튜너로고"},
    {120, "숫자1"},
    {121, "숫자2"},
    {122, "숫자3"},
    {123, "숫자4"},
    {124, "숫자5"},
    {125, "숫자6"},
    {126, "숫자7"},
    {127, "숫자8"},
    {128, "숫자9"},
    {129, "숫자0"},
    {130, "조정선택"},
    {131, "색상값감소"},
    {132, "색상값증가"},
    {133, "환경설정"},
    {134, "덮개닫기"},
    {135, "항상위에 위치"},
    {136, "캡처"},
    {137, "예비"},
    {138, "예비"},
    {139, "예비"},
    {140, "예비"},
    {141, "예비"},
    {142, "예비"},
    {143, "예비"},
    {144, "예비"},
    {145, "예비"},
    {146, "예비"},
    {147, "Vondra Tuner Already Run."},
    {148, "Vondra Tuner Execute"},
    {149, "적합한 시스템 색상이 아니므로 종료합니다. \n16비트색상 이상으로 설정하시기 바랍니다."},
    {150, "시스템 색상 설정 "},
    {151, "현재 색상설정으로 정상적으로 동작하지 않을수 있습니다. \n 현재 설정으로 "
          "계속하시겠습니까?( 16비트 하이컬러 권장)"},
    {152, "항상위 해제"},
    {153, "항상위 기능이 실행중입니다.\n해제하시겠습니까?"},
    {154, "동영상을 다음과 같이 캡처했습니다. \n캡처: %d 프레임, 놓침: %d 프레임 "},
    {155, "동영상 캡처완료"},
    // The channel page's scan: the button while a scan runs, the progress text (channel tried,
    // its place in the band, the band's size), why the button is off on the other inputs, and
    // the text once the scan is over (channels found).
    {156, "검색중지"},
    {157, "채널 %d 검색중 (%d/%d)"},
    {158, "컴포지트와 S-비디오 입력에는 튜너가 없어 채널을 검색할 수 없습니다.\n"
          "공중파나 케이블 입력으로 바꾼 뒤 검색하십시오."},
    {159, "검색 끝 (찾은 채널 %d개)"},
};

} // namespace tunerres
