#pragma once

#include "server/store/Connection.h"

namespace server::store {

// A writing transaction (Connection::BeginWrite ... COMMIT): two concurrent requests run one after the other
// instead of both reading a balance and one failing at commit. Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& connection_;
    bool finished_ = false;
};

}  // namespace server::store
