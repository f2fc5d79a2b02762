#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/metrics/StoreMetrics.h"
#include "server/store/Connection.h"

namespace server::store {

// The durable writer of money requests: each work runs in a transaction of its own (or of its own
// savepoint), and Run returns only once that transaction is on disk. SQLite's commits many works with one
// disk flush from a single writer thread (BatchCommitter); PostgreSQL's runs works side by side, since its
// row locks keep concurrent balance changes apart and it flushes concurrent commits together
// (ConcurrentCommitter).
class GroupCommitter {
public:
    using Work = std::function<void(Connection&)>;

    // Counts its commits into `metrics` unless null.
    static std::unique_ptr<GroupCommitter> Open(const std::string& address, Durability durability, std::string& error,
                                                metrics::StoreMetrics* metrics = nullptr);
    virtual ~GroupCommitter() = default;
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    // Runs the work and returns once it is committed; a fault of the work (or of the commit) is thrown
    // here, in the caller's thread, with nothing of the work kept.
    virtual void Run(const Work& work) = 0;

protected:
    GroupCommitter() = default;
};

}  // namespace server::store
