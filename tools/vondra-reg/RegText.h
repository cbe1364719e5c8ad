#pragma once

// The REGEDIT4 text form of the store: export of every key and value below
// HKEY_LOCAL_MACHINE, and the parse of such a text into operations to replay.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SoftWare\QuelMar\VondraTuner\Channel]
//   "Source"=dword:00000000
//   "TV"="0010001101..."
//   @="1"                          (a key's default value)
//   "Odd"=hex:01,02                (REG_BINARY)
//   "Raw"=hex(4):01,02             (any other type, or bytes the forms above cannot show;
//                                  the type in hexadecimal)
//   "Gone"=-                       (import: delete the value)
//   [-HKEY_LOCAL_MACHINE\Old]      (import: delete the key and everything below it)
//
// A string is shown in quotes only when it is terminated and holds no other zero byte and no
// line break; otherwise its bytes are shown as hex(1) so an import restores them exactly.
// A value line ending in '\' continues on the next line (leading blanks dropped); comment
// and key lines never continue. Hexadecimal data is whole bytes: each run of digits between
// separators has an even length.

#include "platform/base/Win32Types.h"

#include <optional>
#include <string>
#include <vector>

namespace regtool {

struct RegOperation {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    std::string key;  // path below HKEY_LOCAL_MACHINE
    std::string name; // value name, "" for the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// The whole store as REGEDIT4 text; nullopt when the store cannot be read or holds a name the
// text cannot carry, and `error` (when given) says which.
std::optional<std::string> ExportStore(std::string* error = nullptr);

// Parses REGEDIT4 text. On a malformed line: nullopt and `error` says which line and why. Names
// the store would refuse (store::NameProblem, deeper than store::kMaxKeyDepth) are malformed.
std::optional<std::vector<RegOperation>> ParseRegText(const std::string& text, std::string* error);

// Applies parsed operations in order, in one transaction of the store: all of them, or none
// when the store refuses one (false, and `error` says which).
bool Apply(const std::vector<RegOperation>& operations, std::string* error);

// "01,ab" / "01ab" / "01 ab" → bytes; nullopt on anything else ("abc,def": a byte cut short).
std::optional<std::vector<BYTE>> ParseHexBytes(const std::string& text);

// A value's bytes in the form `vondra-reg get` prints: a REG_DWORD of 4 bytes as unsigned
// decimal, a well-formed REG_SZ as its text, anything else as "hex(<type>):<bytes>".
std::string DisplayValue(DWORD type, const std::vector<BYTE>& data);

} // namespace regtool
