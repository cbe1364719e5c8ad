/*
 * Converts between the store and its REGEDIT4 text. For export, ExportStore reads the whole tree
 * and writes each key as a bracketed line followed by value lines from ValueLine. Each value is
 * written as a quoted string, dword:, hex: or hex(type):, whichever keeps its bytes exact. Import
 * has two stages. ParseRegText splits the text into logical lines, joins continued lines, and
 * checks the header, names and data, producing RegOperation records without touching the store.
 * Apply then replays those records in one store transaction through ApplyOne. ParseHexBytes and
 * DisplayValue also serve the set and get commands.
 */
#include "tools/vondra-reg/RegText.h"

#include "platform/store/Registry.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace regtool {
namespace {

// On import this must be the first line that is not blank and not a comment, with no trailing
// blanks.
constexpr const char* kHeader = "REGEDIT4";
// Export writes this root before every key path, and import requires it with exactly this case,
// unlike KeyArgument in the command line.
constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";

std::string HexList(const std::vector<BYTE>& data) {
    std::string out;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Bytes become lower-case pairs separated by commas, with none at the end: {0x01, 0xAB}
        // gives "01,ab", and no bytes give "". The 4-byte buffer holds ",xx" and its terminator.
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        out += byte;
    }
    return out;
}

// A REG_SZ shown as text: terminated, no other zero byte.
bool PlainString(const std::vector<BYTE>& data) {
    // Only the bytes before the last one are searched for zero: "ab\0" passes, "a\0b\0" fails, and
    // empty data fails.
    return !data.empty() && data.back() == 0 &&
           std::memchr(data.data(), 0, data.size() - 1) == nullptr;
}

// Only backslash and quote are escaped, and Unquote takes any character after a backslash
// literally, so a"b is written as "a\"b" and read back unchanged.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A type number as REGEDIT4 writes it in hex(<type>): hexadecimal.
std::string TypeNumber(DWORD type) {
    char text[16];
    // The type is written in lower-case hex without 0x, so type 11 gives "b". This is the form
    // that ParseData reads inside hex(...).
    std::snprintf(text, sizeof text, "%x", type);
    return text;
}

// A REG_SZ the text form holds in quotes: plain, and no line break (which would end the line).
bool QuotableString(const std::vector<BYTE>& data) {
    // A CR or LF inside the quotes would be split off as a new line by ParseRegText on import.
    return PlainString(data) && std::memchr(data.data(), '\n', data.size()) == nullptr &&
           std::memchr(data.data(), '\r', data.size()) == nullptr;
}

std::string ValueLine(const std::string& name, DWORD type, const std::vector<BYTE>& data) {
    // The default value, whose name is "", is written as @.
    std::string line = name.empty() ? "@" : Quote(name);
    line += "=";
    // A REG_SZ that cannot be quoted falls through to the hex(type) line at the end, which keeps
    // its exact bytes.
    if (type == REG_SZ && QuotableString(data))
        return line + Quote(std::string(reinterpret_cast<const char*>(data.data())));
    // Only a 4-byte REG_DWORD uses dword:; any other size falls through to hex(type) so no bytes
    // are lost.
    if (type == REG_DWORD && data.size() == 4) {
        char text[16];
        DWORD v =
            DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
        // Always eight hex digits: 255 is written as dword:000000ff.
        std::snprintf(text, sizeof text, "dword:%08x", v);
        return line + text;
    }
    // Plain "hex:" is used only for REG_BINARY, because ParseData reads "hex:" back as REG_BINARY.
    if (type == REG_BINARY)
        return line + "hex:" + HexList(data);
    return line + "hex(" + TypeNumber(type) + "):" + HexList(data);
}

// Reads a quoted string starting at text[*pos] == '"'; advances past the closing quote.
std::optional<std::string> Unquote(const std::string& text, std::size_t* pos) {
    std::string out;
    // Reading starts after the opening quote. A backslash at the very end of the text has nothing
    // after it and is kept as an ordinary character.
    for (std::size_t i = *pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else if (text[i] == '"') {
            *pos = i + 1;
            return out;
        } else {
            out += text[i];
        }
    }
    // On a missing closing quote, *pos is left unchanged.
    return std::nullopt;
}

std::optional<std::string> KeyPath(const std::string& inside) {
    const std::string prefix = std::string(kRoot) + "\\";
    // The comparison is case-sensitive, and the length test refuses the bare root with nothing
    // after its backslash. "HKEY_LOCAL_MACHINE\\A\\B" gives "A\\B".
    if (inside.size() <= prefix.size() || inside.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return inside.substr(prefix.size());
}

// The data part after '=' of a value line.
bool ParseData(const std::string& text, RegOperation* op) {
    // Only a single "-" means deletion. kind is set here in every branch, replacing the SetValue
    // given by the caller.
    if (text == "-") {
        op->kind = RegOperation::DeleteValue;
        return true;
    }
    op->kind = RegOperation::SetValue;
    if (!text.empty() && text[0] == '"') {
        std::size_t pos = 0;
        auto s = Unquote(text, &pos);
        // The closing quote must end the data, so "\"a\"x" is refused.
        if (!s || pos != text.size())
            return false;
        op->type = REG_SZ;
        op->data.assign(s->begin(), s->end());
        // A terminator is appended, the same as in the set sz command, so a quoted string read
        // back is again a plain REG_SZ.
        op->data.push_back(0);
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        std::string digits = text.substr(6);
        // At most 8 digits, so stoul cannot go beyond 32 bits: "dword:ff" gives 255 and the bytes
        // ff 00 00 00.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        DWORD v = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
        op->type = REG_DWORD;
        op->data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        return true;
    }
    std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string form = text.substr(0, colon);
    if (form == "hex") {
        op->type = REG_BINARY;
    } else if (form.size() > 5 && form.rfind("hex(", 0) == 0 && form.back() == ')') {
        std::string number = form.substr(4, form.size() - 5);
        if (number.empty() || number.size() > 8 ||
            number.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        op->type = static_cast<DWORD>(std::stoul(number, nullptr, 16));
    } else {
        return false;
    }
    // Nothing after the colon gives zero bytes, which matches the export of an empty value.
    auto bytes = ParseHexBytes(text.substr(colon + 1));
    if (!bytes)
        return false;
    op->data = *bytes;
    return true;
}

// One operation on the store; ERROR_SUCCESS when it is done (a key to delete that is already
// gone counts as done).
LONG ApplyOne(const RegOperation& op) {
    if (op.kind == RegOperation::DeleteKey) {
        const LONG rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, op.key.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    HKEY key = nullptr;
    // CreateKey, SetValue and DeleteValue all create the key first, so a value line under a
    // missing key creates that key as well.
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, op.key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (op.kind == RegOperation::SetValue)
        rc = RegSetValueExA(key, op.name.c_str(), 0, op.type, op.data.data(),
                            static_cast<DWORD>(op.data.size()));
    else if (op.kind == RegOperation::DeleteValue)
        RegDeleteValueA(key, op.name.c_str()); // a value already gone is no refusal
    RegCloseKey(key);
    // For CreateKey and DeleteValue, rc is still the result of RegCreateKeyExA, which is success
    // at this point.
    return rc;
}

} // namespace

std::optional<std::vector<BYTE>> ParseHexBytes(const std::string& text) {
    std::vector<BYTE> out;
    std::string digits;
    std::size_t group = 0; // digits since the last separator: whole bytes only ("abc" is none)
    for (char c : text) {
        // The separators are interchangeable and may repeat: "01,,02" and "01: 02" both give two
        // bytes.
        if (c == ',' || c == ' ' || c == ':' || c == '\t') {
            if (group % 2 != 0)
                return std::nullopt;
            group = 0;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        digits += c;
        ++group;
    }
    // The last group is checked here because it has no separator after it; "abc,def" already fails
    // at the comma.
    if (group % 2 != 0)
        return std::nullopt;
    // Every group has an even length, so pairs taken from the joined digits never span two groups:
    // "01 ab" gives {0x01, 0xab}.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string DisplayValue(DWORD type, const std::vector<BYTE>& data) {
    // Unsigned decimal, so a value set as -1 is shown as 4294967295.
    if (type == REG_DWORD && data.size() == 4) {
        DWORD v =
            DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
        return std::to_string(v);
    }
    if (type == REG_SZ && PlainString(data))
        return std::string(reinterpret_cast<const char*>(data.data()));
    // REG_BINARY is also shown as hex(type), unlike ValueLine, which uses plain "hex:" for it.
    return "hex(" + TypeNumber(type) + "):" + HexList(data);
}

std::optional<std::string> ExportStore(std::string* error) {
    std::vector<store::StoredKey> keys;
    if (const LONG rc = store::ReadTree(&keys); rc != ERROR_SUCCESS) {
        if (error)
            *error = "the store cannot be read (error " + std::to_string(rc) + ")";
        return std::nullopt;
    }
    std::string out = std::string(kHeader) + "\r\n";
    for (const auto& key : keys) {
        // Names the store took before it refused line breaks cannot be written as text.
        for (const auto& value : key.values)
            if (value.name.find_first_of("\r\n") != std::string::npos ||
                key.path.find_first_of("\r\n") != std::string::npos) {
                if (error)
                    *error = "a name in " + key.path +
                             " holds a line break, which the text "
                             "form cannot hold";
                return std::nullopt;
            }
        // A blank line comes before each key line, and keys follow the order ReadTree returns.
        out += "\r\n[" + std::string(kRoot) + "\\" + key.path + "]\r\n";
        for (const auto& value : key.values)
            out += ValueLine(value.name, value.type, value.data) + "\r\n";
    }
    return out + "\r\n";
}

std::optional<std::vector<RegOperation>> ParseRegText(const std::string& text, std::string* error) {
    // error must not be null; the lambda's nullopt converts to the optional vector returned.
    auto fail = [&](int line, const std::string& why) {
        *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    // Split into logical lines: CR LF or LF. A value line ending in '\' continues on the next
    // line; comment and key lines never continue, so a comment ending in '\' is only a comment.
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    std::string pending;
    bool continuing = false; // the previous line ended in '\'
    // A joined logical line keeps the number of its first physical line, so errors point to where
    // the value begins.
    int pendingStart = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        ++number;
        // Removing one CR from each line lets both LF and CR LF files be read.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (!continuing) {
            pendingStart = number;
            // Blank, comment and key lines are kept apart only when no continuation is open.
            // Inside a continuation, a line starting with ';' or '[' is taken as value text.
            if (first == std::string::npos || line[first] == ';' || line[first] == '[') {
                lines.emplace_back(number, line);
                continue;
            }
        } else {
            line.erase(0, first == std::string::npos ? line.size() : first);
        }
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continuing = true;
            continue;
        }
        // For example `"B"=hex:01,\` followed by `  02` becomes `"B"=hex:01,02`, numbered at the
        // first line.
        lines.emplace_back(pendingStart, pending + line);
        pending.clear();
        continuing = false;
    }
    if (continuing)
        return fail(pendingStart, "the file ends inside a value continued with \\");

    // A key path of the file, checked against the store's limits.
    auto keyProblem = [](const std::string& path) -> std::string {
        std::size_t depth = 0;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('\\', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string part = path.substr(start, end - start);
            if (!part.empty()) {
                ++depth;
                if (const std::string why = store::NameProblem(part, false); !why.empty())
                    return "a key name " + why;
            }
            start = end + 1;
        }
        if (depth > store::kMaxKeyDepth)
            return "a key deeper than " + std::to_string(store::kMaxKeyDepth) + " levels";
        return {};
    };

    std::vector<RegOperation> ops;
    bool header = false;
    std::optional<std::string> current; // the key value lines belong to
    for (const auto& [n, raw] : lines) {
        std::string line = raw;
        // Only leading blanks are removed, so "REGEDIT4 " with a trailing blank fails the header
        // check.
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty() || line[0] == ';')
            continue;
        if (!header) {
            if (line != kHeader)
                return fail(n, "the first line must be REGEDIT4");
            header = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail(n, "a key line ends with ]");
            // For "[-HKEY_LOCAL_MACHINE\\A]", the substring skips "[-" and the "]" and gives
            // "HKEY_LOCAL_MACHINE\\A"; "[]" and "[-]" give "" and are refused by KeyPath.
            bool remove = line.size() > 1 && line[1] == '-';
            auto path = KeyPath(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
            if (!path)
                return fail(n, "keys must be below HKEY_LOCAL_MACHINE");
            if (const std::string why = keyProblem(*path); !why.empty())
                return fail(n, why);
            ops.push_back({remove ? RegOperation::DeleteKey : RegOperation::CreateKey, *path});
            // After a key deletion, value lines are refused until the next key line that is not a
            // deletion.
            current = remove ? std::nullopt : path;
            continue;
        }
        if (!current)
            return fail(n, "a value line outside a key");
        RegOperation op{RegOperation::SetValue, *current};
        std::size_t at = 0;
        // A name given as @ stays "", which is the default value.
        if (line[0] == '@') {
            at = 1;
        } else if (line[0] == '"') {
            auto name = Unquote(line, &at);
            if (!name)
                return fail(n, "unterminated value name");
            if (const std::string why = store::NameProblem(*name, true); !why.empty())
                return fail(n, "a value name " + why);
            op.name = *name;
        } else {
            return fail(n, "not a key, a value or a comment");
        }
        if (at >= line.size() || line[at] != '=')
            return fail(n, "expected = after the value name");
        if (!ParseData(line.substr(at + 1), &op))
            return fail(n, "unreadable value data");
        ops.push_back(op);
    }
    if (!header)
        return fail(1, "the first line must be REGEDIT4");
    return ops;
}

bool Apply(const std::vector<RegOperation>& operations, std::string* error) {
    // One transaction: a refusal part-way leaves the store as it was before the import.
    const LONG result = store::RunTransaction([&] {
        // error is cleared so that the check after the transaction can tell a refused operation
        // apart from a failure of the transaction itself.
        error->clear();
        for (const auto& op : operations) {
            const LONG rc = ApplyOne(op);
            if (rc != ERROR_SUCCESS) {
                *error = "the store refused a change to " + op.key + " (error " +
                         std::to_string(rc) + "); nothing imported";
                // The first refusal stops the loop, and its code becomes the transaction's result.
                return rc;
            }
        }
        return ERROR_SUCCESS;
    });
    // When the transaction fails but no operation was refused, the error number comes from the
    // transaction itself.
    if (result != ERROR_SUCCESS && error->empty())
        *error =
            "the store refused the import (error " + std::to_string(result) + "); nothing imported";
    return result == ERROR_SUCCESS;
}

} // namespace regtool
