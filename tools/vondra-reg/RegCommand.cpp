/*
 * Runs one vondra-reg command on the store below HKEY_LOCAL_MACHINE. RunCommand sends store
 * notices to err while Run works, then removes that handler. Run checks the argument count and
 * form and strips the root from KEY with KeyArgument. For set it also checks the names and the
 * data, so wrong arguments return through Usage with code 2 before any value is written. Get, Set
 * and Delete call the registry functions directly. Export and Import go through ExportStore,
 * ParseRegText and Apply, which build or read the whole REGEDIT4 text before writing anything.
 */
#include "tools/vondra-reg/RegCommand.h"

#include "platform/store/Registry.h"
#include "tools/vondra-reg/RegText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <strings.h>

namespace regtool {
namespace {

// Exit codes of Run: kDone on success, kFailed when the store, a file or an output refuses, and
// kUsage for arguments rejected before the store is reached.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: vondra-reg get KEY NAME\n"
    "       vondra-reg set KEY NAME dword N        (N decimal or 0x-hex; negative: 32-bit two's "
    "complement)\n"
    "       vondra-reg set KEY NAME sz TEXT\n"
    "       vondra-reg set KEY NAME hex HEXBYTES TYPE   (TYPE e.g. REG_DWORD, REG_SZ, "
    "REG_BINARY or a number)\n"
    "       vondra-reg delete KEY [NAME]\n"
    "       vondra-reg export [FILE]\n"
    "       vondra-reg import FILE\n"
    "KEY is a path below HKEY_LOCAL_MACHINE with backslashes, e.g. "
    "SoftWare\\QuelMar\\VondraTuner\\Position;\n"
    "NAME \"\" is the key's default value.\n";

// Prints the reason, then the whole usage text, and returns kUsage, so each check in Run can end
// with a single return statement.
int Usage(std::ostream& err, const std::string& why) {
    err << "vondra-reg: " << why << "\n" << kUsageText;
    return kUsage;
}

// Flushes `out` and says whether everything written to it arrived (a full device, a closed
// standard output: no).
bool Delivered(std::ostream& out, std::ostream& err, const std::string& what) {
    // errno is cleared first so that an errno left by an earlier call is not printed as the cause
    // of this flush.
    errno = 0;
    out.flush();
    // The stream state also holds failures of earlier writes to out, so an earlier write that
    // failed is caught here as well, not only one in this flush.
    if (out)
        return true;
    err << "vondra-reg: cannot write " << what;
    if (errno != 0)
        err << ": " << std::strerror(errno);
    err << "\n";
    return false;
}

// Why the store would refuse KEY (and NAME, when given) as names; empty when it takes them.
std::string NamesProblem(const std::string& key, const std::string* name) {
    // Empty parts are skipped, so "A\\\\B" and "\\A\\B\\" both count depth 2, and
    // "SoftWare\\QuelMar\\VondraTuner" counts 3.
    std::size_t depth = 0;
    std::stringstream parts(key);
    for (std::string part; std::getline(parts, part, '\\');) {
        if (part.empty())
            continue;
        ++depth;
        if (const std::string why = store::NameProblem(part, false); !why.empty())
            return "a key name " + why;
    }
    if (depth > store::kMaxKeyDepth)
        return "KEY is deeper than " + std::to_string(store::kMaxKeyDepth) + " levels";
    // The value name is checked with the flag of NameProblem set; key parts are checked with it
    // clear.
    if (name)
        if (const std::string why = store::NameProblem(*name, true); !why.empty())
            return "NAME " + why;
    return {};
}

// The key argument without an optional leading "HKEY_LOCAL_MACHINE\"; "" when it names no key.
std::string KeyArgument(const std::string& arg) {
    std::string key = arg;
    const std::string root = "HKEY_LOCAL_MACHINE\\";
    // The prefix is compared without regard to case, and only once, so "hkey_local_machine\\Foo"
    // becomes "Foo". A bare "HKEY_LOCAL_MACHINE" with no backslash is not stripped and stays as a
    // key name.
    if (key.size() >= root.size() && strncasecmp(key.c_str(), root.c_str(), root.size()) == 0)
        key.erase(0, root.size());
    // An empty argument or one made only of backslashes gives "", and each caller turns that into
    // "KEY names no key".
    if (key.find_first_not_of('\\') == std::string::npos)
        return std::string();
    return key;
}

// N in decimal or 0x-hexadecimal, -2^31..2^32-1; a negative N becomes its two's complement.
bool ParseNumber(const std::string& text, DWORD* value) {
    if (text.empty())
        return false;
    const bool negative = text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    int base = 10;
    // The length must be over 2, so "0x" by itself stays in base 10 and then fails the digit
    // check.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    // Only bare digits pass, so forms that strtoull would otherwise take, such as "+5", " 5" or
    // "--5", are refused.
    if (digits.empty() || digits.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF"
                                                              : "0123456789") != std::string::npos)
        return false;
    errno = 0;
    unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, base);
    if (errno == ERANGE)
        return false;
    if (negative) {
        // The lowest accepted value is -2147483648, which gives 0x80000000. "-1" has magnitude 1,
        // and 0u - 1 gives 0xFFFFFFFF.
        if (magnitude > 0x80000000ull)
            return false;
        *value = static_cast<DWORD>(0u - static_cast<DWORD>(magnitude));
    } else {
        // "4294967295" is the largest value accepted; "4294967296" is refused.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        *value = static_cast<DWORD>(magnitude);
    }
    return true;
}

bool ParseType(const std::string& text, DWORD* type) {
    static const std::map<std::string, DWORD> names = {
        {"REG_NONE", REG_NONE},     {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
        {"REG_BINARY", REG_BINARY}, {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ}};
    auto it = names.find(text);
    if (it != names.end()) {
        *type = it->second;
        return true;
    }
    // Besides the exact upper-case names, a number is read like a dword, so "4" and "0x4" both
    // give 4. A leading '-' is refused here so "-1" cannot become type 0xFFFFFFFF. text must not
    // be empty; Run checks this before the call.
    return text[0] != '-' && ParseNumber(text, type);
}

int Get(const std::string& keyPath, const std::string& name, std::ostream& out, std::ostream& err) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc == ERROR_SUCCESS) {
        DWORD type = 0, size = 0;
        // The first query passes no buffer and only learns the type and size. The second query
        // fills a buffer of that size and may lower size, which is why data is resized afterwards.
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
        // The key is closed before anything is printed, on success and on failure alike.
        RegCloseKey(key);
        if (rc == ERROR_SUCCESS) {
            data.resize(size);
            out << DisplayValue(type, data) << "\n";
            // The value has already been read, but a standard output that cannot take it still
            // gives exit code 1.
            return Delivered(out, err, "the value to standard output") ? kDone : kFailed;
        }
    }
    // ERROR_FILE_NOT_FOUND can come from opening a missing key or from querying a missing value,
    // and both print the same message.
    if (rc == ERROR_FILE_NOT_FOUND)
        err << "vondra-reg: no value \"" << name << "\" in " << keyPath << "\n";
    else
        err << "vondra-reg: the store cannot be read (error " << rc << ")\n";
    return kFailed;
}

int Set(const std::string& keyPath, const std::string& name, DWORD type,
        const std::vector<BYTE>& data, std::ostream& err) {
    HKEY key = nullptr;
    // The key is opened and created if it is absent, so set needs no existing path. A failure in
    // this call or in RegSetValueExA prints the same message.
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExA(key, name.c_str(), 0, type, data.data(),
                            static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }
    if (rc != ERROR_SUCCESS) {
        err << "vondra-reg: the store refused the value (error " << rc << ")\n";
        return kFailed;
    }
    return kDone;
}

int Delete(const std::string& keyPath, const std::string* name, std::ostream& err) {
    LONG rc = ERROR_SUCCESS;
    // With no NAME the key itself is removed; with NAME only that value is removed, and "" means
    // the key's default value.
    if (!name) {
        rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath.c_str());
    } else {
        HKEY key = nullptr;
        rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key);
        if (rc == ERROR_SUCCESS) {
            rc = RegDeleteValueA(key, name->c_str());
            RegCloseKey(key);
        }
    }
    // A missing key or value returns exit code 1 with its own message instead of the error number.
    if (rc == ERROR_FILE_NOT_FOUND) {
        err << "vondra-reg: nothing to delete\n";
        return kFailed;
    }
    if (rc != ERROR_SUCCESS) {
        err << "vondra-reg: the store refused the deletion (error " << rc << ")\n";
        return kFailed;
    }
    return kDone;
}

int Export(const std::string* file, std::ostream& out, std::ostream& err) {
    std::string error;
    // The whole text is built first, so a store that cannot be read, or that holds a name the text
    // form cannot carry, leaves the output and FILE untouched.
    auto text = ExportStore(&error);
    if (!text) {
        err << "vondra-reg: " << error << "; nothing exported\n";
        return kFailed;
    }
    if (!file) {
        out << *text;
        return Delivered(out, err, "the export to standard output") ? kDone : kFailed;
    }
    // Binary mode writes the CR LF line ends of the text unchanged, and trunc replaces any earlier
    // content of FILE.
    std::ofstream stream(*file, std::ios::binary | std::ios::trunc);
    errno = 0;
    stream << *text;
    // close() comes before the check, so failures while opening, writing or flushing on close all
    // end up in the stream state checked next.
    stream.close();
    if (!stream) {
        err << "vondra-reg: cannot write " << *file;
        if (errno != 0)
            err << ": " << std::strerror(errno);
        err << "\n";
        return kFailed;
    }
    return kDone;
}

int Import(const std::string& file, std::ostream& err) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        err << "vondra-reg: cannot read " << file << "\n";
        return kFailed;
    }
    std::ostringstream text;
    // The whole file is read into memory, because ParseRegText works on the complete text.
    text << stream.rdbuf();
    std::string error;
    // The whole file is checked before anything is changed.
    auto ops = ParseRegText(text.str(), &error);
    if (!ops) {
        err << "vondra-reg: " << file << ", " << error << "; nothing imported\n";
        return kFailed;
    }
    // Apply runs every operation in one store transaction, so when it fails the store keeps its
    // earlier state.
    if (!Apply(*ops, &error)) {
        err << "vondra-reg: " << error << "\n";
        return kFailed;
    }
    return kDone;
}

} // namespace

static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage(err, "no command given");
    const std::string& command = args[0];
    const std::size_t n = args.size();
    if (command == "get") {
        if (n != 3)
            return Usage(err, "get takes KEY and NAME");
        std::string key = KeyArgument(args[1]);
        if (key.empty())
            return Usage(err, "KEY names no key");
        // get does not check NAME with NamesProblem; a name the store would refuse simply finds no
        // value.
        return Get(key, args[2], out, err);
    }
    if (command == "set") {
        if (n < 5)
            return Usage(err, "set takes KEY, NAME, a type and data");
        std::string key = KeyArgument(args[1]);
        if (key.empty())
            return Usage(err, "KEY names no key");
        // The names are checked before the data, so a bad NAME is reported even when the data is
        // also wrong.
        if (const std::string why = NamesProblem(key, &args[2]); !why.empty())
            return Usage(err, why);
        const std::string& kind = args[3];
        // Each data form needs an exact argument count. "dword" given 6 arguments does not match
        // here and ends in the general usage message.
        if (kind == "dword" && n == 5) {
            DWORD v = 0;
            if (!ParseNumber(args[4], &v))
                return Usage(err, "not a 32-bit number: " + args[4]);
            // The bytes are stored little-endian, so 0x12345678 is stored as 78 56 34 12, the
            // order that DisplayValue and ValueLine read back.
            return Set(key, args[2], REG_DWORD,
                       {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}, err);
        }
        if (kind == "sz" && n == 5) {
            std::vector<BYTE> data(args[4].begin(), args[4].end());
            // A terminating zero is appended, so "abc" is stored as 4 bytes and is then seen as a
            // plain string by get and export.
            data.push_back(0);
            return Set(key, args[2], REG_SZ, data, err);
        }
        if (kind == "hex" && n == 6) {
            auto bytes = ParseHexBytes(args[4]);
            if (!bytes)
                return Usage(err, "not hexadecimal bytes: " + args[4]);
            DWORD type = 0;
            // The empty check must come before ParseType, which reads text[0].
            if (args[5].empty() || !ParseType(args[5], &type))
                return Usage(err, "not a value type: " + args[5]);
            return Set(key, args[2], type, *bytes, err);
        }
        return Usage(err, "set takes dword N, sz TEXT or hex HEXBYTES TYPE");
    }
    if (command == "delete") {
        if (n != 2 && n != 3)
            return Usage(err, "delete takes KEY and an optional NAME");
        std::string key = KeyArgument(args[1]);
        if (key.empty())
            return Usage(err, "KEY names no key");
        return Delete(key, n == 3 ? &args[2] : nullptr, err);
    }
    if (command == "export") {
        if (n > 2)
            return Usage(err, "export takes an optional FILE");
        return Export(n == 2 ? &args[1] : nullptr, out, err);
    }
    if (command == "import") {
        if (n != 2)
            return Usage(err, "import takes FILE");
        return Import(args[1], err);
    }
    return Usage(err, "unknown command: " + command);
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // What the store meets on the way (a lock it waits for, a file it cannot write or has set
    // aside) is said on stderr as it happens.
    store::SetNoticeHandler([&err](const store::Notice& notice) {
        // Each notice is flushed at once so it appears on stderr while the command is still
        // waiting or working.
        err << "vondra-reg: " << store::Describe(notice) << "\n" << std::flush;
    });
    const int code = Run(args, out, err);
    // The handler captures err by reference, so it is cleared before returning and is not called
    // after err may be gone.
    store::SetNoticeHandler(nullptr);
    return code;
}

} // namespace regtool
