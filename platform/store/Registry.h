#pragma once

// The machine-wide settings registry and the win.ini profile, as the two programs call them.
//
// Backed by one SQLite database, "registry.db", in the configuration folder
// ($XDG_CONFIG_HOME/vondra, else ~/.config/vondra), shared by VondraTV, Sigwake and
// vondra-reg, and by the INI file "win.ini" in the same folder. The folder is looked up at
// every open, so a test isolates a run by setting XDG_CONFIG_HOME.
//
// Contract:
//  - Key paths (backslash separated, below HKEY_LOCAL_MACHINE) and value names match without
//    regard to ASCII case; the spelling of the first creation is kept for export.
//  - A value keeps its type and its raw bytes. REG_DWORD is 4 bytes little-endian; a REG_SZ
//    written by the programs includes its terminating zero.
//  - Every write is atomic and durable; two processes may write at once; a process killed
//    at any moment leaves either the old or the new value.
//  - A file that is not a readable store is moved aside (renamed with a ".corrupt-<time>"
//    suffix) and a fresh store is created; reads then give their callers' defaults.
//  - Calls are safe from any thread; each call is one short transaction, or one part of a
//    group run by store::RunTransaction.
//  - Readers never wait for a writer (the database runs in write-ahead-log mode). A store that
//    another process keeps locked is waited for a few seconds at most (kWaitSeconds), then the
//    call fails; after that, calls wait only briefly until the store answers again. What the
//    store cannot do (locked, cannot be written, set aside) is reported once per run and file
//    to the program's notice handler (store::SetNoticeHandler).
//  - Names as Win32 limits them: a key name component of at most 255 characters, a value name
//    of at most 16,383, a key at most 512 levels below the root; a name holding a line break
//    (which the REGEDIT4 text cannot carry) is refused as well. Longer or deeper: the call
//    gives ERROR_INVALID_PARAMETER and changes nothing.

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct RegKey;
using HKEY = RegKey*;

// The only root the programs use.
extern const HKEY HKEY_LOCAL_MACHINE;

// Status codes (Win32's numbers).
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTWRITE = 1013;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens `subKey` below `key`, creating it and every missing parent. `cls` and `security` are
// accepted and ignored. *result receives a handle to close with RegCloseKey.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* cls, DWORD options,
                     DWORD samDesired, void* security, HKEY* result, DWORD* disposition);

// Reads value `name` ("" or nullptr: the key's default value). *cbData holds the buffer size
// on entry and the data size on return. Data longer than the buffer: ERROR_MORE_DATA and
// nothing copied. `data` may be null to ask for the size. Missing value: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* cbData);

// Stores `cbData` bytes under `name` with `type`, replacing any earlier value of that name.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD cbData);

LONG RegCloseKey(HKEY key);

// The older family: they address the default value of a sub-key.
LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result);
// Reads the default value of `subKey` (created by nobody here) into `data`; *cbData is the
// buffer size on entry and the size with terminator on return. Missing: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueA(HKEY key, const char* subKey, char* data, LONG* cbData);
// Stores `data` (cbData bytes, not counting a terminator, which is added) as the REG_SZ default
// value of `subKey`, creating the sub-key when it is missing. `type` must be REG_SZ.
LONG RegSetValueA(HKEY key, const char* subKey, DWORD type, const char* data, DWORD cbData);

// Used by vondra-reg.
LONG RegDeleteKeyA(HKEY key, const char* subKey); // the key and everything below it
LONG RegDeleteValueA(HKEY key, const char* name);
// Opens an existing key without creating it: ERROR_FILE_NOT_FOUND when absent.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD samDesired, HKEY* result);
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* reserved, char* cls,
                   DWORD* cchClass, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* cbData);

// The win.ini profile. Section and key names match without regard to case. A write replaces
// the file atomically and keeps every other section and key.
DWORD GetProfileStringA(const char* appName, const char* keyName, const char* defaultText,
                        char* returned, DWORD size);
UINT GetProfileIntA(const char* appName, const char* keyName, int defaultValue);
BOOL WriteProfileStringA(const char* appName, const char* keyName, const char* text);

namespace store {
// Runs `body`, whose registry calls on this thread form one transaction: they take effect
// together when `body` returns ERROR_SUCCESS, and otherwise none of them does. Each call still
// answers as it does alone, and one that fails (a missing value to delete, say) undoes only
// itself; but a call the store itself refuses (ERROR_CANTWRITE, ERROR_BADDB) fails the whole
// group. Other threads and processes see the store as before the group until it commits, and
// their writes wait for it. `body` runs again when the store was busy, so it makes registry
// calls and keeps nothing of a run that did not end. Returns body's result, or
// ERROR_CANTWRITE when the store refused the group.
LONG RunTransaction(const std::function<LONG()>& body);

// The configuration folder, created on demand ($XDG_CONFIG_HOME/vondra or ~/.config/vondra).
std::string ConfigFolder();

// Win32's limits on names, in characters (UTF-8 sequences; a byte that starts none counts as
// one character).
constexpr std::size_t kMaxKeyNameLength = 255; // one component of a key path
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxKeyDepth = 512; // components of a path below HKEY_LOCAL_MACHINE
std::size_t NameLength(std::string_view name);
// Why the store refuses `name` as a key name component (or as a value name when `value`);
// empty when it takes it.
std::string NameProblem(std::string_view name, bool value);

// How long a call waits for a store that another process keeps locked.
constexpr int kWaitSeconds = 3;

// What the store tells its program about itself. Waiting comes while a call waits for a lock;
// the others come once per run and store file, after the call that met them.
struct Notice {
    enum Kind {
        Waiting,    // a call waits for another process's lock (up to kWaitSeconds)
        Held,       // a call gave up: the store stayed locked; it was not read or not written
        Unwritable, // the store cannot be written (or not even created): `reason` says why
        SetAside    // an unreadable file was renamed to `movedTo`; a fresh store was started
    };
    Kind kind = Waiting;
    std::string file;       // the store's database file
    int holderPid = 0;      // Waiting, Held: the process holding the lock, 0 when unknown
    std::string holderName; // its command name, when known
    std::string reason;     // Unwritable: the system's text for the cause
    std::string movedTo;    // SetAside: the file's new name
};
// One line in English for logs and the command line: the file, what happened, why.
std::string Describe(const Notice& notice);
// Installs the program's handler (an empty one: notices are dropped). It is called on the
// thread of the registry call, outside any transaction except for Waiting, which comes from
// inside the waiting call: a handler never makes registry calls itself.
void SetNoticeHandler(std::function<void(const Notice&)> handler);
// `interrupted` (null: none) is asked during every wait; once it says true, waiting ends
// within a fraction of a second, for that call and every later one, which fail as for a lock
// held too long. For a program's exit signal.
void SetWaitInterrupt(bool (*interrupted)());

// Every key below HKEY_LOCAL_MACHINE with its values, read in one transaction: keys depth
// first, children and values in case-insensitive order of their names, each key before what
// lies below it. Values of the root itself are not included.
struct StoredValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};
struct StoredKey {
    std::string path; // as first spelled
    std::vector<StoredValue> values;
};
LONG ReadTree(std::vector<StoredKey>* keys);
} // namespace store
