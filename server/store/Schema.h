#pragma once

#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::store {

// The database schema as an ordered list of migrations. The database remembers how many it has applied
// (PRAGMA user_version); at start the missing ones run in order, each in its own transaction.
class Schema {
public:
    static const std::vector<std::string>& Migrations();
    // Brings the database up to date; returns the error text of a failed migration, empty on success.
    [[nodiscard]] static std::string Migrate(Connection& connection);
    static int Version(Connection& connection);
    // True when the database has every migration of this program and none it does not know.
    static bool IsCurrent(Connection& connection);
};

}  // namespace server::store
