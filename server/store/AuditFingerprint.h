#pragma once

#include <cstdint>

#include "server/store/SqliteConnection.h"

namespace server::store {

// What lets two sources of money be compared with one pass over each and no sort or join: the SQL aggregate
// audit_fingerprint(measure, key...) adds measure × H(key...) over the rows, modulo 2^64, where H is an odd
// hash of the keys' types and values under a key of 64 random bits.
//
// Two sources whose measures add up to the same total for every key give the same fingerprint, whatever
// the order of their rows or how a key's total is split among rows. A single key whose totals differ by
// less than 2^63 always changes it (the hash is odd); differences at several keys cancel only by chance,
// about once in 2^64, and nobody can aim for that without the random key. With the measure 1 and the
// amount among the keys, it compares the rows themselves: each row once, with its amount.
class AuditFingerprint {
public:
    static constexpr const char* kFunction = "audit_fingerprint";

    explicit AuditFingerprint(std::uint64_t key) : key_(key) {}
    static AuditFingerprint WithRandomKey();

    // H of these values, in order; the integer 5 and the text "5" hash apart.
    std::uint64_t Hash(sqlite3_value* const* values, int count) const;
    // Defines audit_fingerprint on this connection with this key.
    void Define(SqliteConnection& connection) const;

private:
    std::uint64_t key_;
};

}  // namespace server::store
