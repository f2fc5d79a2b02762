#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store/Connection.h"
#include "server/store/PostgresStatement.h"

struct pg_conn;
struct pg_result;

namespace server::store {

// One PostgreSQL session (libpq), with synchronous_commit on for full durability, so that a COMMIT returns
// only once its WAL is flushed. A session lost (the server restarted, the network broke) fails what was
// in flight with a clear error; the next statement outside a transaction connects again, so the server
// recovers without a restart of its own. A transaction that lost its session stays failed until it rolls
// back: nothing of it runs on the new session. Statements sent without waiting (Query::Send) go out in
// libpq's pipeline mode, and their answers are read with the next statement's or the COMMIT's, in one round
// trip: a transaction that holds a row lock holds it for fewer of them.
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

    // Throws when a COMMIT's answer says the transaction rolled back instead; clears the result.
    void ConfirmCommit(pg_result* result);
    // Sends a statement inside a transaction without reading its answer; outside one it runs at once.
    void Send(PostgresStatement& statement);
    // Adds the statement (and its PREPARE, on a new session) to the pipeline, entering pipeline mode first.
    void Enqueue(PostgresStatement& statement);
    // Ends the pipeline and reads every answer in the order sent. Throws the first fault (what was sent
    // after it did not run); otherwise returns the last answer when keepLast (the caller's to clear).
    pg_result* Collect(bool keepLast);
    // The session broke while answers were owed: nothing of the transaction is kept, the next statement
    // outside a transaction connects again.
    [[noreturn]] void LosePipeline(pg_result* result, const std::string& sql);

    // What was sent in the pipeline and not yet answered, in order; a PREPARE names its statement, which
    // counts as unprepared again if the PREPARE did not run.
    struct Sent {
        std::string sql;
        PostgresStatement* prepared = nullptr;
    };

    pg_conn* handle_;
    std::string settings_;  // SET commands every new session runs first
    long session_ = 0;      // counts the sessions, so statements know to prepare again
    bool isLostInTransaction_ = false;
    bool mustReconnect_ = false;  // the server ended the session while libpq still thinks it open
    int changes_ = 0;
    int nextName_ = 0;
    std::vector<Sent> sent_;
    std::unordered_map<std::string, std::unique_ptr<PostgresStatement>> statements_;

    friend class PostgresStatement;
};

}  // namespace server::store
