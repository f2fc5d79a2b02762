/*
 * Wraps one prepared sqlite3_stmt handle behind the Statement interface, so code that binds, steps
 * and reads goes through the base class and needs nothing of SQLite's own header.
 */
#pragma once

#include "server/store/Statement.h"

struct sqlite3_stmt;

namespace server::store {

// A statement of SQLite's, finalised with its connection's cache.
class SqliteStatement final : public Statement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatement() override;
    // Copying is off because two wrappers would then share one raw handle.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, std::int64_t value) override;
    void Bind(int index, std::string_view value) override;
    void BindNull(int index) override;
    bool Step() override;
    std::int64_t Int(int column) const override;
    std::string Text(int column) const override;
    bool IsNull(int column) const override;
    void Reset() override;

private:
    sqlite3_stmt* statement_;
};

}  // namespace server::store
