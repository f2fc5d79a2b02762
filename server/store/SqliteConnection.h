#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/store/Connection.h"
#include "server/store/SqliteStatement.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace server::store {

// One SQLite connection in WAL mode with foreign keys on and a busy timeout.
class SqliteConnection final : public Connection {
public:
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, Durability durability, std::string& error);
    // Read-only through PRAGMA query_only, so it is safe beside a running server.
    static std::unique_ptr<SqliteConnection> OpenToRead(const std::string& path, std::string& error);
    ~SqliteConnection() override;

    Query Prepare(const std::string& sql) override;
    void Execute(const std::string& sql) override;
    std::int64_t LastInsertId() override;
    int Changes() const override;
    void BeginWrite() override;
    const char* RowLock() const override { return ""; }
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;

    using AggregateStep = void (*)(sqlite3_context*, int, sqlite3_value**);
    using AggregateFinal = void (*)(sqlite3_context*);
    // Adds (or replaces) an aggregate SQL function taking any number of arguments; the callbacks reach
    // `data` through sqlite3_user_data, and `destroy` frees it when the function is replaced or closed.
    void DefineAggregate(const std::string& name, void* data, AggregateStep step, AggregateFinal final,
                         void (*destroy)(void*));

private:
    explicit SqliteConnection(sqlite3* handle) : handle_(handle) {}

    sqlite3* handle_;
    // Finalised before the handle closes.
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace server::store
