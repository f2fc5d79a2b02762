/*
 * Opens its connections up front and passes ownership of each to a Lease, whose destructor puts it
 * back and wakes a waiter. The mutex guards the idle list, and a lease must not outlive its pool.
 */
#include "server/store/ConnectionPool.h"

namespace server::store {

ConnectionPool::Lease::~Lease() {
    // A moved-from lease holds null here, so a connection is returned once.
    if (connection_) pool_->Return(std::move(connection_));
}

std::unique_ptr<ConnectionPool> ConnectionPool::Open(const std::string& path, int size, Durability durability,
                                                     std::string& error) {
    auto pool = std::unique_ptr<ConnectionPool>(new ConnectionPool());
    for (int i = 0; i < size; ++i) {
        auto connection = Connection::Open(path, durability, error);
        // One failure closes the connections already opened.
        if (!connection) return nullptr;
        pool->idle_.push_back(std::move(connection));
    }
    return pool;
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void ConnectionPool::Return(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    available_.notify_one();
}

}  // namespace server::store
