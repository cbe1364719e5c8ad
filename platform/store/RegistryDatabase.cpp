#include "platform/store/RegistryDatabase.h"

#include "platform/store/FileLock.h"
#include "platform/store/Registry.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace store {
namespace {

// Marks a database as ours ("VNDR"); any other SQLite file is foreign and is moved aside.
constexpr std::int32_t kApplicationId = 0x564E4452;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetries = 100;

constexpr const char* kSchema =
    "CREATE TABLE keys(path TEXT NOT NULL PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE vals(path TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(path, name));";

bool IsBusy(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool IsCorrupt(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// Files deep-checked by this process; the check reads every page once, so it runs at the
// first open only. Later damage still shows up as SQLITE_CORRUPT from the statements.
std::mutex g_checkedMutex;
std::set<std::string> g_checked;

// The transaction of the RunGroup running on this thread, null outside one.
thread_local RegistryDatabase* t_group = nullptr;

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int QueryInt(sqlite3* db, const char* sql, std::int64_t* value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *value = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string TimeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

} // namespace

std::string RegistryDatabase::DatabasePath() {
    return ConfigFolder() + "/registry.db";
}

int RegistryDatabase::Open(const std::string& path, sqlite3** db) {
    *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_busy_timeout(*db, kBusyTimeoutMs);
    // FULL: a committed write has reached the disk before the call returns.
    rc = Exec(*db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) {
        bool deep = false;
        {
            std::lock_guard lock(g_checkedMutex);
            deep = g_checked.insert(path).second;
        }
        rc = Check(*db, deep);
        if (rc != SQLITE_OK && deep) {
            std::lock_guard lock(g_checkedMutex);
            g_checked.erase(path);
        }
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(*db);
        *db = nullptr;
    }
    return rc;
}

// SQLITE_OK for a store of ours (created here when the file is new and empty);
// SQLITE_NOTADB for a foreign or unreadable file; busy codes pass through.
int RegistryDatabase::Check(sqlite3* db, bool deep) {
    std::int64_t appId = 0;
    int rc = QueryInt(db, "PRAGMA application_id", &appId);
    if (rc != SQLITE_OK)
        return rc;
    if (appId == 0) {
        std::int64_t tables = 0;
        rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", &tables);
        if (rc != SQLITE_OK)
            return rc;
        if (tables != 0)
            return SQLITE_NOTADB;
        return Initialise(db);
    }
    if (appId != kApplicationId)
        return SQLITE_NOTADB;
    if (deep) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_step(stmt);
        bool ok = rc == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
        sqlite3_finalize(stmt);
        if (IsBusy(rc))
            return rc;
        if (!ok)
            return SQLITE_CORRUPT;
        std::int64_t tables = 0;
        rc = QueryInt(db,
                      "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                      "name IN ('keys','vals')",
                      &tables);
        if (rc != SQLITE_OK)
            return rc;
        if (tables != 2)
            return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

int RegistryDatabase::Initialise(sqlite3* db) {
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    // Another process may have created the store between our look and our lock.
    std::int64_t appId = 0;
    rc = QueryInt(db, "PRAGMA application_id", &appId);
    if (rc == SQLITE_OK && appId == 0) {
        rc = Exec(db, kSchema);
        if (rc == SQLITE_OK) {
            std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                  ";PRAGMA user_version=" + std::to_string(kSchemaVersion);
            rc = Exec(db, pragmas.c_str());
        }
    } else if (rc == SQLITE_OK && appId != kApplicationId) {
        rc = SQLITE_NOTADB;
    }
    if (rc == SQLITE_OK)
        rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK)
        Exec(db, "ROLLBACK");
    return rc;
}

// Moves the unreadable file (and its journal) aside under the folder's lock, unless another
// process has already done so. True when a usable store may now be opened.
bool RegistryDatabase::Recover(const std::string& path) {
    FileLock lock(ConfigFolder() + "/registry.lock");
    {
        std::lock_guard guard(g_checkedMutex);
        g_checked.erase(path);
    }
    sqlite3* db = nullptr;
    int rc = Open(path, &db);
    sqlite3_close(db);
    if (rc == SQLITE_OK)
        return true; // someone else replaced it meanwhile
    if (!IsCorrupt(rc))
        return false;
    std::string target = path + ".corrupt-" + TimeSuffix();
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = path + ".corrupt-" + TimeSuffix() + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0)
        return false;
    const std::string journal = path + "-journal";
    if (std::filesystem::exists(journal, ec))
        std::rename(journal.c_str(), (target + "-journal").c_str());
    return true;
}

int RegistryDatabase::RunOnce(bool write, const std::function<LONG(RegistryDatabase&)>& body,
                              LONG* result) {
    const std::string path = DatabasePath();
    sqlite3* handle = nullptr;
    int rc = Open(path, &handle);
    if (rc != SQLITE_OK)
        return rc;
    RegistryDatabase db(handle);
    rc = Exec(handle, write ? "BEGIN IMMEDIATE" : "BEGIN");
    if (rc == SQLITE_OK) {
        *result = body(db);
        rc = db.Error();
        if (rc == SQLITE_OK && *result == ERROR_SUCCESS)
            rc = Exec(handle, "COMMIT");
        if (rc != SQLITE_OK || *result != ERROR_SUCCESS)
            Exec(handle, "ROLLBACK");
    }
    sqlite3_close(handle);
    return rc;
}

LONG RegistryDatabase::Run(bool write, const std::function<LONG(RegistryDatabase&)>& body) {
    if (t_group != nullptr)
        return t_group->RunJoined(write, body);
    bool recovered = false;
    for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
        LONG result = ERROR_SUCCESS;
        int rc = RunOnce(write, body, &result);
        if (rc == SQLITE_OK)
            return result;
        if (IsBusy(rc)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt % 20));
            continue;
        }
        if (IsCorrupt(rc) && !recovered) {
            recovered = true;
            if (Recover(DatabasePath()))
                continue;
        }
        break;
    }
    return write ? ERROR_CANTWRITE : ERROR_BADDB;
}

LONG RegistryDatabase::RunJoined(bool write, const std::function<LONG(RegistryDatabase&)>& body) {
    const LONG storeFailure = write ? ERROR_CANTWRITE : ERROR_BADDB;
    if (m_error == SQLITE_OK)
        Record(Exec(m_db, "SAVEPOINT joined"));
    if (m_error != SQLITE_OK)
        return storeFailure;
    const LONG result = body(*this);
    // A store failure stays recorded: the group's transaction is rolled back as a whole.
    if (m_error != SQLITE_OK)
        return storeFailure;
    if (result != ERROR_SUCCESS)
        Record(Exec(m_db, "ROLLBACK TO joined"));
    Record(Exec(m_db, "RELEASE joined"));
    return m_error == SQLITE_OK ? result : storeFailure;
}

LONG RegistryDatabase::RunGroup(const std::function<LONG()>& body) {
    if (t_group != nullptr)
        return body();
    return Run(true, [&body](RegistryDatabase& db) {
        t_group = &db;
        const LONG result = body();
        t_group = nullptr;
        return result;
    });
}

void RegistryDatabase::Record(int rc) {
    if (m_error == SQLITE_OK && rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_error = rc;
}

RegistryDatabase::Statement::Statement(RegistryDatabase& db, const char* sql) : m_db(db) {
    m_db.Record(sqlite3_prepare_v2(db.m_db, sql, -1, &m_stmt, nullptr));
}

RegistryDatabase::Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

RegistryDatabase::Statement& RegistryDatabase::Statement::Bind(int index, std::string_view text) {
    if (m_stmt)
        m_db.Record(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT));
    return *this;
}

RegistryDatabase::Statement& RegistryDatabase::Statement::Bind(int index, std::int64_t value) {
    if (m_stmt)
        m_db.Record(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

RegistryDatabase::Statement& RegistryDatabase::Statement::BindBlob(int index, const void* data,
                                                                   std::size_t size) {
    // A zero-length blob must still be a blob, not NULL: the column is NOT NULL.
    static const BYTE empty = 0;
    if (m_stmt)
        m_db.Record(sqlite3_bind_blob(m_stmt, index, size ? data : &empty, static_cast<int>(size),
                                      SQLITE_TRANSIENT));
    return *this;
}

bool RegistryDatabase::Statement::Step() {
    if (!m_stmt || m_db.Error() != SQLITE_OK)
        return false;
    int rc = sqlite3_step(m_stmt);
    m_db.Record(rc);
    return rc == SQLITE_ROW;
}

std::string RegistryDatabase::Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string(text, sqlite3_column_bytes(m_stmt, column)) : std::string();
}

std::int64_t RegistryDatabase::Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::vector<BYTE> RegistryDatabase::Statement::Blob(int column) const {
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
    int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

} // namespace store
