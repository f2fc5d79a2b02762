#pragma once

#include <stdexcept>
#include <string>

namespace server::store {

// A fault of the database itself (disk full, corrupt file, broken SQL): never an expected outcome such as
// "not found" or "duplicate", which the stores return as values. The request border turns it into a 500
// answer, so it never leaves a request.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

}  // namespace server::store
