/*
 * Chooses the back end from the address prefix alone, by one shared test, so opening to write and
 * opening to read agree on it.
 */
#include "server/store/Connection.h"

#include "server/store/PostgresConnection.h"
#include "server/store/SqliteConnection.h"

namespace server::store {

bool Connection::IsPostgresAddress(const std::string& address) {
    // The match is case-sensitive and at the very start; any other text, an empty one included, is
    // taken as an SQLite path.
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<Connection> Connection::Open(const std::string& address, Durability durability, std::string& error) {
    if (IsPostgresAddress(address)) return PostgresConnection::Open(address, durability, error);
    return SqliteConnection::Open(address, durability, error);
}

std::unique_ptr<Connection> Connection::OpenToRead(const std::string& address, std::string& error) {
    if (IsPostgresAddress(address)) return PostgresConnection::OpenToRead(address, error);
    return SqliteConnection::OpenToRead(address, error);
}

}  // namespace server::store
