#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/store/Query.h"

namespace server::store {

enum class Durability { Full, Normal };

// One connection to the store, SQLite's (a file path) or PostgreSQL's (a postgresql:// address), with a
// cache of its prepared statements. The stores write their SQL once, in SQLite's words; each back end
// keeps its differences here, one member for each. Used by one thread at a time (the pool lends it out).
class Connection {
public:
    // A file path opens (or creates) an SQLite database; a postgresql:// or postgres:// address connects to
    // PostgreSQL.
    static std::unique_ptr<Connection> Open(const std::string& address, Durability durability, std::string& error);
    // An existing database for reading only: nothing is created or set up, and every statement that would
    // change it fails, so it is safe beside a running server.
    static std::unique_ptr<Connection> OpenToRead(const std::string& address, std::string& error);
    static bool IsPostgresAddress(const std::string& address);

    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares once, then lends the cached statement.
    virtual Query Prepare(const std::string& sql) = 0;
    // Runs SQL text with no parameters (schema, transaction control).
    virtual void Execute(const std::string& sql) = 0;
    // The id of the row the last INSERT into a table with an integer id made.
    virtual std::int64_t LastInsertId() = 0;
    // The rows the last INSERT, UPDATE or DELETE changed.
    virtual int Changes() const = 0;

    // Begins a transaction that writes; two of them run one after the other, as SQLite's write lock has
    // them, so a check and the write it allows are never split by another writer.
    virtual void BeginWrite() = 0;
    // What a SELECT of rows that the transaction then changes ends with, so that a concurrent writer waits
    // for the change instead of reading the row as it was (nothing in SQLite, whose writers take turns).
    virtual const char* RowLock() const = 0;
    // The version of the store's schema that Schema counts its migrations by.
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;

protected:
    Connection() = default;
};

}  // namespace server::store
