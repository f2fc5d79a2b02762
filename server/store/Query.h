#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/Statement.h"

namespace server::store {

// One use of a prepared statement owned by its Connection's cache: bind by position (from 1), step,
// read columns (from 0). Resets the statement when it goes out of scope, so the cache can lend it again.
class Query {
public:
    explicit Query(Statement& statement) : statement_(&statement) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, std::int64_t value);
    Query& Bind(int index, std::string_view value);
    Query& Bind(int index, const std::optional<std::string>& value);
    Query& BindNull(int index);

    // True while there is a row to read; false when done.
    bool Step();
    // Steps a statement that returns no rows.
    void Run();
    // Runs a statement that returns no rows and whose outcome the transaction does not read, without
    // waiting for it where the back end can (PostgreSQL inside a transaction sends it and reads its answer
    // with the next statement's, or with the COMMIT's). Its fault then fails that later statement or the
    // COMMIT, so the transaction still commits nothing of it; Changes() does not count it.
    void Send();

    std::int64_t Int(int column) const { return statement_->Int(column); }
    std::string Text(int column) const { return statement_->Text(column); }
    std::optional<std::string> OptionalText(int column) const;
    bool IsNull(int column) const { return statement_->IsNull(column); }

private:
    Statement* statement_;
};

}  // namespace server::store
