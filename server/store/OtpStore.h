#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

struct OtpRecord {
    std::string codeHash;  // empty once the code was used
    std::int64_t sentAt = 0;
    std::int64_t expiresAt = 0;
    int tries = 0;
    std::optional<std::int64_t> accountId;  // who held the number when the code was sent
    // The number's day, from its first code after the last day ended: codes sent and wrong tries in it.
    std::int64_t dayStartedAt = 0;
    int sentToday = 0;
    int wrongToday = 0;
};

// The one pending code per mobile number, bound to whoever held the number when it was sent, and the
// number's counts of the day, which outlive its codes.
class OtpStore {
public:
    explicit OtpStore(Connection& connection) : connection_(connection) {}

    std::optional<OtpRecord> Find(const std::string& mobile);
    // The new code of the number with its day's counts, bound to the record's accountId when it has one (an
    // account moving onto a number another holds), otherwise to the account or registration that holds the
    // number now.
    void Replace(const std::string& mobile, const OtpRecord& record);
    void CountWrongTry(const std::string& mobile);
    // The code is used: it confirms nothing more, the next may be sent at once (no code is pending to be
    // replaced), and the day's counts stay.
    void Consume(const std::string& mobile);

private:
    Connection& connection_;
};

}  // namespace server::store
