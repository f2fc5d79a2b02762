#pragma once

#include <stdexcept>
#include <string>

namespace server::store {

// A fault of the database itself (disk full, corrupt file, broken SQL): never an expected outcome such as
// "not found" or "duplicate", which the stores return as values. The request border turns it into a 500
// answer, so it never leaves a request.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, int code, std::string sqlState = {})
        : std::runtime_error(what), code_(code), sqlState_(std::move(sqlState)) {}
    int Code() const { return code_; }
    // PostgreSQL's five-character class of the fault ("40P01" for a deadlock); empty from SQLite.
    const std::string& SqlState() const { return sqlState_; }

private:
    int code_;
    std::string sqlState_;
};

// Whether a fault caught at a border came from the database.
inline bool IsStoreError(const std::exception& fault) { return dynamic_cast<const StoreError*>(&fault) != nullptr; }

}  // namespace server::store
