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
    if (sql == "BEGIN" && sent_.empty()) {
        // Its answer comes back with the first statement's, which waits for it anyway.
        EnsureSession();
        if ((PQpipelineStatus(handle_) == PQ_PIPELINE_OFF && PQenterPipelineMode(handle_) != 1) ||
            PQsendQueryParams(handle_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
            // No transaction began; the next statement connects again.
            mustReconnect_ = true;
            throw StoreError("database: cannot reach PostgreSQL: " + Trimmed(PQerrorMessage(handle_)), 0, "08006");
        }
        sent_.push_back({sql, nullptr});
        return;
    }
    if (!sent_.empty() && sql == "COMMIT") {
        // The answers owed and the COMMIT's come back together: one round trip ends the transaction.
        if (PQsendQueryParams(handle_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
            LosePipeline(nullptr, sql);
        sent_.push_back({sql, nullptr});
        ConfirmCommit(Collect(true));
        return;
    }
    if (!sent_.empty()) {
        try {
            PQclear(Collect(false));
        } catch (const StoreError&) {
            // A fault of what was sent is the transaction's, which a ROLLBACK undoes anyway.
            if (sql != "ROLLBACK") throw;
            if (isLostInTransaction_) {
                isLostInTransaction_ = false;
                return;
            }
        }
    }
    EnsureSession();
    const bool inTransaction = PQtransactionStatus(handle_) != PQTRANS_IDLE;
    PGresult* result = PQexec(handle_, PostgresDialect::Translate(sql).c_str());
    Check(result, inTransaction, sql);
    NoteChanges(result);
    if (sql == "COMMIT") {
        ConfirmCommit(result);
        return;
    }
    PQclear(result);
}

void PostgresConnection::ConfirmCommit(pg_result* result) {
    // PostgreSQL ends a failed transaction's COMMIT with a ROLLBACK and no error: the caller must not take
    // it for a commit.
    const bool rolledBack = !result || std::string_view(PQcmdStatus(result)) == "ROLLBACK";
    PQclear(result);
    if (rolledBack) throw StoreError("database: the transaction had failed and COMMIT rolled it back", 0, "25P02");
}

void PostgresConnection::Send(PostgresStatement& statement) {
    if (sent_.empty()) {
        EnsureSession();
        if (PQtransactionStatus(handle_) == PQTRANS_IDLE) {
            // Outside a transaction no later statement would read its answer.
            PQclear(Run(statement));
            return;
        }
    }
    Enqueue(statement);
    // Out now, so the server runs it while the caller goes on; its answer waits for the next statement's.
    if (PQflush(handle_) != 0) LosePipeline(nullptr, statement.sql_);
}

void PostgresConnection::Enqueue(PostgresStatement& statement) {
    if (PQpipelineStatus(handle_) == PQ_PIPELINE_OFF && PQenterPipelineMode(handle_) != 1)
        LosePipeline(nullptr, statement.sql_);
    if (statement.preparedOnSession_ != session_) {
        if (PQsendPrepare(handle_, statement.name_.c_str(), statement.sql_.c_str(), 0, nullptr) != 1)
            LosePipeline(nullptr, statement.sql_);
        statement.preparedOnSession_ = session_;
        sent_.push_back({"PREPARE " + statement.sql_, &statement});
    }
    std::vector<const char*> values;
    values.reserve(statement.values_.size());
    for (const auto& value : statement.values_) values.push_back(value ? value->c_str() : nullptr);
    if (PQsendQueryPrepared(handle_, statement.name_.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                            nullptr, 0) != 1) {
        LosePipeline(nullptr, statement.sql_);
    }
    sent_.push_back({statement.sql_, nullptr});
}

pg_result* PostgresConnection::Collect(bool keepLast) {
    const std::vector<Sent> sent = std::move(sent_);
    sent_.clear();
    if (PQpipelineSync(handle_) != 1) LosePipeline(nullptr, sent.back().sql);
    pg_result* fault = nullptr;
    std::string faultSql;
    pg_result* last = nullptr;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        pg_result* result = PQgetResult(handle_);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (!result || PQstatus(handle_) != CONNECTION_OK || (state && IsLostSession(state))) {
            PQclear(fault);
            PQclear(last);
            LosePipeline(result, sent[i].sql);
        }
        // Each statement's answer ends with a null result.
        while (pg_result* rest = PQgetResult(handle_)) PQclear(rest);
        const auto status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && sent[i].prepared) sent[i].prepared->preparedOnSession_ = -1;
        if (!ok && !fault) {
            // The first fault is the cause; the server skipped what came after it.
            fault = result;
            faultSql = sent[i].sql;
        } else if (ok && keepLast && i + 1 == sent.size()) {
            last = result;
        } else {
            PQclear(result);
        }
    }
    pg_result* sync = PQgetResult(handle_);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(handle_) != 1) {
        PQclear(fault);
        PQclear(last);
        LosePipeline(nullptr, sent.back().sql);
    }
    if (fault) {
        PQclear(last);
        Check(fault, true, faultSql);
    }
    return last;
}

void PostgresConnection::LosePipeline(pg_result* result, const std::string& sql) {
    sent_.clear();
    // Statements go out only inside a transaction, which the server drops with its session.
    isLostInTransaction_ = true;
    mustReconnect_ = true;
    std::string message = Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(handle_));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state && IsLostSession(state) ? state : "08006";
    PQclear(result);
    throw StoreError("database: the connection to PostgreSQL was lost with answers owed: " + message + " in " + sql, 0,
                     sqlState);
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
    if (!sent_.empty()) {
        // The answers owed and this statement's come back in one round trip.
        Enqueue(statement);
        pg_result* result = Collect(true);
        NoteChanges(result);
        return result;
    }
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
