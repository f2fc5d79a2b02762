#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace server::auth {

// Checks passwords against their Argon2 hashes, every check at the cost of one verification: a try that
// names no account, or an account without a password, is checked against a dummy hash of the same limits.
// Otherwise the time of a refusal would tell anyone which numbers and e-mails have accounts. Runs only on
// the HashingPool, like the hash itself.
class PasswordVerifier {
public:
    // Whether the password is the one of the hash; always false without a hash, after the same work.
    [[nodiscard]] bool Matches(const std::optional<std::string>& encodedHash, const std::string& password) const;
    // Verifications run since the start, for tests and the operator.
    std::uint64_t Verifications() const { return verifications_.load(); }

private:
    std::string DummyHash() const;

    mutable std::mutex dummyMutex_;
    mutable std::string dummyHash_;  // made by the first check of any kind, so that none of them costs more
    mutable std::atomic<std::uint64_t> verifications_{0};
};

}  // namespace server::auth
