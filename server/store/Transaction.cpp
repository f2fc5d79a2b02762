#include "server/store/Transaction.h"

#include "server/store/StoreError.h"

namespace server::store {

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.BeginWrite(); }

Transaction::~Transaction() {
    if (finished_) return;
    try {
        connection_.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // The connection already rolled back (a failed COMMIT does); nothing is left to undo.
    }
}

void Transaction::Commit() {
    connection_.Execute("COMMIT");
    finished_ = true;
}

}  // namespace server::store
