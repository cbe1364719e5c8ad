/*
 * Holds the Korean texts that vondra-command prints, each paired with its text number. A language
 * module can replace any of them by number. kCommandTexts is the single list that ties each text
 * constant to its number.
 */
#pragma once

// The texts vondra-command shows, built-in (Korean) with their numbers: a language module
// replaces them by number (common/TextNumbers.h).

#include "common/TextNumbers.h"

namespace vondracommand {

inline constexpr const char* kNotRunning = "VondraTV가 실행 중이 아닙니다";
// The %s is a printf-style placeholder for the one string argument, the rejected command.
inline constexpr const char* kUnknown = "명령이 아닙니다: %s (vondra-command --help 참고)";
inline constexpr const char* kNoRecording = "진행 중인 녹화가 없습니다";
inline constexpr const char* kUsage =
    "사용법: vondra-command 명령\n"
    "실행 중인 VondraTV에 명령을 보냅니다.\n"
    "\n"
    "  channel 번호         현재 대역의 채널 번호(1..125)로 맞춥니다\n"
    "  channel up|down      다음 또는 이전 등록 채널\n"
    "  input antenna|cable|composite|svideo\n"
    "                       입력을 선택합니다\n"
    "  volume up|down       음량을 올리거나 내립니다\n"
    "  mute                 음소거를 켜거나 끕니다\n"
    "  record start         녹화를 시작하도록 캡처 설정을 엽니다\n"
    "  record stop          진행 중인 녹화를 끝냅니다\n"
    "  settings             설정을 엽니다\n"
    "  scan antenna|cable   대역을 검색하고 찾은 채널을 한 줄에 하나씩 출력합니다\n"
    "  quit                 VondraTV를 끝냅니다\n"
    "\n"
    "종료 코드: 0 전달됨, 1 VondraTV가 실행 중이 아님(또는 끝낼 녹화가 없음, 검색이 끝나지 "
    "않음), 2 명령이 아님.";

struct CommandText {
    UINT number;
    const char* text;
};
// Each entry pairs a number from common/TextNumbers.h with the built-in text that a language
// module's string for that number replaces.
inline constexpr CommandText kCommandTexts[] = {
    {textnum::kCommandNotRunning, kNotRunning},
    {textnum::kCommandUsage, kUsage},
    {textnum::kCommandUnknown, kUnknown},
    {textnum::kCommandNoRecording, kNoRecording},
};

} // namespace vondracommand
