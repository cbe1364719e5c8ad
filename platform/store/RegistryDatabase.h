#pragma once

// The SQLite file behind the registry: opening, checking, moving a bad file aside, and running
// one short transaction, waiting a bounded time for a store another process keeps locked.
//
// One connection per call: every transaction opens the store of the folder that is current at
// that moment (so a test may change XDG_CONFIG_HOME between calls) and closes it afterwards.
// A connection is used by the calling thread only.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

struct Notice;

class RegistryDatabase {
public:
    // Runs `body` as one transaction (BEGIN IMMEDIATE for writes) on the current store and
    // commits it when `body` returns ERROR_SUCCESS; any other result rolls it back and is
    // returned. A busy or locked store is waited for, at most kWaitSeconds (briefly once a
    // call of this process has given up, until the store answers again); a store found
    // corrupt is moved aside and the transaction runs once more on a fresh one. Failures of
    // the store itself give ERROR_CANTWRITE (writes) or ERROR_BADDB (reads), and the notice
    // handler hears of them (store::Notice).
    // Inside RunGroup on the same thread, `body` runs in the group's transaction instead, under
    // a savepoint: a result other than ERROR_SUCCESS undoes what `body` did and nothing else;
    // a failure of the store itself fails the whole group.
    static LONG Run(bool write, const std::function<LONG(RegistryDatabase&)>& body);

    // Runs `body` as one write transaction that every Run on this thread joins until `body`
    // returns; commits when it returns ERROR_SUCCESS and every joined call reached the store.
    // `body` runs again when the store was busy. A RunGroup inside another joins the outer one.
    static LONG RunGroup(const std::function<LONG()>& body);

    // Path of the database file in the current configuration folder.
    static std::string DatabasePath();

    // Hands `notice` to the program's notice handler (once per kind and file, but for
    // Waiting). For the profile file, which reports through the same channel.
    static void Tell(const Notice& notice);

    class Statement {
    public:
        Statement(RegistryDatabase& db, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& Bind(int index, std::string_view text);
        Statement& Bind(int index, std::int64_t value);
        Statement& BindBlob(int index, const void* data, std::size_t size);
        // True when a row is ready; false when done or failed (the failure is recorded in the
        // database object and fails the transaction).
        bool Step();
        std::string Text(int column) const;
        std::int64_t Int(int column) const;
        std::vector<BYTE> Blob(int column) const;

    private:
        RegistryDatabase& m_db;
        sqlite3_stmt* m_stmt = nullptr;
    };

private:
    explicit RegistryDatabase(sqlite3* db) : m_db(db) {}
    void Record(int rc);
    int Error() const { return m_error; }

    struct Wait;
    static int Open(const std::string& path, bool write, Wait* wait, sqlite3** db,
                    int* systemError);
    static int OpenAs(const std::string& uri, int flags, bool deep, Wait* wait, sqlite3** db,
                      int* systemError);
    static int Check(sqlite3* db, bool deep);
    static int Initialise(sqlite3* db);
    // The file's new name when it was moved aside; "" when another process replaced it
    // meanwhile (a usable store is there); nothing when it could not be moved.
    static std::optional<std::string> Recover(const std::string& path, Wait* wait,
                                              int* systemError);
    static int RunOnce(const std::string& path, bool write,
                       const std::function<LONG(RegistryDatabase&)>& body, LONG* result, Wait* wait,
                       int* systemError);
    LONG RunJoined(bool write, const std::function<LONG(RegistryDatabase&)>& body);

    sqlite3* m_db;
    int m_error = 0; // first SQLite failure inside the current transaction, 0 = none
};

} // namespace store
