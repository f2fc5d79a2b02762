#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/store/Connection.h"
#include "server/store/PostgresStatement.h"

struct pg_conn;
struct pg_result;

namespace server::store {

// One PostgreSQL session (libpq), with synchronous_commit on for full durability, so that a COMMIT returns
// only once its WAL is flushed. A session lost (the server restarted, the network broke) fails what was
// in flight with a clear error; the next statement outside a transaction connects again, so the server
// recovers without a restart of its own. A transaction that lost its session stays failed until it rolls
// back: nothing of it runs on the new session.
class PostgresConnection final : public Connection {
public:
    static std::unique_ptr<PostgresConnection> Open(const std::string& address, Durability durability,
                                                    std::string& error);
    // Every transaction of the session is read-only (default_transaction_read_only).
    static std::unique_ptr<PostgresConnection> OpenToRead(const std::string& address, std::string& error);
    // Why libpq cannot read the address, or nothing when it can.
    static std::optional<std::string> CheckAddress(const std::string& address);
    ~PostgresConnection() override;

    Query Prepare(const std::string& sql) override;
    void Execute(const std::string& sql) override;
    std::int64_t LastInsertId() override;
    int Changes() const override { return changes_; }
    void BeginWrite() override;
    const char* RowLock() const override { return " FOR UPDATE"; }
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;

private:
    PostgresConnection(pg_conn* handle, std::string settings) : handle_(handle), settings_(std::move(settings)) {}
    static std::unique_ptr<PostgresConnection> Connect(const std::string& address, const std::string& settings,
                                                       std::string& error);

    // Connects again when the session was lost outside a transaction; throws when it cannot, or when a
    // transaction lost its session and has not rolled back yet.
    void EnsureSession();
    // Runs the statement with its bound values; the result is the statement's to keep.
    pg_result* Run(PostgresStatement& statement);
    // Throws the fault of a failed result (and clears it), noting a lost session.
    void Check(pg_result* result, bool wasInTransaction, const std::string& sql);
    void NoteChanges(pg_result* result);

    pg_conn* handle_;
    std::string settings_;  // SET commands every new session runs first
    long session_ = 0;      // counts the sessions, so statements know to prepare again
    bool isLostInTransaction_ = false;
    bool mustReconnect_ = false;  // the server ended the session while libpq still thinks it open
    int changes_ = 0;
    int nextName_ = 0;
    std::unordered_map<std::string, std::unique_ptr<PostgresStatement>> statements_;

    friend class PostgresStatement;
};

}  // namespace server::store
