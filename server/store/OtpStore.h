#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

struct OtpRecord {
    std::string codeHash;
    std::int64_t sentAt = 0;
    std::int64_t expiresAt = 0;
    int tries = 0;
    std::optional<std::int64_t> accountId;  // who held the number when the code was sent
};

// The one pending code per mobile number, bound to whoever held the number when it was sent.
class OtpStore {
public:
    explicit OtpStore(Connection& connection) : connection_(connection) {}

    std::optional<OtpRecord> Find(const std::string& mobile);
    // The new code of the number, bound to the account or registration that holds the number now.
    void Replace(const std::string& mobile, const OtpRecord& record);
    void CountTry(const std::string& mobile);
    void Remove(const std::string& mobile);

private:
    Connection& connection_;
};

}  // namespace server::store
