/*
 * Opens a SQLite database, sets it up for serving or for reading, and lends out prepared
 * statements cached by their SQL text. Prepare serves single statements with bound values, while
 * Execute runs whole scripts such as migrations. SQLite's error codes leave here as StoreError,
 * except in the two open functions, which turn them into an error text and a null pointer.
 */
#include "server/store/SqliteConnection.h"

#include <sqlite3.h>

#include "server/store/StoreError.h"

namespace server::store {

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, Durability durability,
                                                         std::string& error) {
    sqlite3* handle = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, and it must be closed;
        // closing null does nothing.
        sqlite3_close(handle);
        return nullptr;
    }
    // From here the object owns the handle, so the failure return below closes it.
    auto connection = std::unique_ptr<SqliteConnection>(new SqliteConnection(handle));
    try {
        sqlite3_busy_timeout(handle, 10000);
        connection->Execute("PRAGMA journal_mode=WAL");
        // Foreign keys are a setting of each connection, unlike WAL mode, which stays with the
        // file.
        connection->Execute("PRAGMA foreign_keys=ON");
        // In WAL mode FULL syncs the log at each commit; NORMAL may lose the latest commits on a
        // power cut but keeps the database consistent.
        connection->Execute(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    } catch (const StoreError& fault) {
        error = "cannot set up database " + path + ": " + fault.what();
        return nullptr;
    }
    return connection;
}

std::unique_ptr<SqliteConnection> SqliteConnection::OpenToRead(const std::string& path, std::string& error) {
    sqlite3* handle = nullptr;
    // Read-write without create: a missing file is an error, and WAL readers still take their shared locks.
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close(handle);
        return nullptr;
    }
    auto connection = std::unique_ptr<SqliteConnection>(new SqliteConnection(handle));
    try {
        sqlite3_busy_timeout(handle, 10000);
        connection->Execute("PRAGMA query_only=ON");
    } catch (const StoreError& fault) {
        error = "cannot read database " + path + ": " + fault.what();
        return nullptr;
    }
    return connection;
}

SqliteConnection::~SqliteConnection() {
    // Members are destroyed after this body, which would be too late: sqlite3_close refuses a
    // handle that still has unfinalised statements.
    statements_.clear();
    sqlite3_close(handle_);
}

// The same text gives the same statement, so two live queries with equal SQL would share bindings
// and rows, and the end of one would reset the other. Values belong in Bind, not in the text, or
// each value adds a cache entry.
Query SqliteConnection::Prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return Query(*found->second);
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement, nullptr);
    if (code != SQLITE_OK) throw StoreError(std::string("database: ") + sqlite3_errmsg(handle_) + " in " + sql, code);
    auto& cached = statements_.emplace(sql, std::make_unique<SqliteStatement>(statement)).first->second;
    return Query(*cached);
}

void SqliteConnection::Execute(const std::string& sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
    if (code == SQLITE_OK) return;
    // Copied before the free, as SQLite allocated the message. A script stops at its first failing
    // statement; earlier ones stay applied unless the caller rolls back.
    std::string text = message ? message : sqlite3_errmsg(handle_);
    sqlite3_free(message);
    throw StoreError("database: " + text, code);
}

std::int64_t SqliteConnection::LastInsertId() { return sqlite3_last_insert_rowid(handle_); }

int SqliteConnection::Changes() const { return sqlite3_changes(handle_); }

// IMMEDIATE takes the write lock at once, so two concurrent writers run one after the other instead of both
// reading and one failing at commit.
void SqliteConnection::BeginWrite() { Execute("BEGIN IMMEDIATE"); }

// A new database reports 0, which makes Schema::Migrate start with the first migration.
int SqliteConnection::SchemaVersion() {
    auto query = Prepare("PRAGMA user_version");
    return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

void SqliteConnection::SetSchemaVersion(int version) { Execute("PRAGMA user_version = " + std::to_string(version)); }

void SqliteConnection::DefineAggregate(const std::string& name, void* data, AggregateStep step, AggregateFinal final,
                                       void (*destroy)(void*)) {
    // SQLite calls destroy even when this registration fails, so the caller must not free data
    // after the throw.
    const int code = sqlite3_create_function_v2(handle_, name.c_str(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, data,
                                                nullptr, step, final, destroy);
    if (code != SQLITE_OK) throw StoreError("database: cannot define " + name + ": " + sqlite3_errmsg(handle_), code);
}

}  // namespace server::store
