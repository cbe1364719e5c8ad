#include "tools/vondra-command/CommandWords.h"

#include "common/TunerCommand.h"

#include <X11/keysym.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vondracommand {

namespace {

struct Word {
    const char* first;
    const char* second; // nullptr: the word stands alone
    Action action;
};

Action Command(WPARAM code, LPARAM argument) {
    return {Kind::Command, code, argument, 0, false};
}

Action Key(unsigned long keysym, bool alt = false) {
    return {Kind::Key, 0, 0, keysym, alt};
}

// The panel's key map: Up channel up, Down channel down, Right volume up, Left volume down,
// Delete mute; Alt with keypad plus is its exit key. Inputs by the tuner's input number.
const Word kWords[] = {
    {"channel", "up", Key(XK_Up)},
    {"channel", "down", Key(XK_Down)},
    {"volume", "up", Key(XK_Right)},
    {"volume", "down", Key(XK_Left)},
    {"mute", nullptr, Key(XK_Delete)},
    {"quit", nullptr, Key(XK_KP_Add, true)},
    {"input", "antenna", Command(TC_SELECT_SOURCE, 0)},
    {"input", "cable", Command(TC_SELECT_SOURCE, 1)},
    {"input", "composite", Command(TC_SELECT_SOURCE, 2)},
    {"input", "svideo", Command(TC_SELECT_SOURCE, 3)},
    {"input", "s-video", Command(TC_SELECT_SOURCE, 3)},
    {"settings", nullptr, Command(TC_SETTINGS, 0)},
    {"record", "start", Command(TC_CAPTURE, 0)},
    {"record", "stop", {Kind::StopCapture, 0, 0, 0, false}},
    {"scan", "antenna", {Kind::Scan, TC_SCAN_TV, 0, 0, false}},
    {"scan", "cable", {Kind::Scan, TC_SCAN_CATV, 0, 0, false}},
};

// A channel number of either band: 1..125, decimal digits only.
std::optional<LPARAM> ChannelNumber(const std::string& text) {
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n < 1 || n > 125)
        return std::nullopt;
    return static_cast<LPARAM>(n);
}

} // namespace

std::optional<Action> Parse(const std::vector<std::string>& words) {
    if (words.empty() || words.size() > 2)
        return std::nullopt;
    const std::string& first = words[0];
    const std::string second = words.size() > 1 ? words[1] : std::string();
    for (const Word& w : kWords) {
        if (first != w.first)
            continue;
        if (w.second == nullptr ? words.size() == 1 : second == w.second)
            return w.action;
    }
    if (first == "channel" && words.size() == 2)
        if (const auto channel = ChannelNumber(second))
            return Command(TC_SET_CHANNEL, *channel);
    return std::nullopt;
}

} // namespace vondracommand
