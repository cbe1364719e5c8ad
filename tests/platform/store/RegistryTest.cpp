// The registry calls over the store: names without case, typed raw bytes, buffer sizes, the
// older default-value family, deletion and enumeration, and files that are not a store.

#include "platform/store/Registry.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Creates or opens the key with full access. A failure is recorded as a test failure and the
// returned handle stays null.
HKEY Create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// Packs the number little-endian by hand, so the stored bytes do not depend on the host's order.
// The ASSERT in this void helper ends only the helper, not the calling test.
void SetDword(HKEY key, const char* name, DWORD value) {
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
}

// Finds files set aside by the store, recognised by the "registry.db.corrupt-" name prefix.
std::vector<std::string> CorruptFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("registry.db.corrupt-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

// Gives nullopt for any failed query, including a missing value or one longer than the 4-byte
// buffer.
std::optional<DWORD> GetDword(HKEY key, const char* name) {
    DWORD value = 0, size = 4;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Makes the store refuse, as a full disk would, every value named `name` written from now on.
void RefuseValuesNamed(const std::string& folder, const char* name) {
    // Opens the store's database directly and adds a trigger on its vals table. The trigger aborts
    // any insert whose name equals `name` exactly, since SQL '=' compares with case here.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/registry.db").c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("CREATE TRIGGER refuse BEFORE INSERT ON vals WHEN "
                                        "NEW.name = '") +
                            name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempConfig m_config;
};

TEST_F(RegistryTest, KeyPathsAndValueNamesMatchWithoutCase) {
    HKEY tuner = Create("SoftWare\\QuelMar\\VondraTuner\\Position");
    DWORD disposition = 0;
    HKEY other = nullptr;
    // The same path in other capitals opens the existing key, which the disposition
    // REG_OPENED_EXISTING_KEY shows.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner\\POSITION", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    SetDword(tuner, "Video_width", 800);
    DWORD value = 0, size = 4, type = 0;
    // A value written through one handle is read through the other, its name matched without case.
    ASSERT_EQ(RegQueryValueExA(other, "Video_Width", nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 800u);
    EXPECT_EQ(type, REG_DWORD);

    // A second write under another spelling replaces the value and keeps the first spelling.
    SetDword(other, "VIDEO_WIDTH", 1024);
    char name[64];
    DWORD cch = sizeof name;
    // cch is in and out, so it is reset before each call. Index 0 gives the first spelling, and
    // index 1 gives ERROR_NO_MORE_ITEMS, proving only one value exists.
    ASSERT_EQ(RegEnumValueA(tuner, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Video_width");
    cch = sizeof name;
    EXPECT_EQ(RegEnumValueA(tuner, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    // Sigwake's spelling of the product key is the same key; the stored spelling is the first.
    HKEY product = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner", &product),
              ERROR_SUCCESS);
    cch = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(product, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Position");
    HKEY root = nullptr;
    // An empty sub-key path opens the root itself, whose first child carries the spelling of its
    // first creation.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
    cch = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(root, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "SoftWare");
    for (HKEY k : {tuner, other, product, root})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesKeepTypeAndBytesAndBufferSizesRule) {
    HKEY key = Create("SoftWare\\QuelMar\\VondraTuner\\Channel");
    const char tv[] = "0010001101";
    // sizeof tv counts the terminator: 10 digits + 1 = 11 bytes.
    ASSERT_EQ(RegSetValueExA(key, "TV", 0, REG_SZ, reinterpret_cast<const BYTE*>(tv), sizeof tv),
              ERROR_SUCCESS);
    SetDword(key, "Source", 0xFFFFFFF6u); // -10

    // Size query without a buffer.
    DWORD type = 0, size = 0;
    // A null data pointer with a size asks only for the needed size.
    ASSERT_EQ(RegQueryValueExA(key, "tv", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof tv); // terminator included
    EXPECT_EQ(type, REG_SZ);

    // One byte short: ERROR_MORE_DATA, the needed size, and the buffer untouched.
    char buffer[16];
    std::memset(buffer, 'Z', sizeof buffer);
    // 10 bytes against the 11 needed gives ERROR_MORE_DATA, sets size back to 11 and leaves the
    // buffer as it was.
    size = sizeof tv - 1;
    EXPECT_EQ(RegQueryValueExA(key, "TV", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof tv);
    EXPECT_EQ(buffer[0], 'Z');

    // Raw little-endian bytes of a number; a string read through a 4-byte buffer fails.
    BYTE raw[4] = {};
    size = 4;
    // The bytes come back in stored order F6 FF FF FF, the little-endian form written by SetDword.
    ASSERT_EQ(RegQueryValueExA(key, "Source", nullptr, &type, raw, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(raw, raw + 4), (std::vector<BYTE>{0xF6, 0xFF, 0xFF, 0xFF}));
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "TV", nullptr, &type, raw, &size), ERROR_MORE_DATA);

    // Any type and any length, including empty data, round-trips.
    const BYTE odd[3] = {1, 2, 3};
    ASSERT_EQ(RegSetValueExA(key, "Odd", 0, REG_BINARY, odd, 3), ERROR_SUCCESS);
    // Null data of length 0 is stored under REG_DWORD, so the type is not checked against the
    // length.
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_DWORD, nullptr, 0), ERROR_SUCCESS);
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "Odd", nullptr, &type, raw, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, REG_BINARY);
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "Empty", nullptr, &type, raw, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, REG_DWORD);

    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, raw, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OlderFamilyAddressesTheSubKeysDefaultValue) {
    HKEY product = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quelmar\\VondraTuner", &product),
              ERROR_SUCCESS);
    char text[11];
    LONG size = sizeof text;
    // Before any write the sub-key is missing. The size here is a LONG byte count.
    EXPECT_EQ(RegQueryValueA(product, "RmPort", text, &size), ERROR_FILE_NOT_FOUND);

    // The length 1 leaves out the terminator, which the store adds, so the read reports 2 bytes.
    ASSERT_EQ(RegSetValueA(product, "RmPort", REG_SZ, "1", 1), ERROR_SUCCESS);
    size = sizeof text;
    ASSERT_EQ(RegQueryValueA(product, "rmport", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(size, 2);

    // Stored as the REG_SZ default value ("") of the sub-key, terminator included.
    HKEY port = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\QuelMar\\VondraTuner\\RmPort", 0,
                            KEY_ALL_ACCESS, &port),
              ERROR_SUCCESS);
    DWORD type = 0, cb = 0;
    // The empty value name addresses the sub-key's default value.
    ASSERT_EQ(RegQueryValueExA(port, "", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(cb, 2u);

    // 13 characters plus terminator make 14 bytes, more than the 11-byte buffer below, hence
    // ERROR_MORE_DATA.
    ASSERT_EQ(RegSetValueA(product, "RmPort", REG_SZ, "1234567890123", 13), ERROR_SUCCESS);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueA(product, "RmPort", text, &size), ERROR_MORE_DATA);
    // This call takes only REG_SZ, and any other type is refused.
    EXPECT_EQ(RegSetValueA(product, "RmPort", REG_DWORD, "1", 1), ERROR_INVALID_PARAMETER);
    RegCloseKey(port);
    RegCloseKey(product);
}

TEST_F(RegistryTest, DeleteRemovesTheKeyAndEverythingBelowIt) {
    HKEY a = Create("Top\\Mid\\Leaf");
    SetDword(a, "n", 1);
    HKEY sibling = Create("Top\\Midway");
    SetDword(sibling, "n", 2);
    // Deletion matches without case and takes Mid and Leaf. "Midway" shares the prefix but
    // survives, so matching is by whole path component.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "TOP\\mid"), ERROR_SUCCESS);
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Top\\Mid\\Leaf", 0, 0, &probe),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Top\\Mid", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
    DWORD v = 0, size = 4;
    ASSERT_EQ(RegQueryValueExA(sibling, "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(RegDeleteValueA(sibling, "n"), ERROR_SUCCESS);
    // A second delete of the same value, like a second delete of the key below, finds nothing.
    EXPECT_EQ(RegDeleteValueA(sibling, "n"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Top\\Mid"), ERROR_FILE_NOT_FOUND);

    // A handle whose key was deleted still writes: the key comes back.
    SetDword(a, "again", 3);
    // The write through the stale handle recreated every component of Top\Mid\Leaf.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "top\\mid\\leaf", 0, 0, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);

    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    // A handle closed once is invalid for a second close and for writes.
    EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(a, "x", 0, REG_DWORD, nullptr, 0), ERROR_INVALID_HANDLE);
    RegCloseKey(sibling);
}

TEST_F(RegistryTest, CallsInOneTransactionTakeEffectTogetherOrNotAtAll) {
    HKEY key = Create("Group");
    // "kept" = 1 is the committed state each transaction below tries to change.
    SetDword(key, "kept", 1);
    // The trigger is added after the setup writes, so only later inserts of "Refused" fail.
    RefuseValuesNamed(m_config.StoreFolder(), "Refused");
    auto write = [&](const char* name, DWORD value) {
        // Only the low byte is set, enough for the values under 256 used here.
        BYTE bytes[4] = {BYTE(value), 0, 0, 0};
        return RegSetValueExA(key, name, 0, REG_DWORD, bytes, 4);
    };

    // The body fails after writing, or the store refuses a late call the body ignores: the
    // earlier writes, a new key and a deletion are all undone.
    EXPECT_EQ(store::RunTransaction([&] {
                  write("kept", 2);
                  write("new", 3);
                  HKEY other = Create("Group\\Other");
                  RegCloseKey(other);
                  RegDeleteValueA(key, "kept");
                  // The error the body returns is what RunTransaction returns, and everything
                  // before it is rolled back.
                  return ERROR_ACCESS_DENIED;
              }),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(store::RunTransaction([&] {
                  write("kept", 2);
                  write("new", 3);
                  // The trigger makes the insert fail, reported as ERROR_CANTWRITE. Although the
                  // body returns success, RunTransaction reports the failure and rolls back.
                  EXPECT_EQ(write("Refused", 4), ERROR_CANTWRITE);
                  return ERROR_SUCCESS;
              }),
              ERROR_CANTWRITE);
    // After both rollbacks "kept" is still 1, "new" is absent and Group\Other does not exist.
    EXPECT_EQ(GetDword(key, "kept"), 1u);
    EXPECT_EQ(GetDword(key, "new"), std::nullopt);
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Group\\Other", 0, 0, &probe),
              ERROR_FILE_NOT_FOUND);

    // A call that fails on its own (nothing to delete) spoils nothing; until the commit another
    // thread still reads the old values.
    EXPECT_EQ(store::RunTransaction([&] {
                  write("kept", 5);
                  // A call that only finds nothing to delete does not spoil the transaction.
                  EXPECT_EQ(RegDeleteValueA(key, "missing"), ERROR_FILE_NOT_FOUND);
                  write("new", 6);
                  std::optional<DWORD> seen;
                  // Joining at once keeps the read inside the transaction. The other thread sees
                  // the committed 1, not the pending 5.
                  std::thread([&] { seen = GetDword(key, "kept"); }).join();
                  EXPECT_EQ(seen, 1u);
                  return ERROR_SUCCESS;
              }),
              ERROR_SUCCESS);
    // After the commit both writes are visible.
    EXPECT_EQ(GetDword(key, "kept"), 5u);
    EXPECT_EQ(GetDword(key, "new"), 6u);
    RegCloseKey(key);
}

// Files that are not a readable store are kept under a new name and a fresh store takes
// their place; reads give nothing (so callers take defaults) and writes work again.
struct BadFile {
    const char* name;
    // Builds the bad file's bytes, given a scratch folder for any work files.
    std::string (*make)(const std::string& scratch);
};

// 5000 bytes from a fixed arithmetic pattern, the same each run and not a database file.
std::string Garbage(const std::string&) {
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) % 251);
    return bytes;
}

// A valid SQLite file holding a table of its own and none of the store's tables.
std::string ForeignSchema(const std::string& scratch) {
    std::string path = scratch + "/foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return ReadFile(path);
}

std::string TruncatedStore(const std::string& scratch) {
    // A real store with enough values for several pages, cut in half.
    std::string previous = std::getenv("XDG_CONFIG_HOME");
    // Pointing XDG_CONFIG_HOME at scratch makes the registry calls build a real store there. The
    // variable is restored before the file is read.
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    HKEY key = Create("Big");
    std::string text(3000, 'x');
    // 40 values of 3001 bytes each give about 120,000 bytes of data, so cutting the file in half
    // loses part of it.
    for (int i = 0; i < 40; ++i)
        RegSetValueExA(key, ("v" + std::to_string(i)).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(key);
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    std::string bytes = ReadFile(scratch + "/vondra/registry.db");
    return bytes.substr(0, bytes.size() / 2);
}

TEST_F(RegistryTest, UnreadableFileIsMovedAsideAndAFreshStoreCreated) {
    const BadFile cases[] = {{"garbage", Garbage},
                             {"foreign schema", ForeignSchema},
                             {"truncated store", TruncatedStore}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TempConfig for each case keeps each bad file and its set-aside copy apart from
        // the other cases.
        testsupport::TempConfig config;
        const std::string folder = config.StoreFolder();
        fs::create_directories(folder);
        const std::string scratch = config.Root() + "/scratch";
        fs::create_directories(scratch);
        const std::string bytes = c.make(scratch);
        // The bad file is in place before any registry call in this case opens the store.
        std::ofstream(folder + "/registry.db", std::ios::binary) << bytes;

        std::vector<store::Notice> notices;
        store::SetNoticeHandler([&](const store::Notice& n) { notices.push_back(n); });
        HKEY key = nullptr;
        // The first call opens the store, sets the bad file aside and succeeds on a fresh, empty
        // store.
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Big", &key), ERROR_SUCCESS);
        DWORD size = 0;
        // Nothing from the bad file is read back, not even from the truncated store, so callers
        // fall back to their defaults.
        EXPECT_EQ(RegQueryValueExA(key, "v1", nullptr, nullptr, nullptr, &size),
                  ERROR_FILE_NOT_FOUND);
        SetDword(key, "after", 5);
        DWORD v = 0;
        size = 4;
        EXPECT_EQ(
            RegQueryValueExA(key, "after", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(v, 5u);
        RegCloseKey(key);

        // The handler is cleared before `notices`, which the lambda captures by reference, goes
        // out of scope.
        store::SetNoticeHandler(nullptr);
        auto aside = CorruptFiles(folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), bytes); // kept byte for byte
        // Told once, with where the file went.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, store::Notice::SetAside);
        // The notice names the original path, and its movedTo matches the one set-aside file
        // found.
        EXPECT_EQ(notices[0].file, folder + "/registry.db");
        EXPECT_EQ(notices[0].movedTo, aside[0]);
    }
}

} // namespace
