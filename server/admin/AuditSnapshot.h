#pragma once

#include <memory>
#include <string>

#include "server/store/SqliteConnection.h"

namespace server::admin {

// The books of a PostgreSQL store, for the money audit: the audit's one-pass aggregates are SQLite
// functions of this program, so it audits a private SQLite copy (a temporary file, gone when closed) of one
// snapshot of every table, made under the same schema. The snapshot is a single repeatable-read
// transaction, so the copy is the books as they were at one moment, however busy the server is.
class AuditSnapshot {
public:
    // Nothing, and the reason in error, when the store cannot be read or is not at this program's schema.
    static std::unique_ptr<store::SqliteConnection> Take(const std::string& address, std::string& error);
};

}  // namespace server::admin
