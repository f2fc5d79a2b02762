#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/store/Query.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace server::store {

enum class Durability { Full, Normal };

// One SQLite connection in WAL mode with foreign keys on and a busy timeout, and a cache of its prepared
// statements. Used by one thread at a time (the pool lends it out).
class Connection {
public:
    static std::unique_ptr<Connection> Open(const std::string& path, Durability durability, std::string& error);
    // An existing database for reading only: nothing is created or set up, and every statement that would
    // change it fails (PRAGMA query_only), so it is safe beside a running server.
    static std::unique_ptr<Connection> OpenToRead(const std::string& path, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares once, then lends the cached statement.
    Query Prepare(const std::string& sql);
    // Runs SQL text with no parameters (schema, pragmas, transaction control).
    void Execute(const std::string& sql);
    std::int64_t LastInsertId() const;
    int Changes() const;

    using AggregateStep = void (*)(sqlite3_context*, int, sqlite3_value**);
    using AggregateFinal = void (*)(sqlite3_context*);
    // Adds (or replaces) an aggregate SQL function taking any number of arguments; the callbacks reach
    // `data` through sqlite3_user_data, and `destroy` frees it when the function is replaced or closed.
    void DefineAggregate(const std::string& name, void* data, AggregateStep step, AggregateFinal final,
                         void (*destroy)(void*));

private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}

    sqlite3* handle_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace server::store
