/*
 * Keeps one stored JSON entry, with the members userId and token, mirrored in two strings in
 * memory. Load fills both strings or neither, while Keep and Forget change memory first and the
 * store second, so the getters answer without touching the store.
 */
#include "services/SessionCredentials.h"

#include "platform/Json.h"
#include "platform/Log.h"

void SessionCredentials::Load() {
    ownerUserId_.clear();
    token_.clear();
    platform::CredentialReadResult stored = store_.Read();
    if (!stored.ok()) {
        platform::LogWarning("the web session cannot be read (" + stored.error + "); the next login starts a new one");
        return;
    }
    // An empty entry means there is no session and returns quietly; only text that lacks either
    // member gets the warning below.
    if (stored.value.empty()) return;
    platform::JsonResult parsed = platform::ParseJson(stored.value);
    std::optional<std::string> owner = parsed.ok() ? platform::MemberText(parsed.value, "userId") : std::nullopt;
    std::optional<std::string> token = parsed.ok() ? platform::MemberText(parsed.value, "token") : std::nullopt;
    if (!owner || !token) {
        platform::LogWarning("the stored web session is damaged; the next login starts a new one");
        return;
    }
    ownerUserId_ = *owner;
    token_ = *token;
}

std::string SessionCredentials::Keep(std::string ownerUserId, std::string token) {
    ownerUserId_ = std::move(ownerUserId);
    token_ = std::move(token);
    platform::Json entry = platform::Json::object();
    entry["userId"] = ownerUserId_;
    entry["token"] = token_;
    return store_.Write(platform::WriteJson(entry));
}

std::string SessionCredentials::Forget() {
    ownerUserId_.clear();
    token_.clear();
    return store_.Clear();
}
