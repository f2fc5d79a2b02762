#include "server/store/AuditFingerprint.h"

#include <sqlite3.h>

#include <cstring>
#include <random>

namespace server::store {

namespace {

// The finaliser of SplitMix64: a bijection of 64-bit words whose every output bit depends on every input bit.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Each type absorbs its words with a constant of its own, so that values of different types never read
// as the same words: the integer 5 and the text "5" hash apart.
enum Tag : std::uint64_t {
    kInteger = 0x9e3779b97f4a7c15ULL,
    kReal = 0xc2b2ae3d27d4eb4fULL,
    kTextLength = 0x165667b19e3779f9ULL,
    kBlobLength = 0xd6e8feb86659fd93ULL,
    kBytes = 0x85ebca77c2b2ae63ULL,
    kNull = 0x27d4eb2f165667c5ULL,
};

std::uint64_t Absorb(std::uint64_t state, std::uint64_t word, Tag tag) { return Mix((state ^ word) + tag); }

std::uint64_t AbsorbBytes(std::uint64_t state, const void* data, std::size_t size, Tag length) {
    // The length first, so that no two texts read as the same padded words.
    state = Absorb(state, size, length);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t at = 0; at < size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, size - at < 8 ? size - at : 8);
        state = Absorb(state, word, kBytes);
    }
    return state;
}

std::uint64_t AbsorbValue(std::uint64_t state, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return Absorb(state, static_cast<std::uint64_t>(sqlite3_value_int64(value)), kInteger);
        case SQLITE_FLOAT: {
            const double real = sqlite3_value_double(value);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            return Absorb(state, bits, kReal);
        }
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_value_text(value);
            return AbsorbBytes(state, text, static_cast<std::size_t>(sqlite3_value_bytes(value)), kTextLength);
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_value_blob(value);
            return AbsorbBytes(state, blob, static_cast<std::size_t>(sqlite3_value_bytes(value)), kBlobLength);
        }
        default: return Absorb(state, 0, kNull);
    }
}

void Step(sqlite3_context* context, int count, sqlite3_value** values) {
    if (count < 1) {
        sqlite3_result_error(context, "audit_fingerprint needs a measure", -1);
        return;
    }
    // Rows without a measure are not counted, so that CASE expressions can leave rows out.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) return;
    auto* sum = static_cast<std::uint64_t*>(sqlite3_aggregate_context(context, sizeof(std::uint64_t)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const auto* fingerprint = static_cast<const AuditFingerprint*>(sqlite3_user_data(context));
    *sum += static_cast<std::uint64_t>(sqlite3_value_int64(values[0])) * fingerprint->Hash(values + 1, count - 1);
}

void Final(sqlite3_context* context) {
    const auto* sum = static_cast<const std::uint64_t*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? static_cast<sqlite3_int64>(*sum) : 0);
}

void FreeFingerprint(void* fingerprint) { delete static_cast<AuditFingerprint*>(fingerprint); }

}  // namespace

AuditFingerprint AuditFingerprint::WithRandomKey() {
    std::random_device entropy;
    return AuditFingerprint((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
}

std::uint64_t AuditFingerprint::Hash(sqlite3_value* const* values, int count) const {
    std::uint64_t state = key_;
    for (int i = 0; i < count; ++i) state = AbsorbValue(state, values[i]);
    return Mix(state) | 1;
}

void AuditFingerprint::Define(SqliteConnection& connection) const {
    connection.DefineAggregate(kFunction, new AuditFingerprint(*this), &Step, &Final, &FreeFingerprint);
}

}  // namespace server::store
