#include "server/store/GroupCommitter.h"

#include "server/store/BatchCommitter.h"
#include "server/store/ConcurrentCommitter.h"

namespace server::store {

std::unique_ptr<GroupCommitter> GroupCommitter::Open(const std::string& address, Durability durability,
                                                     std::string& error) {
    if (Connection::IsPostgresAddress(address)) return ConcurrentCommitter::Open(address, durability, error);
    return BatchCommitter::Open(address, durability, error);
}

}  // namespace server::store
