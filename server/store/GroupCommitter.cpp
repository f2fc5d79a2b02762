/*
 * Picks the committer with the same address test that Connection uses, so the writing strategy
 * always matches the back end that the connections open.
 */
#include "server/store/GroupCommitter.h"

#include "server/store/BatchCommitter.h"
#include "server/store/ConcurrentCommitter.h"

namespace server::store {

std::unique_ptr<GroupCommitter> GroupCommitter::Open(const std::string& address, Durability durability,
                                                     std::string& error, metrics::StoreMetrics* metrics) {
    if (Connection::IsPostgresAddress(address)) return ConcurrentCommitter::Open(address, durability, error, metrics);
    return BatchCommitter::Open(address, durability, error, metrics);
}

}  // namespace server::store
