#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::store {

struct HistoryRow {
    std::int64_t entryId = 0;
    std::int64_t createdAt = 0;
    std::int64_t amountPaise = 0;
    std::string kind;
    std::string wallet;
    std::string reference;
    // Completed movements are "Yes"; a withdrawal waiting for the operator "Pending", a rejected one "No".
    std::string status;
};

// An account's ledger rows, newest first, a page at a time.
class TransactionHistory {
public:
    explicit TransactionHistory(Connection& connection) : connection_(connection) {}

    std::vector<HistoryRow> Page(std::int64_t accountId, int pageNo, int pageSize);

private:
    Connection& connection_;
};

}  // namespace server::store
