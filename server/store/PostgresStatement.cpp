/*
 * Holds one statement's bound values as text and walks the rows of its result. The first Step runs
 * it through the connection, and later ones only move row_ within the result already received.
 * Reset has to come before another run, since Step executes only while result_ is null.
 */
#include "server/store/PostgresStatement.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include "server/store/PostgresConnection.h"

namespace server::store {

PostgresStatement::~PostgresStatement() { PQclear(result_); }

std::optional<std::string>& PostgresStatement::Slot(int index) {
    // Indexes count from 1: index 3 is position 2, and slots skipped while growing stay null.
    const auto position = static_cast<std::size_t>(index < 1 ? 0 : index - 1);
    if (values_.size() <= position) values_.resize(position + 1);
    return values_[position];
}

void PostgresStatement::Bind(int index, std::int64_t value) { Slot(index) = std::to_string(value); }

void PostgresStatement::Bind(int index, std::string_view value) { Slot(index) = std::string(value); }

void PostgresStatement::BindNull(int index) { Slot(index).reset(); }

bool PostgresStatement::Step() {
    if (!result_) {
        result_ = connection_.Run(*this);
        rows_ = PQntuples(result_);
        row_ = 0;
    } else if (row_ < rows_) {
        // row_ stops at rows_: with 2 rows, Step gives true, true, then false however often it is
        // called.
        ++row_;
    }
    return row_ < rows_;
}

void PostgresStatement::Send() { connection_.Send(*this); }

std::int64_t PostgresStatement::Int(int column) const {
    if (!result_ || row_ >= rows_ || PQgetisnull(result_, row_, column)) return 0;
    const char* text = PQgetvalue(result_, row_, column);
    // A comparison reads as SQLite's 1 or 0.
    if (std::strcmp(text, "t") == 0) return 1;
    if (std::strcmp(text, "f") == 0) return 0;
    std::int64_t value = 0;
    // Parsing ends at the first character that is no digit, so "12.50" reads as 12, and text
    // without a leading number leaves 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

std::string PostgresStatement::Text(int column) const {
    if (!result_ || row_ >= rows_) return {};
    return std::string(PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

bool PostgresStatement::IsNull(int column) const {
    return !result_ || row_ >= rows_ || PQgetisnull(result_, row_, column) != 0;
}

void PostgresStatement::Reset() {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    rows_ = 0;
    // The slots stay, now null, so the next run sends as many parameters as before.
    for (auto& value : values_) value.reset();
}

}  // namespace server::store
