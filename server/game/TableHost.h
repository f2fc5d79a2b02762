#pragma once

#include <cstdint>

namespace server::game {

class Table;

// The lobby that keeps the tables hears who sits where and when a table is done, to keep its indexes.
class TableHost {
public:
    virtual ~TableHost() = default;
    virtual void OnSeatTaken(Table& table, std::int64_t accountId) = 0;
    // The account no longer plays at the table (left, out, or the match is over) and may join another.
    virtual void OnSeatReleased(Table& table, std::int64_t accountId) = 0;
    // The table has nothing more to do; the host removes it, never during this call.
    virtual void OnTableClosed(Table& table) = 0;
};

}  // namespace server::game
