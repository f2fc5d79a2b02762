#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace server::auth {

// Argon2id with libsodium's interactive limits. Each hash takes tens of milliseconds and 64 MiB, so at
// most a few run at once; the others wait their turn instead of exhausting memory.
class PasswordHasher {
public:
    explicit PasswordHasher(int concurrentHashes = 2);

    // The encoded hash (algorithm, limits, salt and digest in one text); nullopt when memory is short.
    std::optional<std::string> Hash(const std::string& password);
    bool Verify(const std::string& encodedHash, const std::string& password);

private:
    class Slot;
    std::mutex mutex_;
    std::condition_variable freed_;
    int freeSlots_;
};

}  // namespace server::auth
