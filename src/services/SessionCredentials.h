#pragma once

#include "platform/CredentialStore.h"

#include <filesystem>
#include <string>

// The web API's session token and the account it was issued to, kept in a protected credential entry beside
// the password so that a restart stays signed in. The token never appears in a log line or an error text.
class SessionCredentials {
public:
    explicit SessionCredentials(std::filesystem::path file) : store_(std::move(file)) {}

    // Reads the entry; an unreadable or damaged one counts as no session (logged, without its contents).
    void Load();
    bool HasToken() const { return !token_.empty(); }
    const std::string& Token() const { return token_; }
    const std::string& OwnerUserId() const { return ownerUserId_; }

    // Both return an empty text on success, else the reason; memory follows even when the disk does not.
    std::string Keep(std::string ownerUserId, std::string token);
    std::string Forget();

private:
    platform::CredentialStore store_;
    std::string ownerUserId_;
    std::string token_;
};
