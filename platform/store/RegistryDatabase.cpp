#include "platform/store/RegistryDatabase.h"

#include "platform/store/FileLock.h"
#include "platform/store/Registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace store {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Marks a database as ours ("VNDR"); any other SQLite file is foreign and is moved aside.
constexpr std::int32_t kApplicationId = 0x564E4452;
constexpr int kSchemaVersion = 1;
// Once a call has given up on a locked store, later calls wait this long until one gets
// through, so a program with many settings to read or write is not held kWaitSeconds each.
constexpr auto kWaitWhileHeld = 50ms;
// A wait is announced (Notice::Waiting) once it has lasted this long.
constexpr auto kAnnounceAfter = 250ms;
// After the interrupt says true, waits end at most this much later.
constexpr auto kWaitAfterInterrupt = 200ms;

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

// Failures that say the store cannot be written (or not even created) where it lies.
bool IsUnwritable(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_IOERR ||
           rc == SQLITE_FULL || rc == SQLITE_PERM;
}

// Files deep-checked by this process; the check reads every page once, so it runs at the
// first open only. Later damage still shows up as SQLITE_CORRUPT from the statements.
std::mutex g_checkedMutex;
std::set<std::string> g_checked;

// The transaction of the RunGroup running on this thread, null outside one.
thread_local RegistryDatabase* t_group = nullptr;

// A call of this process gave up on a locked store and none has got through since: reads and
// writes apart, for a lock that keeps out writers lets readers read.
std::atomic<bool> g_readHeld{false};
std::atomic<bool> g_writeHeld{false};
std::atomic<bool (*)()> g_interrupted{nullptr};
std::atomic<Clock::rep> g_interruptSeen{0}; // when a wait first saw the interrupt, 0 never

std::mutex g_noticeMutex;
std::function<void(const Notice&)> g_noticeHandler;
std::set<std::pair<int, std::string>> g_noticed; // (kind, file) already reported

// What a notice is told once per run for: its file; for a store that cannot be written, the
// folder, whose files (the database, win.ini) fail together and are one trouble to the user.
std::string NoticeScope(const Notice& notice) {
    if (notice.kind == Notice::Unwritable)
        return std::filesystem::path(notice.file).parent_path().string();
    return notice.file;
}

void Tell(const Notice& notice) {
    std::function<void(const Notice&)> handler;
    {
        std::lock_guard lock(g_noticeMutex);
        if (notice.kind != Notice::Waiting &&
            !g_noticed.emplace(static_cast<int>(notice.kind), NoticeScope(notice)).second)
            return;
        handler = g_noticeHandler;
    }
    if (handler)
        handler(notice);
}

std::string SystemText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

// Inode numbers of `path` and its write-ahead log index, where SQLite takes its locks.
std::vector<std::pair<dev_t, ino_t>> LockFiles(const std::string& path) {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (const std::string& name : {path, path + "-shm"}) {
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0)
            files.emplace_back(st.st_dev, st.st_ino);
    }
    return files;
}

std::string CommandName(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process other than this one that holds a write lock on the store (from /proc/locks),
// else one that has the store open (from /proc/*/fd); 0 when the system does not tell.
int FindHolder(const std::string& path) {
    const int self = ::getpid();
    const auto files = LockFiles(path);
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  WRITE 20590 fe:00:10953863 120 120"
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        int pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> device) || access != "WRITE" ||
            pid <= 0 || pid == self)
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        for (const auto& [dev, ino] : files)
            if (ino == inode && ::major(dev) == major && ::minor(dev) == minor)
                return pid;
    }
    // Processes and their descriptors come and go while they are listed: the iterators are
    // advanced without exceptions and a vanished entry is skipped.
    std::error_code ec;
    for (std::filesystem::directory_iterator process("/proc", ec), end; !ec && process != end;
         process.increment(ec)) {
        const std::string name = process->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            name.size() > 9 || std::stoi(name) == self)
            continue;
        std::error_code fdError;
        for (std::filesystem::directory_iterator fd(process->path() / "fd", fdError);
             !fdError && fd != end; fd.increment(fdError)) {
            std::error_code linkError;
            const auto target = std::filesystem::read_symlink(fd->path(), linkError);
            if (!linkError && (target == path || target == path + "-shm"))
                return std::stoi(name);
        }
    }
    return 0;
}

bool Told(Notice::Kind kind, const std::string& path) {
    Notice notice;
    notice.kind = kind;
    notice.file = path;
    std::lock_guard lock(g_noticeMutex);
    return g_noticed.count({static_cast<int>(kind), NoticeScope(notice)}) != 0;
}

Notice HolderNotice(Notice::Kind kind, const std::string& path) {
    Notice notice;
    notice.kind = kind;
    notice.file = path;
    notice.holderPid = FindHolder(path);
    if (notice.holderPid)
        notice.holderName = CommandName(notice.holderPid);
    return notice;
}

// Why `path` cannot be written, in the system's words.
std::string UnwritableReason(const std::string& path, int rc, int systemError) {
    if ((rc & 0xFF) == SQLITE_FULL)
        return SystemText(ENOSPC);
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return SystemText(errno);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (::access(folder.c_str(), W_OK) != 0)
        return SystemText(errno);
    if (systemError != 0)
        return SystemText(systemError);
    return sqlite3_errstr(rc);
}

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

// `path` as a file: URI with `query`.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

} // namespace

// One call's wait for a locked store, across its tries.
struct RegistryDatabase::Wait {
    std::string path;
    Clock::time_point start;
    Clock::time_point deadline;
    bool announced = false;

    // SQLite's busy handler: nonzero to try again, 0 to give up.
    static int OnBusy(void* arg, int count) {
        auto* wait = static_cast<Wait*>(arg);
        return wait->Pause(count) ? 1 : 0;
    }

    // Sleeps a little unless the wait is over; false when it is.
    bool Pause(int count) {
        const auto now = Clock::now();
        if (auto interrupted = g_interrupted.load(); interrupted && interrupted()) {
            // Counted from the first wait that saw it: later calls do not wait at all.
            Clock::rep expected = 0;
            g_interruptSeen.compare_exchange_strong(expected, now.time_since_epoch().count());
            const auto seen = Clock::time_point(Clock::duration(g_interruptSeen.load()));
            deadline = std::min(deadline, seen + kWaitAfterInterrupt);
        }
        if (now >= deadline)
            return false;
        if (!announced && now - start >= kAnnounceAfter) {
            announced = true;
            Tell(HolderNotice(Notice::Waiting, path));
        }
        const auto step = std::chrono::milliseconds(std::min(2 + 2 * count, 20));
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
        return true;
    }
};

std::string RegistryDatabase::DatabasePath() {
    return ConfigFolder() + "/registry.db";
}

int RegistryDatabase::OpenAs(const std::string& uri, int flags, bool deep, Wait* wait, sqlite3** db,
                             int* systemError) {
    *db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), db, flags | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        if (systemError && *db)
            *systemError = sqlite3_system_errno(*db);
        sqlite3_close(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_extended_result_codes(*db, 1);
    // FULL: a committed write has reached the disk before the call returns.
    rc = Exec(*db, "PRAGMA synchronous=FULL");
    sqlite3_busy_handler(*db, &Wait::OnBusy, wait);
    if (rc == SQLITE_OK)
        rc = Check(*db, deep);
    if (rc == SQLITE_OK && deep && (flags & SQLITE_OPEN_READWRITE)) {
        // Once per process, on a store known to be ours: readers never wait for a writer in
        // write-ahead-log mode. The mode stays with the file. The switch needs the store to
        // itself for a moment: a store locked now is switched by a later start, not waited for.
        sqlite3_busy_handler(*db, nullptr, nullptr);
        Exec(*db, "PRAGMA journal_mode=WAL");
        sqlite3_busy_handler(*db, &Wait::OnBusy, wait);
    }
    if (rc != SQLITE_OK) {
        if (systemError)
            *systemError = sqlite3_system_errno(*db);
        sqlite3_close(*db);
        *db = nullptr;
    }
    return rc;
}

int RegistryDatabase::Open(const std::string& path, bool write, Wait* wait, sqlite3** db,
                           int* systemError) {
    bool deep = false;
    {
        std::lock_guard lock(g_checkedMutex);
        deep = g_checked.insert(path).second;
    }
    int rc = OpenAs(FileUri(path, "cache=private"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    deep, wait, db, systemError);
    // A store in a folder that cannot be written still reads: without its log index when the
    // folder refuses one (nobody can write there either, so nothing changes under the read).
    if ((rc & 0xFF) == SQLITE_CANTOPEN && !write) {
        for (const char* query : {"mode=ro", "immutable=1"}) {
            rc = OpenAs(FileUri(path, query), SQLITE_OPEN_READONLY, deep, wait, db, nullptr);
            if ((rc & 0xFF) != SQLITE_CANTOPEN)
                break;
        }
    }
    if (rc != SQLITE_OK && deep) {
        std::lock_guard lock(g_checkedMutex);
        g_checked.erase(path);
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
    else
        Exec(db, "PRAGMA journal_mode=WAL"); // a new store starts in write-ahead-log mode
    return rc;
}

// Moves the unreadable file (and its logs) aside under the folder's lock, unless another
// process has already done so.
std::optional<std::string> RegistryDatabase::Recover(const std::string& path, Wait* wait,
                                                     int* systemError) {
    FileLock lock(ConfigFolder() + "/registry.lock");
    {
        std::lock_guard guard(g_checkedMutex);
        g_checked.erase(path);
    }
    sqlite3* db = nullptr;
    int rc = Open(path, true, wait, &db, nullptr);
    sqlite3_close(db);
    if (rc == SQLITE_OK)
        return std::string(); // someone else replaced it meanwhile
    if (!IsCorrupt(rc))
        return std::nullopt;
    std::string target = path + ".corrupt-" + TimeSuffix();
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = path + ".corrupt-" + TimeSuffix() + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        *systemError = errno;
        return std::nullopt;
    }
    // The logs belong to the old file: a fresh store must not pick them up.
    for (const char* log : {"-journal", "-wal"})
        if (std::filesystem::exists(path + log, ec))
            std::rename((path + log).c_str(), (target + log).c_str());
    std::filesystem::remove(path + "-shm", ec);
    return target;
}

int RegistryDatabase::RunOnce(const std::string& path, bool write,
                              const std::function<LONG(RegistryDatabase&)>& body, LONG* result,
                              Wait* wait, int* systemError) {
    sqlite3* handle = nullptr;
    int rc = Open(path, write, wait, &handle, systemError);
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
    if (rc != SQLITE_OK)
        *systemError = sqlite3_system_errno(handle);
    sqlite3_close(handle);
    return rc;
}

LONG RegistryDatabase::Run(bool write, const std::function<LONG(RegistryDatabase&)>& body) {
    if (t_group != nullptr)
        return t_group->RunJoined(write, body);
    const std::string path = DatabasePath();
    Wait wait;
    wait.path = path;
    wait.start = Clock::now();
    const bool held = write ? g_writeHeld : g_readHeld;
    wait.deadline =
        wait.start + (held ? Clock::duration(kWaitWhileHeld) : std::chrono::seconds(kWaitSeconds));
    bool recovered = false;
    for (;;) {
        LONG result = ERROR_SUCCESS;
        int systemError = 0;
        const int rc = RunOnce(path, write, body, &result, &wait, &systemError);
        if (rc == SQLITE_OK) {
            // A write that got through had the store to itself: nothing holds it any more.
            if (write)
                g_writeHeld = false;
            g_readHeld = false;
            return result;
        }
        if (IsBusy(rc)) {
            // Busy without the handler's wait (a lock met while the log is recovered, say):
            // tried again within the same bound.
            if (wait.Pause(0))
                continue;
            // A lock that keeps readers out keeps writers out as well.
            g_writeHeld = true;
            if (!write)
                g_readHeld = true;
            if (!Told(Notice::Held, path))
                Tell(HolderNotice(Notice::Held, path));
            break;
        }
        if (IsCorrupt(rc) && !recovered) {
            recovered = true;
            if (const auto movedTo = Recover(path, &wait, &systemError)) {
                if (!movedTo->empty()) {
                    Notice notice;
                    notice.kind = Notice::SetAside;
                    notice.file = path;
                    notice.movedTo = *movedTo;
                    Tell(notice);
                }
                continue;
            }
            if (systemError != 0) {
                Notice notice;
                notice.kind = Notice::Unwritable;
                notice.file = path;
                notice.reason = SystemText(systemError);
                Tell(notice);
            }
            break;
        }
        if (IsUnwritable(rc)) {
            Notice notice;
            notice.kind = Notice::Unwritable;
            notice.file = path;
            notice.reason = UnwritableReason(path, rc, systemError);
            Tell(notice);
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

void RegistryDatabase::Tell(const Notice& notice) {
    store::Tell(notice);
}

void SetNoticeHandler(std::function<void(const Notice&)> handler) {
    std::lock_guard lock(g_noticeMutex);
    g_noticeHandler = std::move(handler);
}

void SetWaitInterrupt(bool (*interrupted)()) {
    g_interrupted = interrupted;
    g_interruptSeen = 0;
}

std::string Describe(const Notice& notice) {
    std::string holder = "another process";
    if (notice.holderPid)
        holder = "process " + std::to_string(notice.holderPid) +
                 (notice.holderName.empty() ? "" : " (" + notice.holderName + ")");
    switch (notice.kind) {
    case Notice::Waiting:
        return "the settings store " + notice.file + " is locked by " + holder +
               "; waiting up to " + std::to_string(kWaitSeconds) + " seconds";
    case Notice::Held:
        return "gave up waiting for the settings store " + notice.file + ", locked by " + holder +
               "; settings were not read or not saved";
    case Notice::Unwritable:
        return "the settings store " + notice.file + " cannot be written: " + notice.reason +
               "; changed settings are not saved";
    case Notice::SetAside:
        return "the settings store " + notice.file + " could not be read and was moved to " +
               notice.movedTo + "; a fresh store was started with default settings";
    }
    return {};
}

} // namespace store
