#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server::store {

// A prepared statement of one back end, owned by its connection's cache and used through a Query: bind by
// position (from 1), step, read columns (from 0), reset for the next use.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, std::string_view value) = 0;
    virtual void BindNull(int index) = 0;
    // True while there is a row to read; false when done.
    virtual bool Step() = 0;
    // Runs a statement that returns no rows; a back end that can may leave its answer to be read with the
    // next one (see Query::Send).
    virtual void Send() {
        while (Step()) {}
    }
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    // Drops the bindings and any rows not read, so that the cache can lend the statement again.
    virtual void Reset() = 0;
};

}  // namespace server::store
