/*
 * Passes binds, steps and reads on to a borrowed statement, and returns the query from each bind
 * so that calls chain. The reset in the destructor also runs when a step throws.
 */
#include "server/store/Query.h"

namespace server::store {

Query::~Query() { statement_->Reset(); }

Query& Query::Bind(int index, std::int64_t value) {
    statement_->Bind(index, value);
    return *this;
}

Query& Query::Bind(int index, std::string_view value) {
    statement_->Bind(index, value);
    return *this;
}

Query& Query::Bind(int index, const std::optional<std::string>& value) {
    if (!value) return BindNull(index);
    return Bind(index, std::string_view(*value));
}

Query& Query::BindNull(int index) {
    statement_->BindNull(index);
    return *this;
}

bool Query::Step() { return statement_->Step(); }

void Query::Run() {
    while (Step()) {}
}

void Query::Send() { statement_->Send(); }

std::optional<std::string> Query::OptionalText(int column) const {
    // Asked first because SQLite's Text gives an empty string for NULL, which would pass for a
    // stored empty text.
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

}  // namespace server::store
