// The registry calls over the SQLite store. Keys are rows of `keys` holding the full path in
// the spelling of its first creation; values are rows of `vals` under that path. Both compare
// with SQLite's NOCASE collation (ASCII case folding).

#include "platform/store/Registry.h"

#include "platform/store/RegistryDatabase.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A handle's target: every HKEY except the root points to one of these, created by NewHandle and
// deleted by RegCloseKey, and `path` is the stored spelling found or created when the handle was
// made.
struct RegKey {
    std::string path; // "" for the root; otherwise "A\B\C" as first spelled
};

namespace {

using store::RegistryDatabase;
using Statement = RegistryDatabase::Statement;

// The root handle is a static object, never entered in g_handles; PathOf and RegCloseKey check for
// it first, so it needs no opening and closing it does nothing.
RegKey g_root{""};

// Handles given out and not yet closed, so a stale or foreign pointer is refused instead of
// being dereferenced.
std::mutex g_handlesMutex;
// Holds exactly the RegKey objects from NewHandle that RegCloseKey has not yet erased; membership
// is checked under g_handlesMutex before any handle is read.
std::unordered_set<RegKey*> g_handles;

// The path is copied while the lock is held, so a RegCloseKey on another thread cannot delete the
// object between the membership check and the read; callers turn nullopt into
// ERROR_INVALID_HANDLE.
std::optional<std::string> PathOf(HKEY key) {
    if (key == &g_root)
        return std::string();
    std::lock_guard lock(g_handlesMutex);
    if (!g_handles.count(key))
        return std::nullopt;
    return key->path;
}

HKEY NewHandle(const std::string& path) {
    auto* key = new RegKey{path};
    std::lock_guard lock(g_handlesMutex);
    g_handles.insert(key);
    return key;
}

// Empty components are dropped, so "A\\\\B\\" gives {"A", "B"}, and a null or empty sub-key gives
// no parts, which addresses the base key itself.
std::vector<std::string> SplitPath(const char* subKey) {
    std::vector<std::string> parts;
    if (!subKey)
        return parts;
    std::string part;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return parts;
}

std::string Join(const std::string& base, const std::string& part) {
    return base.empty() ? part : base + "\\" + part;
}

// The stored spelling of `path`, or nullopt when no such key exists. The root always exists.
std::optional<std::string> FindKey(RegistryDatabase& db, const std::string& path) {
    if (path.empty())
        return std::string();
    // The row's text is returned rather than `path`, so a lookup of "software\x" hands back the
    // first spelling, such as "Software\X".
    Statement st(db, "SELECT path FROM keys WHERE path = ?1");
    st.Bind(1, path);
    if (st.Step())
        return st.Text(0);
    return std::nullopt;
}

// The whole joined path is looked up in one query: base "A" with parts {"b", "C"} looks for
// "A\b\C".
std::optional<std::string> FindKey(RegistryDatabase& db, const std::string& base,
                                   const std::vector<std::string>& parts) {
    std::string path = base;
    for (const auto& part : parts)
        path = Join(path, part);
    return FindKey(db, path);
}

// Creates every missing key of base\parts; returns the stored spelling of the last one.
std::string CreateKeys(RegistryDatabase& db, const std::string& base,
                       const std::vector<std::string>& parts, bool* created) {
    // Each found level replaces `path` with its stored spelling, so new children follow their
    // existing parent's case: with "Soft" stored, creating "SOFT\New" inserts "Soft\New". *created
    // turns true if any level was inserted.
    std::string path = base;
    *created = false;
    for (const auto& part : parts) {
        std::string wanted = Join(path, part);
        if (auto found = FindKey(db, wanted)) {
            path = *found;
            continue;
        }
        Statement st(db, "INSERT INTO keys(path) VALUES(?1)");
        st.Bind(1, wanted);
        st.Step();
        path = wanted;
        *created = true;
    }
    return path;
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A null name reads the default value, stored under the name "".
std::optional<Value> FindValue(RegistryDatabase& db, const std::string& path, const char* name) {
    Statement st(db, "SELECT name, type, data FROM vals WHERE path = ?1 AND name = ?2");
    st.Bind(1, path).Bind(2, std::string_view(name ? name : ""));
    if (!st.Step())
        return std::nullopt;
    return Value{st.Text(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
}

void StoreValue(RegistryDatabase& db, const std::string& path, const char* name, DWORD type,
                const BYTE* data, DWORD size) {
    // One upsert replaces the type and data of an existing row; the conflict branch leaves `name`
    // untouched, so the value keeps its first spelling.
    Statement st(db, "INSERT INTO vals(path, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(path, name) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
    st.Bind(1, path).Bind(2, std::string_view(name ? name : "")).Bind(3, std::int64_t(type));
    st.BindBlob(4, data, size);
    st.Step();
}

// Child key names (last component, stored spelling) of `path`, in case-insensitive order.
std::vector<std::string> ChildKeys(RegistryDatabase& db, const std::string& path) {
    // For a non-root path the prefix test matches the key's descendants at every depth, e.g. "A"
    // matches "a\B" and "A\B\C". The matched prefix has the same length as `path`, because NOCASE
    // folds only ASCII letters.
    Statement st(db, path.empty() ? "SELECT path FROM keys ORDER BY path COLLATE NOCASE"
                                  : "SELECT path FROM keys WHERE substr(path, 1, length(?1) + 1) = "
                                    "?1 || '\\' COLLATE NOCASE ORDER BY path COLLATE NOCASE");
    if (!path.empty())
        st.Bind(1, path);
    std::vector<std::string> names;
    // Strips the parent and its backslash, 2 bytes for "A"; a remainder that still holds a
    // backslash is a grandchild and is skipped.
    const std::size_t skip = path.empty() ? 0 : path.size() + 1;
    while (st.Step()) {
        std::string child = st.Text(0).substr(skip);
        if (child.find('\\') == std::string::npos)
            names.push_back(child);
    }
    return names;
}

// ERROR_INVALID_PARAMETER when `parts` make a key path Win32 refuses.
LONG CheckKeyPath(const std::vector<std::string>& parts) {
    // The depth is counted over the whole path from the root: a base 510 levels deep plus "x\y\z"
    // makes 513 and is refused.
    if (parts.size() > store::kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    for (const auto& part : parts)
        if (!store::NameProblem(part, false).empty())
            return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

LONG CreateKey(HKEY key, const char* subKey, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto base = PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    // The base key itself may have been deleted meanwhile: it is recreated too.
    auto all = SplitPath(base->c_str());
    const auto parts = SplitPath(subKey);
    all.insert(all.end(), parts.begin(), parts.end());
    if (LONG rc = CheckKeyPath(all); rc != ERROR_SUCCESS)
        return rc;
    // A key that exists is only read, so opening one never waits for another process's write.
    std::optional<std::string> found;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        found = FindKey(db, "", all);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    std::string path;
    bool created = false;
    if (found) {
        path = *found;
    } else {
        // Another process may create the key between the read and this write; CreateKeys then
        // finds each level, and *created stays false, so the disposition reports an existing key.
        rc = RegistryDatabase::Run(true, [&](RegistryDatabase& db) {
            path = CreateKeys(db, "", all, &created);
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    *result = NewHandle(path);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Compares two key paths as the tree orders them: component by component, without regard to
// ASCII case, a key before the keys below it.
bool TreeLess(const std::string& a, const std::string& b) {
    // A backslash ranks 0 and every other byte its folded value plus one, so "A\B" sorts before "A
    // B" (0 against 33) and a key's descendants follow it directly, before its later siblings.
    const auto rank = [](unsigned char c) {
        return c == '\\' ? 0 : (c >= 'A' && c <= 'Z' ? c + 32 : c) + 1;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = rank(static_cast<unsigned char>(a[i]));
        const int y = rank(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    // When one path is a prefix of the other, the shorter one, the parent, comes first.
    return a.size() < b.size();
}

// Folds only A to Z, as NOCASE does, so ReadTree can match paths of keys and values whatever their
// case.
std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_root;

// The reserved, class, options, access and security arguments are ignored.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                     DWORD* disposition) {
    return CreateKey(key, subKey, result, disposition);
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
    return CreateKey(key, subKey, result, nullptr);
}

// No name or depth check is made: a key that cannot be created is never found. An empty sub-key
// opens a new handle to the base key, and a base key that has been deleted gives
// ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, DWORD, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto base = PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::optional<std::string> found;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        found = FindKey(db, *base, SplitPath(subKey));
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(*found);
    return ERROR_SUCCESS;
}

// A second close of the same handle finds nothing to erase and gives ERROR_INVALID_HANDLE. The
// object is deleted after the lock is released, once PathOf can no longer reach it.
LONG RegCloseKey(HKEY key) {
    if (key == &g_root)
        return ERROR_SUCCESS;
    {
        std::lock_guard lock(g_handlesMutex);
        if (!g_handles.erase(key))
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

// *type is written even when the buffer is too small: for 4 stored bytes and *cbData of 2, *cbData
// becomes 4, ERROR_MORE_DATA is returned and no data is copied. A null `data` with non-null cbData
// reports only the size.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* cbData) {
    auto path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    std::optional<Value> value;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        value = FindValue(db, *path, name);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    const auto size = static_cast<DWORD>(value->data.size());
    if (type)
        *type = value->type;
    if (data && size > *cbData) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data && size)
        std::memcpy(data, value->data.data(), size);
    if (cbData)
        *cbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
    auto path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // A null `data` is accepted only with cbData 0, which stores an empty value.
    if ((!data && cbData) || !store::NameProblem(name ? name : "", true).empty())
        return ERROR_INVALID_PARAMETER;
    return RegistryDatabase::Run(true, [&](RegistryDatabase& db) {
        bool created = false;
        // The key path is created again inside the same write, so a key deleted after its handle
        // was opened comes back and the value has a key to belong to. The value goes under
        // whichever spelling the store holds.
        std::string stored = CreateKeys(db, "", SplitPath(path->c_str()), &created);
        StoreValue(db, stored, name, type, data, cbData);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueA(HKEY key, const char* subKey, char* data, LONG* cbData) {
    auto base = PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    // cbData is a signed LONG here, so a negative buffer size is refused.
    if (data && (!cbData || *cbData < 0))
        return ERROR_INVALID_PARAMETER;
    std::optional<Value> value;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        if (auto path = FindKey(db, *base, SplitPath(subKey)))
            value = FindValue(db, *path, "");
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Hand back a terminated string whatever was stored.
    std::vector<BYTE> text = value->data;
    // Stored "ab" comes back as 3 bytes with a zero added, stored "ab\0" as the same 3 bytes, and
    // an empty value as a single zero.
    if (text.empty() || text.back() != 0)
        text.push_back(0);
    const auto size = static_cast<LONG>(text.size());
    if (data && size > *cbData) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, text.data(), text.size());
    if (cbData)
        *cbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueA(HKEY key, const char* subKey, DWORD type, const char* data, DWORD cbData) {
    // The type and data are checked before the handle, so a bad type gives ERROR_INVALID_PARAMETER
    // even with an invalid handle.
    if (type != REG_SZ || (!data && cbData))
        return ERROR_INVALID_PARAMETER;
    auto base = PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::vector<BYTE> text(data, data + cbData);
    // The zero is always appended, so data whose cbData already counts a terminator is stored
    // ending in two zeros.
    text.push_back(0);
    auto all = SplitPath(base->c_str());
    const auto parts = SplitPath(subKey);
    all.insert(all.end(), parts.begin(), parts.end());
    if (LONG rc = CheckKeyPath(all); rc != ERROR_SUCCESS)
        return rc;
    return RegistryDatabase::Run(true, [&](RegistryDatabase& db) {
        bool created = false;
        std::string path = CreateKeys(db, "", all, &created);
        StoreValue(db, path, "", REG_SZ, text.data(), static_cast<DWORD>(text.size()));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    auto base = PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const auto parts = SplitPath(subKey);
    if (parts.empty())
        return ERROR_INVALID_PARAMETER; // a key is deleted through its parent
    // The lookup and both deletes run in one write, so a key that appears or disappears in between
    // cannot split the result.
    return RegistryDatabase::Run(true, [&](RegistryDatabase& db) -> LONG {
        auto path = FindKey(db, *base, parts);
        if (!path)
            return ERROR_FILE_NOT_FOUND;
        const char* below = "substr(path, 1, length(?1) + 1) = ?1 || '\\' COLLATE NOCASE";
        // Key rows and value rows are both removed for the key and for every path below it;
        // handles still open on those keys keep working, and a later RegSetValueExA through one
        // recreates its key.
        for (const char* table : {"keys", "vals"}) {
            std::string sql = std::string("DELETE FROM ") + table + " WHERE path = ?1 OR " + below;
            Statement st(db, sql.c_str());
            st.Bind(1, *path);
            st.Step();
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* name) {
    auto path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // The existence check sits inside the same write as the delete, so ERROR_FILE_NOT_FOUND
    // reflects the state that the delete saw.
    return RegistryDatabase::Run(true, [&](RegistryDatabase& db) -> LONG {
        if (!FindValue(db, *path, name))
            return ERROR_FILE_NOT_FOUND;
        Statement st(db, "DELETE FROM vals WHERE path = ?1 AND name = ?2");
        st.Bind(1, *path).Bind(2, std::string_view(name ? name : ""));
        st.Step();
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD*, char*, DWORD*,
                   void*) {
    auto path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (!name || !cchName)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> children;
    // Every call reads the whole child list again and indexes it, so keys added or deleted between
    // calls shift later indices.
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        children = ChildKeys(db, *path);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (index >= children.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& child = children[index];
    // The buffer must hold the name and its terminator; on ERROR_MORE_DATA *cchName is left as
    // given. On success it holds the length without the terminator.
    if (child.size() + 1 > *cchName)
        return ERROR_MORE_DATA;
    std::memcpy(name, child.c_str(), child.size() + 1);
    *cchName = static_cast<DWORD>(child.size());
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD*, DWORD* type,
                   BYTE* data, DWORD* cbData) {
    auto path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (!name || !cchName || (data && !cbData))
        return ERROR_INVALID_PARAMETER;
    std::optional<Value> value;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        // Each call fetches just one row by OFFSET in name order, so, as with keys, indices move
        // when values change between calls.
        Statement st(db, "SELECT name, type, data FROM vals WHERE path = ?1 "
                         "ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?2");
        st.Bind(1, *path).Bind(2, std::int64_t(index));
        if (st.Step())
            value = Value{st.Text(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!value)
        return ERROR_NO_MORE_ITEMS;
    const auto size = static_cast<DWORD>(value->data.size());
    // Both sizes are checked before anything is copied; only *cbData is updated on
    // ERROR_MORE_DATA, and *cchName keeps its entry value.
    if (value->name.size() + 1 > *cchName || (data && size > *cbData)) {
        if (cbData)
            *cbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, value->name.c_str(), value->name.size() + 1);
    *cchName = static_cast<DWORD>(value->name.size());
    if (type)
        *type = value->type;
    if (data && size)
        std::memcpy(data, value->data.data(), size);
    if (cbData)
        *cbData = size;
    return ERROR_SUCCESS;
}

LONG store::RunTransaction(const std::function<LONG()>& body) {
    return RegistryDatabase::RunGroup(body);
}

std::size_t store::NameLength(std::string_view name) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size(); ++count) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The length of the sequence comes from its lead byte: bytes below 0xC2 (ASCII,
        // continuation bytes, 0xC0 and 0xC1) and bytes from 0xF5 up count as one byte each.
        const std::size_t length = lead < 0xC2   ? 1
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 1;
        std::size_t k = 1;
        while (k < length && i + k < name.size() &&
               (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80)
            ++k;
        // "é" (C3 A9) counts as one character; C3 followed by 'a' fails the continuation test, so
        // C3 counts alone and 'a' counts next, two in all.
        i += k == length ? length : 1; // a sequence cut short counts its lead byte alone
    }
    return count;
}

std::string store::NameProblem(std::string_view name, bool value) {
    // The checks run in order and the first problem found is the one reported.
    if (name.find('\0') != std::string_view::npos)
        return "holds a NUL byte";
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return "holds a line break";
    if (value && NameLength(name) > kMaxValueNameLength)
        return "is longer than " + std::to_string(kMaxValueNameLength) + " characters";
    if (!value && NameLength(name) > kMaxKeyNameLength)
        return "is longer than " + std::to_string(kMaxKeyNameLength) + " characters";
    return {};
}

LONG store::ReadTree(std::vector<StoredKey>* keys) {
    keys->clear();
    std::vector<std::string> paths;
    std::unordered_map<std::string, std::vector<StoredValue>> values;
    LONG rc = RegistryDatabase::Run(false, [&](RegistryDatabase& db) {
        // The containers are cleared inside the body, so the result holds only the rows of the run
        // that returned.
        paths.clear();
        values.clear();
        Statement k(db, "SELECT path FROM keys");
        while (k.Step())
            paths.push_back(k.Text(0));
        // Values are grouped by folded path, so within each group only the name order carries over
        // into the result.
        Statement v(db, "SELECT path, name, type, data FROM vals WHERE path <> '' "
                        "ORDER BY path, name COLLATE NOCASE");
        while (v.Step())
            values[Folded(v.Text(0))].push_back(
                StoredValue{v.Text(1), static_cast<DWORD>(v.Int(2)), v.Blob(3)});
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    // Sorting with TreeLess gives the depth-first order: parents before children, and siblings in
    // case-insensitive order.
    std::sort(paths.begin(), paths.end(), TreeLess);
    keys->reserve(paths.size());
    for (auto& path : paths) {
        // The folded key is computed before `path` is moved into the result; in the opposite order
        // the lookup would use an emptied string.
        auto found = values.find(Folded(path));
        keys->push_back(StoredKey{std::move(path), {}});
        if (found != values.end())
            keys->back().values = std::move(found->second);
    }
    return ERROR_SUCCESS;
}
