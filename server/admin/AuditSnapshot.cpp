/*
 * Copies the tables of a PostgreSQL database row by row into a fresh SQLite database and hands
 * that back for auditing. Take checks the source's schema version first, builds the same schema in
 * the copy, then reads and writes inside one transaction on each side. The copy's own catalogue
 * drives the work: its table and column names go into the statements for both databases, so the
 * two schemas must agree on names.
 */
#include "server/admin/AuditSnapshot.h"

#include <vector>

#include "server/game/GameSchema.h"
#include "server/store/Schema.h"
#include "server/store/StoreError.h"

namespace server::admin {

namespace {

std::vector<std::string> Tables(store::Connection& copy) {
    // Skips SQLite's internal tables, such as sqlite_sequence, which PostgreSQL does not have.
    auto query = copy.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    std::vector<std::string> tables;
    while (query.Step()) tables.push_back(query.Text(0));
    return tables;
}

std::vector<std::string> Columns(store::Connection& copy, const std::string& table) {
    auto query = copy.Prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    query.Bind(1, std::string_view(table));
    std::vector<std::string> columns;
    while (query.Step()) columns.push_back(query.Text(0));
    return columns;
}

// Every row of the table, its values as text: the copy's column types (INTEGER) give numbers back their type.
void CopyTable(store::Connection& source, store::Connection& copy, const std::string& table) {
    const auto columns = Columns(copy, table);
    std::string names;
    std::string places;
    // Columns id and name give "id, name" and "?, ?"; naming them on both sides makes the source's
    // own column order irrelevant.
    for (const auto& column : columns) {
        names += (names.empty() ? "" : ", ") + column;
        places += places.empty() ? "?" : ", ?";
    }
    // Rows the migrations may have put in would otherwise stay beside the source's or clash with
    // their keys.
    copy.Execute("DELETE FROM " + table);
    const std::string insertSql = "INSERT INTO " + table + " (" + names + ") VALUES (" + places + ")";
    auto rows = source.Prepare("SELECT " + names + " FROM " + table);
    while (rows.Step()) {
        auto insert = copy.Prepare(insertSql);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Result columns count from 0, bind positions from 1.
            const int column = static_cast<int>(i);
            insert.Bind(column + 1, rows.OptionalText(column));
        }
        insert.Run();
    }
}

}  // namespace

std::unique_ptr<store::SqliteConnection> AuditSnapshot::Take(const std::string& address, std::string& error) {
    auto source = store::Connection::OpenToRead(address, error);
    if (!source) return nullptr;
    // An empty name is SQLite's private temporary file, removed when the connection closes.
    auto copy = store::SqliteConnection::Open("", store::Durability::Normal, error);
    if (!copy) return nullptr;
    try {
        if (!store::Schema::IsCurrent(*source) || !game::GameSchema::IsCurrent(*source)) {
            error = "the database " + address +
                    " is not at this program's schema version; start this version of the server on it once";
            return nullptr;
        }
        error = store::Schema::Migrate(*copy);
        if (error.empty()) error = game::GameSchema::Migrate(*copy);
        if (!error.empty()) return nullptr;
        copy->Execute("PRAGMA foreign_keys = OFF");
        source->Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        copy->Execute("BEGIN");
        for (const auto& table : Tables(*copy)) CopyTable(*source, *copy, table);
        copy->Execute("COMMIT");
        source->Execute("ROLLBACK");
    } catch (const store::StoreError& fault) {
        error = std::string("cannot copy the books of ") + address + ": " + fault.what();
        return nullptr;
    }
    return copy;
}

}  // namespace server::admin
