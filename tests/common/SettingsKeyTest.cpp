// The reading and writing rules of stored numbers and strings, over the real store.

#include "common/RemotePortSettings.h"
#include "common/SettingsKey.h"
#include "common/SettingsLayout.h"

#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace settings;

// Plants raw bytes of any type under any key path, bypassing the writers, so tests can store
// damaged or wrongly typed values.
void SetRaw(const char* path, const char* name, DWORD type, std::vector<BYTE> bytes) {
    SettingsKey key(path);
    ASSERT_EQ(
        RegSetValueExA(key.Handle(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS);
}

// Gives each test its own TempConfig, held for the test's whole run.
class SettingsKeyTest : public ::testing::Test {
protected:
    testsupport::TempConfig m_config;
};

TEST_F(SettingsKeyTest, NumbersReadByTheirLow16BitsOrTheDefault) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> bytes;
        DWORD expected;
    };
    // Bytes are little-endian: {0xF6,0xFF,0xFF,0xFF} is 0xFFFFFFF6, whose low 16 bits 0xFFF6 are
    // 65526; {0x34,0x12,0x01,0x00} is 0x00011234, cut to 0x1234; the string '1','2','3',0 is
    // 0x00333231, cut to 0x3231; two bytes {5,1} give 0x0105; five bytes are too many, so the
    // default comes back.
    const Case cases[] = {
        {"a plain number", REG_DWORD, {7, 0, 0, 0}, 7},
        {"-10 reads as 65526", REG_DWORD, {0xF6, 0xFF, 0xFF, 0xFF}, 65526},
        {"only the low 16 bits", REG_DWORD, {0x34, 0x12, 0x01, 0x00}, 0x1234},
        {"a string of 4 bytes is its bytes", REG_SZ, {'1', '2', '3', 0}, 0x3231},
        {"fewer than 4 bytes", REG_BINARY, {5, 1}, 0x0105},
        {"longer than 4 bytes gives the default", REG_SZ, {'1', '2', '3', '4', 0}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(kChannelKey, kTVChannel, c.type, c.bytes);
        // The literal "tvchannel" must find the value that SetRaw wrote under kTVChannel.
        EXPECT_EQ(SettingsKey(kChannelKey).ReadNumber("tvchannel", kDefaultTVChannel), c.expected);
    }
    // Nothing is stored under this name, so the default 11 passed in is returned.
    EXPECT_EQ(SettingsKey(kChannelKey).ReadNumber("CATVChannel", 11), 11u);

    SettingsKey key(kVideoKey);
    // The writer stores a 4-byte REG_DWORD, and ReadRaw returns all 32 bits where ReadNumber keeps
    // only the low 16.
    ASSERT_TRUE(key.WriteNumber(kBright, 0xFFFFFFFFu));
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(key.Handle(), kBright, nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(key.ReadRaw(kBright), 0xFFFFFFFFu);
}

TEST_F(SettingsKeyTest, StringsFitTheirBufferOrTakeTheDefault) {
    SettingsKey key(kChannelKey);
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), kDefaultTV); // missing

    // 70 characters plus the terminator make 71 bytes, which still fit; the 80-character text
    // below makes 81 bytes and reads as the default.
    const std::string full(70, '1');
    ASSERT_TRUE(key.WriteString(kTV, full.c_str()));
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), full);
    DWORD size = 0;
    RegQueryValueExA(key.Handle(), kTV, nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 71u); // the terminator is stored

    ASSERT_TRUE(key.WriteString(kTV, std::string(80, '1').c_str())); // 81 bytes > 71
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), kDefaultTV);

    // The shorter text replaces the longer one whole, with no leftover characters read back.
    ASSERT_TRUE(key.WriteString(kTV, "0011")); // shorter: used unchanged
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), "0011");

    // A damaged value without a terminator: terminated when there is room, else the default.
    SetRaw(kChannelKey, kTV, REG_SZ, {'0', '1', '1'});
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), "011");
    // Three unterminated bytes leave room for a terminator in the 71-byte buffer; 71 unterminated
    // bytes fill it and give the default.
    SetRaw(kChannelKey, kTV, REG_SZ, std::vector<BYTE>(71, '1'));
    EXPECT_EQ(key.ReadString(kTV, kTVBufferSize, kDefaultTV), kDefaultTV);
}

TEST_F(SettingsKeyTest, RemotePortIndexAndDevices) {
    struct Case {
        const char* stored;
        int expected;
    };
    EXPECT_EQ(ReadPortIndex(), 0); // no value: COM1
    // Text that is not a number, such as "abc", reads as index 0.
    for (const Case& c : {Case{"1", 1}, Case{"7", 7}, Case{"0", 0}, Case{"abc", 0}}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRemoteKey, &key), ERROR_SUCCESS);
        // RegSetValueA writes the default value of the kRmPort sub-key, and it is stored without a
        // terminator because strlen leaves the terminator out.
        RegSetValueA(key, kRmPort, REG_SZ, c.stored, static_cast<DWORD>(std::strlen(c.stored)));
        RegCloseKey(key);
        EXPECT_EQ(ReadPortIndex(), c.expected) << c.stored;
    }
    ASSERT_TRUE(WritePortIndex(1));
    EXPECT_EQ(ReadPortIndex(), 1);

    // With nothing stored under kPortsKey the default devices apply, and index 7 gets the second
    // port's default /dev/ttyS1; a "com2" entry then replaces the device for index 1.
    EXPECT_EQ(PortDevice(0), "/dev/ttyS0");
    EXPECT_EQ(PortDevice(7), "/dev/ttyS1");
    ASSERT_TRUE(SettingsKey(kPortsKey).WriteString("com2", "/dev/pts/9"));
    EXPECT_EQ(PortDevice(1), "/dev/pts/9");
}

} // namespace
