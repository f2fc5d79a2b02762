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
};

// The one pending code per mobile number.
class OtpStore {
public:
    explicit OtpStore(Connection& connection) : connection_(connection) {}

    std::optional<OtpRecord> Find(const std::string& mobile);
    void Replace(const std::string& mobile, const OtpRecord& record);
    void CountTry(const std::string& mobile);
    void Remove(const std::string& mobile);

private:
    Connection& connection_;
};

}  // namespace server::store
