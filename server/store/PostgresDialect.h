#pragma once

#include <string>

namespace server::store {

// The stores' SQL is written in SQLite's words; this turns it into PostgreSQL's, one rule for each
// difference the stores use:
//  - placeholders: ? and ?N become $N;
//  - INTEGER is SQLite's 64-bit integer: BIGINT, and an `id INTEGER PRIMARY KEY` (SQLite's row id) a BIGINT
//    identity;
//  - COLLATE NOCASE compares lower(...) of both sides, and an index on it indexes lower(column);
//  - INSERT OR IGNORE is INSERT ... ON CONFLICT DO NOTHING.
// Text in quotes is left as it is.
class PostgresDialect {
public:
    static std::string Translate(const std::string& sql);
};

}  // namespace server::store
