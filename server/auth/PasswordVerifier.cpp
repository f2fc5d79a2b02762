#include "server/auth/PasswordVerifier.h"

#include "server/auth/PasswordHasher.h"
#include "server/auth/Secrets.h"

namespace server::auth {

bool PasswordVerifier::Matches(const std::optional<std::string>& encodedHash, const std::string& password) const {
    const std::string dummy = DummyHash();
    ++verifications_;
    if (!encodedHash) {
        // Its answer is thrown away: only its cost matters.
        static_cast<void>(PasswordHasher::Verify(dummy, password));
        return false;
    }
    return PasswordHasher::Verify(*encodedHash, password);
}

std::string PasswordVerifier::DummyHash() const {
    std::lock_guard lock(dummyMutex_);
    // Nobody knows its password, and a hash that could not be made (memory short) is tried again next time.
    if (dummyHash_.empty()) dummyHash_ = PasswordHasher::Hash(Secrets::RandomCode(32)).value_or("");
    return dummyHash_;
}

}  // namespace server::auth
