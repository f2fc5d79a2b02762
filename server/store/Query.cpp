#include "server/store/Query.h"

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

Query::~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Query& Query::Bind(int index, std::int64_t value) {
    Check(statement_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Query& Query::Bind(int index, std::string_view value) {
    Check(statement_,
          sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Query& Query::Bind(int index, const std::optional<std::string>& value) {
    if (!value) return BindNull(index);
    return Bind(index, std::string_view(*value));
}

Query& Query::BindNull(int index) {
    Check(statement_, sqlite3_bind_null(statement_, index));
    return *this;
}

bool Query::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    sqlite3* connection = sqlite3_db_handle(statement_);
    throw StoreError(std::string("database: ") + sqlite3_errmsg(connection), sqlite3_extended_errcode(connection));
}

void Query::Run() {
    while (Step()) {}
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> Query::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

bool Query::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

}  // namespace server::store
