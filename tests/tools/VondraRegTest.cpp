// vondra-reg as users run it: values written by the tool read back through the store and the
// tool, export/import round trips, and wrong arguments leaving the store untouched.

#include "platform/store/Registry.h"

#include "tests/support/Subprocess.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Result {
    int code;
    std::string out, err;
};

Result Reg(std::vector<std::string> args) {
    args.insert(args.begin(), testsupport::BinDir() + "/vondra-reg");
    testsupport::Subprocess p(args);
    auto code = p.Wait(30s);
    return {code.value_or(-1), p.Stdout(), p.Stderr()};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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

const char* kChannel = "SoftWare\\QuelMar\\VondraTuner\\Channel";

// Makes the store refuse, as a full disk would, every value named `name` written from now on.
void RefuseValuesNamed(const std::string& folder, const char* name) {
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
        std::vector<std::string> args = {"set", kChannel};
        args.insert(args.end(), c.set.begin(), c.set.end());
        SCOPED_TRACE(c.set[2]);
        ASSERT_EQ(Reg(args).code, 0);
        DWORD type = 0;
        EXPECT_EQ(Raw("softWARE\\QUELMAR\\vondratuner\\CHANNEL", c.set[0].c_str(), &type), c.bytes);
        EXPECT_EQ(type, c.type);
        Result got = Reg({"get", kChannel, c.set[0]});
        EXPECT_EQ(got.code, 0);
        EXPECT_EQ(got.out, c.printed);
    }
    // The default value of a key, and missing things.
    ASSERT_EQ(Reg({"set", "SOFTWARE\\Quelmar\\VondraTuner\\RmPort", "", "sz", "1"}).code, 0);
    HKEY product = nullptr;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner", &product);
    char text[11];
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueA(product, "RmPort", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "1");
    RegCloseKey(product);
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
    ASSERT_EQ(Reg({"set", kChannel, "TVChannel", "dword", "-1"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Name", "sz", "a \"quoted\" \\ path"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "", "sz", "default"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Damaged", "hex", "31,00,32", "REG_SZ"}).code, 0);
    ASSERT_EQ(Reg({"set", kChannel, "Blob", "hex", std::string(200, 'a'), "REG_BINARY"}).code, 0);
    ASSERT_EQ(Reg({"set", "SoftWare\\QuelMar\\Empty\\Key", "x", "dword", "1"}).code, 0);
    ASSERT_EQ(Reg({"delete", "SoftWare\\QuelMar\\Empty\\Key", "x"}).code, 0);
    const std::string file = config.Root() + "/backup.reg";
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
    const std::string db = config.StoreFolder() + "/registry.db";
    const std::string before = ReadFile(db);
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

} // namespace
