// vondra-reg as users run it: values written by the tool read back through the store and the
// tool, export/import round trips, names past Win32's limits and malformed files refused,
// failed writes reported, a locked or read-only store answered within seconds, and wrong
// arguments leaving the store untouched.

#include "platform/store/Registry.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/StoreHolder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Exit code and both captured streams of one run.
struct Result {
    int code;
    std::string out, err;
};

// Runs the built vondra-reg with args after its path and waits up to 30 seconds. A run with no
// exit code in that time reports -1, which matches none of the codes the tests expect (0, 1 or 2),
// so a hang fails the test.
Result Reg(std::vector<std::string> args) {
    args.insert(args.begin(), testsupport::BinDir() + "/vondra-reg");
    testsupport::Subprocess p(args);
    auto code = p.Wait(30s);
    return {code.value_or(-1), p.Stdout(), p.Stderr()};
}

// `command` run by the shell, for redirections.
Result Shell(const std::string& command) {
    // Like Reg, but through /bin/sh, so the command line can redirect or close standard output
    // before the tool starts. The caller quotes the binary's path itself.
    testsupport::Subprocess p({"/bin/sh", "-c", command});
    auto code = p.Wait(30s);
    return {code.value_or(-1), p.Stdout(), p.Stderr()};
}

// Reads the whole file as raw bytes. A missing file reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a value straight from the store, without the tool. The first query passes no buffer and
// only learns the byte size; the second fills a vector of that size. Both calls write the type
// through type, and a missing value gives an empty vector.
std::vector<BYTE> Raw(const char* key, const char* name, DWORD* type) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    DWORD size = 0;
    RegQueryValueExA(k, name, nullptr, type, nullptr, &size);
    std::vector<BYTE> data(size);
    RegQueryValueExA(k, name, nullptr, type, data.data(), &size);
    RegCloseKey(k);
    return data;
}

// The mixed case is deliberate: other lines reach this key with other spellings, so key lookups
// must not depend on case.
const char* kChannel = "SoftWare\\QuelMar\\VondraTuner\\Channel";

// Makes the store refuse, as a full disk would, every value named `name` written from now on.
void RefuseValuesNamed(const std::string& folder, const char* name) {
    // Adds a trigger to the store's SQLite file that aborts every insert into vals with the given
    // name, which the tool sees as a failed write. The name is pasted into an SQL literal, so it
    // must not contain a single quote.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/registry.db").c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("CREATE TRIGGER refuse BEFORE INSERT ON vals WHEN "
                                        "NEW.name = '") +
                            name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(VondraRegTest, SetWritesTypedBytesThatGetAndTheStoreReadBack) {
    testsupport::TempConfig config;
    struct Case {
        std::vector<std::string> set;
        DWORD type;
        std::vector<BYTE> bytes;
        std::string printed;
    };
    // Each case gives the words after set and the key, the stored type and bytes, and get's
    // output. For example, -10 wraps to 0xFFFFFFF6, stored little-endian as F6 FF FF FF and
    // printed unsigned as 4294967286. sz adds a terminating zero; hex stores the bytes as given,
    // adds no zero, and prints back as hex(type number).
    const Case cases[] = {
        {{"TVChannel", "dword", "7"}, REG_DWORD, {7, 0, 0, 0}, "7\n"},
        {{"TVChannel", "dword", "0x1F"}, REG_DWORD, {0x1F, 0, 0, 0}, "31\n"},
        {{"TVChannel", "dword", "-10"}, REG_DWORD, {0xF6, 0xFF, 0xFF, 0xFF}, "4294967286\n"},
        {{"TVChannel", "dword", "4294967295"}, REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295\n"},
        {{"TV", "sz", "0011"}, REG_SZ, {'0', '0', '1', '1', 0}, "0011\n"},
        {{"TV", "sz", "판넬"}, REG_SZ, {0xED, 0x8C, 0x90, 0xEB, 0x84, 0xAC, 0}, "판넬\n"},
        {{"TV", "hex", "30,31", "REG_SZ"}, REG_SZ, {'0', '1'}, "hex(1):30,31\n"},
        {{"TV", "hex", "0102030405", "REG_DWORD"},
         REG_DWORD,
         {1, 2, 3, 4, 5},
         "hex(4):01,02,03,04,05\n"},
        {{"TV", "hex", "", "3"}, REG_BINARY, {}, "hex(3):\n"},
    };
    for (const auto& c : cases) {
        // Every case writes into the same key, so a case overwrites any earlier value of the same
        // name.
        std::vector<std::string> args = {"set", kChannel};
        args.insert(args.end(), c.set.begin(), c.set.end());
        SCOPED_TRACE(c.set[2]);
        ASSERT_EQ(Reg(args).code, 0);
        DWORD type = 0;
        // The key spelled in yet another case must still reach the value that was set through
        // kChannel.
        EXPECT_EQ(Raw("softWARE\\QUELMAR\\vondratuner\\CHANNEL", c.set[0].c_str(), &type), c.bytes);
        EXPECT_EQ(type, c.type);
        Result got = Reg({"get", kChannel, c.set[0]});
        EXPECT_EQ(got.code, 0);
        EXPECT_EQ(got.out, c.printed);
    }
    // The default value of a key, and missing things.
    ASSERT_EQ(Reg({"set", "SOFTWARE\\Quelmar\\VondraTuner\\RmPort", "", "sz", "1"}).code, 0);
    // An empty name sets RmPort's default value. RegQueryValueA reads a subkey's default relative
    // to the open parent, so this confirms both reach the same slot.
    HKEY product = nullptr;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner", &product);
    char text[11];
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueA(product, "RmPort", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "1");
    RegCloseKey(product);
    // Exit 1 for a missing value, a missing key, and a second delete of the same value. Deleting
    // SoftWare\QuelMar removes every key below it, so TVChannel goes too.
    EXPECT_EQ(Reg({"get", kChannel, "Nothing"}).code, 1);
    EXPECT_EQ(Reg({"get", "No\\Such\\Key", "x"}).code, 1);
    EXPECT_EQ(Reg({"delete", kChannel, "TV"}).code, 0);
    EXPECT_EQ(Reg({"get", kChannel, "TV"}).code, 1);
    EXPECT_EQ(Reg({"delete", kChannel, "TV"}).code, 1);
    EXPECT_EQ(Reg({"delete", "SoftWare\\QuelMar"}).code, 0);
    EXPECT_EQ(Reg({"get", kChannel, "TVChannel"}).code, 1);
}

TEST(VondraRegTest, ExportThenImportRestoresEveryKeyValueAndByte) {
    testsupport::TempConfig config;
    // -1 is stored as ffffffff, which the export check looks for. Name holds quotes and a
    // backslash that must be escaped, and the empty name produces the @= line. Damaged is an sz
    // with an inner zero and no terminator; Blob is 100 bytes of 0xAA from 200 hex digits.
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "-1"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Name", "sz", "a \"quoted\" \\ path"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "", "sz", "default"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Damaged", "hex", "31,00,32", "REG_SZ"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Blob", "hex", std::string(200, 'a'), "REG_BINARY"}).code, 0);
    // Setting and then deleting the only value leaves Empty\Key as a key with no values.
    ASSERT_EQ(Reg({"set", "SoftWare\\QuelMar\\Empty\\Key", "x", "dword", "1"}).code, 0);
    ASSERT_EQ(Reg({"delete", "SoftWare\\QuelMar\\Empty\\Key", "x"}).code, 0);
    const std::string file = config.Root() + "/backup.reg";
    // The file must start with the REGEDIT4 header and use CRLF line ends. Export with no path
    // prints the identical text to stdout.
    ASSERT_EQ(Reg({"export", file}).code, 0);
    const std::string exported = ReadFile(file);
    EXPECT_EQ(exported.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(exported.find("[HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\VondraTuner\\Channel]\r\n"
                            "@=\"default\"\r\n"),
              std::string::npos);
    EXPECT_NE(exported.find("\"TVChannel\"=dword:ffffffff\r\n"), std::string::npos);
    EXPECT_EQ(Reg({"export"}).out, exported);

    // Into a fresh store, and over a changed one (import sets, it does not clear).
    testsupport::TempConfig fresh;
    // The import must rebuild every key from the file alone. The second import turns TVChannel
    // back from 3 to ffffffff.
    ASSERT_EQ(Reg({"import", file}).code, 0);
    EXPECT_EQ(Reg({"export"}).out, exported);
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "3"}).code, 0);
    ASSERT_EQ(Reg({"import", file}).code, 0);
    EXPECT_EQ(Reg({"export"}).out, exported);

    // Deletions in the file, and a hex value continued over lines.
    std::ofstream(file, std::ios::binary)
        << "REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\Empty]\n"
           "[HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\VondraTuner\\Channel]\n"
           "\"Name\"=-\n\"Blob\"=hex:01,02,\\\n  03\n";
    // Lines ending in LF only are accepted. [-...Empty] also removes Empty\Key beneath it, and
    // Blob's continued hex gives the bytes 01 02 03.
    ASSERT_EQ(Reg({"import", file}).code, 0);
    EXPECT_EQ(Reg({"get", kChannel, "Name"}).code, 1);
    EXPECT_EQ(Reg({"get", kChannel, "Blob"}).out, "hex(3):01,02,03\n");
    EXPECT_EQ(Reg({"export"}).out.find("Empty"), std::string::npos);
}

// A file the store refuses part-way changes nothing: not the deletions, keys and values before
// the refused value.
TEST(VondraRegTest, ImportRefusedPartWayLeavesTheStoreAsItWas) {
    testsupport::TempConfig config;
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "3"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Blob", "hex", "0102", "REG_BINARY"}).code, 0);
    ASSERT_EQ(Reg({"set", "SoftWare\\QuelMar\\Old", "x", "dword", "1"}).code, 0);
    RefuseValuesNamed(config.StoreFolder(), "Refused");
    const std::string file = config.Root() + "/refused.reg";
    const std::string before = Reg({"export"}).out;
    // The refused value is the file's last line, after a key deletion, a new key, a changed value
    // and a value deletion. The unchanged export shows all of them undone.
    std::ofstream(file, std::ios::binary)
        << "REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\Old]\n"
           "[HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\New]\n\"n\"=dword:00000002\n"
           "[HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\VondraTuner\\Channel]\n"
           "\"TVChannel\"=dword:00000005\n\"Blob\"=-\n\"Refused\"=dword:00000001\n";
    const Result refused = Reg({"import", file});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("nothing imported"), std::string::npos) << refused.err;
    EXPECT_EQ(Reg({"export"}).out, before);
}

TEST(VondraRegTest, WrongArgumentsPrintUsageAndLeaveTheStoreUntouched) {
    testsupport::TempConfig config;
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "9"}).code, 0);
    // The test compares the database file's raw bytes, so a write that left the same values would
    // still show.
    const std::string db = config.StoreFolder() + "/registry.db";
    const std::string before = ReadFile(db);
    // 4294967296 is one past the DWORD range, and -2147483649 is one below the smallest 32-bit
    // signed number. Also refused: 0x with no digits, an odd number of hex digits, a non-hex
    // digit, an unknown type name, and hex with no type word.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"get", kChannel},
        {"get", kChannel, "TVChannel", "extra"},
        {"get", "", "TVChannel"},
        {"get", "\\\\", "TVChannel"},
        {"set", kChannel, "TVChannel", "dword"},
        {"set", kChannel, "TVChannel", "dword", "seven"},
        {"set", kChannel, "TVChannel", "dword", "4294967296"},
        {"set", kChannel, "TVChannel", "dword", "-2147483649"},
        {"set", kChannel, "TVChannel", "dword", "0x"},
        {"set", kChannel, "TVChannel", "qword", "1"},
        {"set", kChannel, "TVChannel", "sz", "a", "b"},
        {"set", kChannel, "TVChannel", "hex", "0g", "REG_SZ"},
        {"set", kChannel, "TVChannel", "hex", "012", "REG_SZ"},
        {"set", kChannel, "TVChannel", "hex", "01", "REG_WHATEVER"},
        {"set", kChannel, "TVChannel", "hex", "01"},
        {"delete"},
        {"delete", kChannel, "TVChannel", "more"},
        {"export", "a", "b"},
        {"import"},
    };
    // Each wrong call must exit 2, print the usage to stderr, and print nothing to stdout.
    for (const auto& args : wrong) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Result r = Reg(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: vondra-reg"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(db), before);
    EXPECT_EQ(Reg({"get", kChannel, "TVChannel"}).out, "9\n");

    // A malformed file imports nothing at all, even its good lines.
    const std::string file = config.Root() + "/bad.reg";
    std::ofstream(file) << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SoftWare\\QuelMar\\VondraTuner\\"
                           "Channel]\n\"TVChannel\"=dword:00000001\n\"Bad\"=dword:xyz\n";
    Result r = Reg({"import", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 4"), std::string::npos);
    EXPECT_EQ(ReadFile(db), before);
}

// Everything a store can hold comes back from its export byte for byte: strings with line
// breaks, quotes and a trailing backslash, any type number, awkward names, a key 512 levels
// deep and 5,000 values in one key (which the export reads in one pass).
TEST(VondraRegTest, EveryExportImportsBackToTheSameStore) {
    testsupport::TempConfig config;
    struct Item {
        std::string key, name;
        DWORD type;
        std::string bytes;
    };
    using namespace std::string_literals;
    // Deep plus kMaxKeyDepth - 1 levels of k puts the path exactly at the depth limit.
    std::string deep = "Deep";
    for (std::size_t i = 1; i < store::kMaxKeyDepth; ++i)
        deep += "\\k";
    // "@" as a name must stay separate from the empty default name. Type numbers 10 and 0x12345678
    // have no named form. ShortDword is a dword only one byte long. The last key begins with '-',
    // contains ']', and splits into the levels "-x ]y" and " z".
    const std::vector<Item> items = {
        {"Text", "Lines", REG_SZ, "line one\r\nline two\n\0"s},
        {"Text", "Backslash", REG_SZ, "C:\\dir\\\0"s},
        {"Text", "a\"b\\c;=d", REG_SZ, "\"quoted\" ; [x]\0"s},
        {"Text", "@", REG_SZ, "at\0"s},
        {"Text", "판넬", REG_SZ, "판넬\0"s},
        {"Text", "", REG_SZ, "default\0"s},
        {"Types", "Ten", 10, "\x01\x02"s},
        {"Types", "Big", 0x12345678, ""},
        {"Types", "ShortDword", REG_DWORD, "\x01"s},
        {"-x ]y\\ z", "v", REG_BINARY, "\0\xff"s},
        {deep, "bottom", REG_DWORD, "\x07\0\0\0"s},
    };
    // All writes run in one transaction. The first failing call ends the lambda with its code,
    // which the ASSERT reports.
    ASSERT_EQ(store::RunTransaction([&] {
                  for (const Item& item : items) {
                      HKEY key = nullptr;
                      LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, item.key.c_str(), &key);
                      if (rc != ERROR_SUCCESS)
                          return rc;
                      rc = RegSetValueExA(key, item.name.c_str(), 0, item.type,
                                          reinterpret_cast<const BYTE*>(item.bytes.data()),
                                          static_cast<DWORD>(item.bytes.size()));
                      RegCloseKey(key);
                      if (rc != ERROR_SUCCESS)
                          return rc;
                  }
                  HKEY many = nullptr;
                  RegCreateKeyA(HKEY_LOCAL_MACHINE, "Many", &many);
                  // Key Many gets 5,000 DWORD values, v0 to v4999, each holding its own index.
                  for (DWORD i = 0; i < 5000; ++i)
                      RegSetValueExA(many, ("v" + std::to_string(i)).c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&i), 4);
                  RegCloseKey(many);
                  return ERROR_SUCCESS;
              }),
              ERROR_SUCCESS);
    // A snapshot taken through the store itself, compared in order after the round trip, so key
    // order must match as well as content.
    std::vector<store::StoredKey> before;
    ASSERT_EQ(store::ReadTree(&before), ERROR_SUCCESS);

    const std::string file = config.Root() + "/all.reg";
    const Result exported = Reg({"export", file});
    ASSERT_EQ(exported.code, 0) << exported.err;
    testsupport::TempConfig fresh;
    const Result imported = Reg({"import", file});
    ASSERT_EQ(imported.code, 0) << imported.err;
    std::vector<store::StoredKey> after;
    ASSERT_EQ(store::ReadTree(&after), ERROR_SUCCESS);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(before[k].path.substr(0, 40));
        EXPECT_EQ(after[k].path, before[k].path);
        ASSERT_EQ(after[k].values.size(), before[k].values.size());
        for (std::size_t v = 0; v < before[k].values.size(); ++v) {
            EXPECT_EQ(after[k].values[v].name, before[k].values[v].name);
            EXPECT_EQ(after[k].values[v].type, before[k].values[v].type);
            EXPECT_EQ(after[k].values[v].data, before[k].values[v].data);
        }
    }
    // Exporting the rebuilt store must reproduce the imported file byte for byte.
    EXPECT_EQ(Reg({"export"}).out, ReadFile(file));
}

// Win32's limits, at the limit and one past it, through set, import and the store itself.
TEST(VondraRegTest, NamesPastWin32LimitsAreRefused) {
    testsupport::TempConfig config;
    // Builds a path with the given number of levels: "D" followed by levels - 1 copies of "\d".
    const auto depth = [](std::size_t levels) {
        std::string path = "D";
        for (std::size_t i = 1; i < levels; ++i)
            path += "\\d";
        return path;
    };
    struct Case {
        std::string key, name;
        bool taken;
    };
    // Each limit is tested at its edge and one past it: a 255-character key component against 256,
    // a 16383-character name against 16384, and 512 levels against 513. The mixed key also shows
    // multibyte text is accepted.
    const Case cases[] = {
        {std::string(255, 'k'), "v", true},
        {std::string(256, 'k'), "v", false},
        {std::string(85, 'k') + "판넬판넬판넬판넬판넬", "v", true}, // 95 characters, 115 bytes
        {"K", std::string(16383, 'n'), true},
        {"K", std::string(16384, 'n'), false},
        {depth(512), "v", true},
        {depth(513), "v", false},
    };
    const std::string file = config.Root() + "/limit.reg";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.size()) + "/" + std::to_string(c.name.size()));
        Result set = Reg({"set", c.key, c.name, "dword", "1"});
        // set reports a name past a limit as a usage error (2); import reports it as a file error
        // (1).
        EXPECT_EQ(set.code, c.taken ? 0 : 2) << set.err;
        std::ofstream(file, std::ios::binary) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" << c.key
                                              << "]\n\"" << c.name << "\"=dword:00000002\n";
        const Result imported = Reg({"import", file});
        EXPECT_EQ(imported.code, c.taken ? 0 : 1) << imported.err;
        if (!c.taken) {
            const std::string line = c.name.size() > 1 ? "line 4:" : "line 3:";
            EXPECT_NE(imported.err.find(line), std::string::npos) << imported.err;
        }
        HKEY key = nullptr;
        // Called directly, without the tool, the store returns ERROR_INVALID_PARAMETER for
        // whatever set and import refused.
        const LONG created = RegCreateKeyA(HKEY_LOCAL_MACHINE, c.key.c_str(), &key);
        LONG stored = created;
        if (created == ERROR_SUCCESS) {
            const DWORD v = 3;
            stored = RegSetValueExA(key, c.name.c_str(), 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&v), 4);
            RegCloseKey(key);
        }
        EXPECT_EQ(stored, c.taken ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
        // Whatever was taken exports and imports again.
        EXPECT_EQ(Reg({"export", file}).code, 0);
        // The export just written replaces the file. Keys from earlier cases stay in the store, so
        // this round trip covers every accepted limit so far.
        EXPECT_EQ(Reg({"import", file}).code, 0);
    }
}

// Forms that used to be read as something else are refused with their line, and nothing is
// imported; a comment ending in '\' is only a comment.
TEST(VondraRegTest, MalformedFormsAreRefusedWithTheirLine) {
    testsupport::TempConfig config;
    using namespace std::string_literals;
    ASSERT_EQ(Reg({"set", "K", "keep", "dword", "9"}).code, 0);
    const std::string before = Reg({"export"}).out;
    const std::string head = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n";
    struct Case {
        std::string text;
        int line;
    };
    // Each case pairs a file with the line its refusal must name. Hex bytes must be two digits
    // each. A continuation at the end of the file has no next line, with or without a final line
    // break. A value that runs out is blamed on its first line (5). A zero byte in a name or a key
    // path is refused, and a key header cannot continue onto the next line.
    const Case cases[] = {
        {head + "\"a\"=hex:abc,def\n", 4},
        {head + "\"a\"=hex:1,2\n", 4},
        {head + "\"a\"=hex:01,\\", 4},
        {head + "\"a\"=hex:01,\\\n", 4},
        {head + "\"keep\"=dword:00000001\n\"a\"=hex:01,\\\n  02,\\\n", 5},
        {head + "\"a\0b\"=dword:00000001\n"s, 4},
        {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K\0x]\n"s, 3},
        {head + "[HKEY_LOCAL_MACHINE\\K\\\n" + "L]\n", 4},
    };
    const std::string file = config.Root() + "/bad.reg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(file, std::ios::binary) << c.text;
        const Result r = Reg({"import", file});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.err;
        // The fifth case sets keep to 1 before it fails, so an unchanged export shows that none of
        // a refused file is applied.
        EXPECT_EQ(Reg({"export"}).out, before);
    }
    // a is read from the line right after the comment, and b's real continuation still joins 01
    // and 02.
    std::ofstream(file, std::ios::binary)
        << head << "; a note \\\n\"a\"=dword:00000001\n\"b\"=hex:01,\\\n  02\n";
    ASSERT_EQ(Reg({"import", file}).code, 0);
    EXPECT_EQ(Reg({"get", "K", "a"}).out, "1\n");
    EXPECT_EQ(Reg({"get", "K", "b"}).out, "hex(3):01,02\n");
}

// Output that does not arrive is a failure: a full device, a closed standard output.
TEST(VondraRegTest, FailedWritesAreReportedWithANonZeroExit) {
    testsupport::TempConfig config;
    ASSERT_EQ(Reg({"set", "K", "a", "dword", "1"}).code, 0);
    const std::string reg = "'" + testsupport::BinDir() + "/vondra-reg'";
    // Writes to /dev/full fail with no space left. >&- starts the tool with standard output
    // closed. The last form names /dev/full as the export file. /dev/null, which accepts all
    // output, is the passing case.
    for (const std::string& command :
         {reg + " export > /dev/full", reg + " export >&-", reg + " get K a > /dev/full",
          reg + " get K a >&-", reg + " export /dev/full"}) {
        SCOPED_TRACE(command);
        const Result r = Shell(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Shell(reg + " export > /dev/null").code, 0);
}

// Another program keeps the store locked: readers still read; a writer says it waits and for
// whom, and gives up within seconds; where the lock keeps readers out too, they give up alike.
TEST(VondraRegTest, LockedStoreIsAnsweredWithinSeconds) {
    testsupport::TempConfig config;
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "7"}).code, 0);
    const std::string db = config.StoreFolder() + "/registry.db";
    {
        // With false, readers get past the holder's lock, so get succeeds while set has to wait.
        testsupport::StoreHolder holder(db, false);
        ASSERT_TRUE(holder.Held());
        const Result get = Reg({"get", kChannel, "TVChannel"});
        EXPECT_EQ(get.code, 0) << get.err;
        EXPECT_EQ(get.out, "7\n");
        // The time bound shows the writer gives up within seconds. Its message must name the
        // database path and the holder's process id and name.
        const auto start = std::chrono::steady_clock::now();
        const Result set = Reg({"set", kChannel, "TVChannel", "dword", "9"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(set.code, 1);
        EXPECT_NE(set.err.find("waiting"), std::string::npos) << set.err;
        EXPECT_NE(set.err.find("gave up"), std::string::npos) << set.err;
        EXPECT_NE(set.err.find(db), std::string::npos) << set.err;
        EXPECT_NE(set.err.find("process " + std::to_string(holder.Pid()) + " (sqlite3)"),
                  std::string::npos)
            << set.err;
    }
    {
        // With true, the lock keeps readers out as well, so get fails within the same bound and
        // names the holder.
        testsupport::StoreHolder holder(db, true);
        ASSERT_TRUE(holder.Held());
        const auto start = std::chrono::steady_clock::now();
        const Result get = Reg({"get", kChannel, "TVChannel"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(get.code, 1);
        EXPECT_NE(get.err.find(db), std::string::npos) << get.err;
        EXPECT_NE(get.err.find("process " + std::to_string(holder.Pid())), std::string::npos)
            << get.err;
    }
    // Each holder ends with its block, so the lock is gone and the write goes through.
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "9"}).code, 0);
    EXPECT_EQ(Reg({"get", kChannel, "TVChannel"}).out, "9\n");
}

// A store on a read-only file system: what it holds still reads; a change fails with the
// file and the reason instead of vanishing.
TEST(VondraRegTest, ReadOnlyStoreSaysWhyAChangeIsNotSaved) {
    testsupport::TempConfig config;
    // A 1 MiB file system mounted at the config root. Pointing XDG_CONFIG_HOME at it puts the
    // store at vondra/registry.db on that disk, the path the error names.
    testsupport::SmallDisk disk(config.Root(), 1 << 20);
    ASSERT_TRUE(disk.Mounted()) << disk.Error();
    setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "7"}).code, 0);
    // The ASSERT stops the test if the remount fails.
    ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(Reg({"get", kChannel, "TVChannel"}).out, "7\n");
    const Result set = Reg({"set", kChannel, "TVChannel", "dword", "9"});
    EXPECT_EQ(set.code, 1);
    // The message must carry the full database path and the system's text for the error.
    EXPECT_NE(set.err.find(disk.Path() + "/vondra/registry.db cannot be written: Read-only file "
                                         "system"),
              std::string::npos)
        << set.err;
    // The refused change leaves the earlier value in place and readable.
    EXPECT_EQ(Reg({"get", kChannel, "TVChannel"}).out, "7\n");
}

} // namespace
