#include "server/store/PostgresConnection.h"

#include <libpq-fe.h>

#include <string_view>
#include <vector>

#include "server/store/PostgresDialect.h"
#include "server/store/StoreError.h"

namespace server::store {

namespace {

// The key of the advisory lock that writing transactions take in turn, as SQLite's writers do.
constexpr long long kWriterLock = 0x71756c6c61;

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void IgnoreNotice(void*, const char*) {}

// Faults after which the session is gone or going: the connection broke, or the server is shutting down.
bool IsLostSession(const std::string& sqlState) { return sqlState.starts_with("08") || sqlState.starts_with("57P"); }

}  // namespace

std::optional<std::string> PostgresConnection::CheckAddress(const std::string& address) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &message);
    if (options) {
        PQconninfoFree(options);
        return std::nullopt;
    }
    std::string reason = message ? Trimmed(message) : "out of memory";
    PQfreemem(message);
    return reason;
}

std::unique_ptr<PostgresConnection> PostgresConnection::Connect(const std::string& address, const std::string& settings,
                                                                std::string& error) {
    if (auto reason = CheckAddress(address)) {
        error = "cannot read the PostgreSQL address " + address + ": " + *reason;
        return nullptr;
    }
    pg_conn* handle = PQconnectdb(address.c_str());
    if (!handle || PQstatus(handle) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL at " + address + ": " +
                (handle ? Trimmed(PQerrorMessage(handle)) : std::string("out of memory"));
        PQfinish(handle);
        return nullptr;
    }
    PQsetNoticeProcessor(handle, &IgnoreNotice, nullptr);
    auto connection = std::unique_ptr<PostgresConnection>(new PostgresConnection(handle, settings));
    try {
        connection->Execute(settings);
    } catch (const StoreError& fault) {
        error = "cannot set up the PostgreSQL session at " + address + ": " + fault.what();
        return nullptr;
    }
    return connection;
}

std::unique_ptr<PostgresConnection> PostgresConnection::Open(const std::string& address, Durability durability,
                                                             std::string& error) {
    // synchronous_commit on: a COMMIT returns once its WAL is on disk. Off is the counterpart of SQLite's
    // synchronous=NORMAL: the last commits may be lost with the machine, never half of one.
    const std::string settings = std::string("SET client_min_messages = warning; SET synchronous_commit = ") +
                                 (durability == Durability::Full ? "on" : "off");
    return Connect(address, settings, error);
}

std::unique_ptr<PostgresConnection> PostgresConnection::OpenToRead(const std::string& address, std::string& error) {
    return Connect(address, "SET client_min_messages = warning; SET default_transaction_read_only = on", error);
}

PostgresConnection::~PostgresConnection() {
    statements_.clear();
    PQfinish(handle_);
}

void PostgresConnection::EnsureSession() {
    if (PQstatus(handle_) == CONNECTION_OK && !mustReconnect_) return;
    if (isLostInTransaction_) {
        throw StoreError("database: the connection to PostgreSQL was lost during the transaction", 0, "08006");
    }
    PQreset(handle_);
    if (PQstatus(handle_) != CONNECTION_OK) {
        throw StoreError("database: cannot reach PostgreSQL: " + Trimmed(PQerrorMessage(handle_)), 0, "08006");
    }
    mustReconnect_ = false;
    ++session_;
    PGresult* result = PQexec(handle_, settings_.c_str());
    Check(result, false, settings_);
    PQclear(result);
}

void PostgresConnection::Check(pg_result* result, bool wasInTransaction, const std::string& sql) {
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    std::string message = Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(handle_));
    if (message.empty()) message = Trimmed(PQerrorMessage(handle_));
    PQclear(result);
    if (PQstatus(handle_) != CONNECTION_OK || IsLostSession(sqlState)) {
        isLostInTransaction_ = wasInTransaction;
        // A server shutting down ends the session after this answer; the next statement connects again.
        mustReconnect_ = true;
        throw StoreError("database: the connection to PostgreSQL was lost: " + message, 0,
                         sqlState.empty() ? "08006" : sqlState);
    }
    throw StoreError("database: " + message + " in " + sql, 0, sqlState);
}

void PostgresConnection::Execute(const std::string& sql) {
    if (isLostInTransaction_ && sql == "ROLLBACK") {
        // The server rolled the transaction back when its session ended.
        isLostInTransaction_ = false;
        return;
    }
    EnsureSession();
    const bool inTransaction = PQtransactionStatus(handle_) != PQTRANS_IDLE;
    PGresult* result = PQexec(handle_, PostgresDialect::Translate(sql).c_str());
    Check(result, inTransaction, sql);
    NoteChanges(result);
    PQclear(result);
}

void PostgresConnection::NoteChanges(pg_result* result) {
    // As SQLite's changes(): the rows of the last INSERT, UPDATE or DELETE, which a SELECT leaves as they were.
    const std::string_view status = PQcmdStatus(result);
    if (status.starts_with("INSERT") || status.starts_with("UPDATE") || status.starts_with("DELETE"))
        changes_ = std::atoi(PQcmdTuples(result));
}

Query PostgresConnection::Prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return Query(*found->second);
    auto statement =
        std::make_unique<PostgresStatement>(*this, "q" + std::to_string(nextName_++), PostgresDialect::Translate(sql));
    auto& cached = statements_.emplace(sql, std::move(statement)).first->second;
    return Query(*cached);
}

pg_result* PostgresConnection::Run(PostgresStatement& statement) {
    EnsureSession();
    const bool inTransaction = PQtransactionStatus(handle_) != PQTRANS_IDLE;
    if (statement.preparedOnSession_ != session_) {
        PGresult* prepared = PQprepare(handle_, statement.name_.c_str(), statement.sql_.c_str(), 0, nullptr);
        Check(prepared, inTransaction, statement.sql_);
        PQclear(prepared);
        statement.preparedOnSession_ = session_;
    }
    std::vector<const char*> values;
    values.reserve(statement.values_.size());
    for (const auto& value : statement.values_) values.push_back(value ? value->c_str() : nullptr);
    PGresult* result = PQexecPrepared(handle_, statement.name_.c_str(), static_cast<int>(values.size()), values.data(),
                                      nullptr, nullptr, 0);
    Check(result, inTransaction, statement.sql_);
    NoteChanges(result);
    return result;
}

std::int64_t PostgresConnection::LastInsertId() {
    auto query = Prepare("SELECT lastval()");
    return query.Step() ? query.Int(0) : 0;
}

void PostgresConnection::BeginWrite() {
    Execute("BEGIN");
    try {
        Execute("SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLock) + ")");
    } catch (const StoreError&) {
        // The caller has no transaction to roll back: the connection goes back to its pool without one.
        Execute("ROLLBACK");
        throw;
    }
}

int PostgresConnection::SchemaVersion() {
    auto exists = Prepare("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!exists.Step() || exists.Int(0) == 0) return 0;
    auto query = Prepare("SELECT version FROM schema_version");
    return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

void PostgresConnection::SetSchemaVersion(int version) {
    Execute(
        "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL); DELETE FROM schema_version; "
        "INSERT INTO schema_version (version) VALUES (" +
        std::to_string(version) + ")");
}

}  // namespace server::store
