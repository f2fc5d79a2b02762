#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// The number each account asked to move to while a registration still holds it (one per account): the
// account takes it only when the code sent to that number for this account comes back.
class MobileMoveStore {
public:
    explicit MobileMoveStore(Connection& connection) : connection_(connection) {}

    std::optional<std::string> Find(std::int64_t accountId);
    void Set(std::int64_t accountId, const std::string& mobile);
    void Clear(std::int64_t accountId);

private:
    Connection& connection_;
};

}  // namespace server::store
