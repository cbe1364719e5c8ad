#pragma once

// The private command message between the tuner's windows, and its command codes.
// wParam carries the code, lParam the argument (a channel, an index, a value 0..255, a flag or
// a window handle). Every sender sends synchronously and ignores the result; a receiver acts on
// the codes it knows and ignores every other.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

constexpr UINT WM_TUNER_COMMAND = WM_USER + 10; // 0x040A

constexpr WPARAM TC_CHANNEL_UP = 4;
constexpr WPARAM TC_CHANNEL_DOWN = 5;
constexpr WPARAM TC_SELECT_SOURCE = 9;
constexpr WPARAM TC_SET_CHANNEL = 20;
constexpr WPARAM TC_SELECT_ADJUSTMENT = 21;
constexpr WPARAM TC_ADJUSTMENT_DOWN = 22;
constexpr WPARAM TC_ADJUSTMENT_VALUE = 23;
constexpr WPARAM TC_SETTINGS = 24;
constexpr WPARAM TC_ALWAYS_ON_TOP = 26;
constexpr WPARAM TC_CAPTURE = 27;
constexpr WPARAM TC_SCAN_TV = 50;       // to the video window: scan the terrestrial band
constexpr WPARAM TC_CHANNEL_FOUND = 50; // from the scan worker: a channel with a signal
constexpr WPARAM TC_SCAN_CATV = 51;
constexpr WPARAM TC_SET_BRIGHTNESS = 52;
constexpr WPARAM TC_SET_CONTRAST = 53;
constexpr WPARAM TC_SET_HUE = 54;
constexpr WPARAM TC_SET_SATURATION = 55;
constexpr WPARAM TC_SCAN_STOP = 56;
constexpr WPARAM TC_EMPTY_NOTICE = 57;
// To the video window: which input the picture comes from and the channel last tuned on it.
// The answer reads with TuningOf; 0 when the window has no engine.
constexpr WPARAM TC_GET_TUNING = 58;

struct Tuning {
    bool known = false; // the window answered
    int input = 0;      // 0 terrestrial TV, 1 cable TV, 2 composite, 3 S-video
    int channel = 0;    // the channel last tuned (0 before any)
};
constexpr LRESULT TuningAnswer(int input, int channel) {
    return static_cast<LRESULT>((static_cast<DWORD>(input + 1) & 0xFFFF) << 16 |
                                (static_cast<DWORD>(channel) & 0xFFFF));
}
constexpr Tuning TuningOf(LRESULT answer) {
    const DWORD a = static_cast<DWORD>(answer);
    if (HIWORD(a) == 0)
        return {};
    return {true, HIWORD(a) - 1, LOWORD(a)};
}

// The running tuner's per-user local socket (platform/ui/UserChannel): a connection tells that
// a tuner of this user runs. Its requests, one line each:
//   "quit"                      ends it as its exit key does;
//   "command <code> <argument>" the command message, carried out as the X client message is
//                               (both numbers as its 32-bit data carry them);
//   "key <keysym> <alt>"        a press of the X keysym (with Alt held when alt is 1) into the
//                               panel, as one sent to the panel window over X;
//   "stop-capture"              closes the capture progress dialog as its Escape does;
//                               answered "1", or "0" when none is open;
//   "scan <code>"               TC_SCAN_TV or TC_SCAN_CATV reporting on this connection: each
//                               channel found comes back as "command 50 <channel>", the end as
//                               "command 56 0"; a client that disconnects stops the scan.
constexpr const char* kTunerChannelName = "tuner";
constexpr const char* kTunerQuitRequest = "quit";
constexpr const char* kTunerCommandRequest = "command";
constexpr const char* kTunerKeyRequest = "key";
constexpr const char* kTunerStopCaptureRequest = "stop-capture";
constexpr const char* kTunerScanRequest = "scan";

// A request line: its word and up to two numbers.
struct TunerRequest {
    std::string word;
    std::int64_t first = 0;
    std::int64_t second = 0;
    int numbers = 0;
};

inline std::string TunerRequestLine(const char* word) {
    return word;
}
inline std::string TunerRequestLine(const char* word, std::int64_t first) {
    return std::string(word) + ' ' + std::to_string(first);
}
inline std::string TunerRequestLine(const char* word, std::int64_t first, std::int64_t second) {
    return TunerRequestLine(word, first) + ' ' + std::to_string(second);
}

// The request of `line`: a word of letters and '-', then at most two decimal numbers that fit
// 32 bits (signed or not), single spaces between them. Nullopt for anything else.
inline std::optional<TunerRequest> ParseTunerRequest(const std::string& line) {
    TunerRequest request;
    std::size_t at = line.find(' ');
    request.word = line.substr(0, at);
    if (request.word.empty())
        return std::nullopt;
    for (char c : request.word)
        if (!((c >= 'a' && c <= 'z') || c == '-'))
            return std::nullopt;
    while (at != std::string::npos) {
        const std::size_t next = line.find(' ', at + 1);
        const std::string text =
            line.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        if (request.numbers == 2 || text.empty() || text.size() > 11)
            return std::nullopt;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] >= '0' && text[i] <= '9') &&
                !(i == 0 && text[i] == '-' && text.size() > 1))
                return std::nullopt;
        const long long n = std::strtoll(text.c_str(), nullptr, 10);
        if (n < INT32_MIN || n > UINT32_MAX)
            return std::nullopt;
        (request.numbers == 0 ? request.first : request.second) = n;
        ++request.numbers;
        at = next;
    }
    return request;
}
