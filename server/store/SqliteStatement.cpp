/*
 * Wraps one compiled SQLite statement, which it owns and finalises. The cycle is bind, step, read
 * the row, then Reset before new values are bound, since SQLite rejects a bind on a statement that
 * is still running.
 */
#include "server/store/SqliteStatement.h"

#include <sqlite3.h>

#include "server/store/StoreError.h"

namespace server::store {

namespace {

void Check(sqlite3_stmt* statement, int code) {
    if (code == SQLITE_OK) return;
    sqlite3* connection = sqlite3_db_handle(statement);
    throw StoreError(std::string("database: ") + sqlite3_errmsg(connection), code);
}

}  // namespace

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Bind(int index, std::int64_t value) {
    Check(statement_, sqlite3_bind_int64(statement_, index, value));
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
void SqliteStatement::Bind(int index, std::string_view value) {
    Check(statement_,
          sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::BindNull(int index) { Check(statement_, sqlite3_bind_null(statement_, index)); }

bool SqliteStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    sqlite3* connection = sqlite3_db_handle(statement_);
    // The extended code tells causes apart: a broken UNIQUE gives 2067 where the plain code is 19
    // for any constraint.
    throw StoreError(std::string("database: ") + sqlite3_errmsg(connection), sqlite3_extended_errcode(connection));
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::Text(int column) const {
    // Text is fetched before its byte count because the fetch may convert the value and change its
    // length.
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// Ask this before Int or Text on the same column, as SQLite leaves the type undefined after a
// conversion.
bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

void SqliteStatement::Reset() {
    // The result is ignored because it repeats the error of the last step, which Step has already
    // thrown. Resetting keeps the bound values, so they are cleared separately.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

}  // namespace server::store
