#include "server/auth/PasswordHasher.h"

#include <sodium.h>

namespace server::auth {

class PasswordHasher::Slot {
public:
    explicit Slot(PasswordHasher& owner) : owner_(owner) {
        std::unique_lock lock(owner_.mutex_);
        owner_.freed_.wait(lock, [this] { return owner_.freeSlots_ > 0; });
        --owner_.freeSlots_;
    }
    ~Slot() {
        {
            std::lock_guard lock(owner_.mutex_);
            ++owner_.freeSlots_;
        }
        owner_.freed_.notify_one();
    }

private:
    PasswordHasher& owner_;
};

PasswordHasher::PasswordHasher(int concurrentHashes) : freeSlots_(concurrentHashes < 1 ? 1 : concurrentHashes) {}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) {
    Slot slot(*this);
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(encoded);
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) {
    if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
    Slot slot(*this);
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace server::auth
