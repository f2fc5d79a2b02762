/*
 * Turns an identity profile into a signed text and back. Issue sets the expiry, encodes the
 * profile and signs the encoded body; Read checks the length and the signature before it decodes
 * anything, so the JSON parser sees only bodies signed with this key. Verify and Names both build
 * on Read: the first adds the expiry check, the second compares the id.
 */
#include "server/auth/IdentityAssertions.h"

#include <nlohmann/json.hpp>

#include "server/auth/Secrets.h"

namespace server::auth {

std::string IdentityAssertions::Issue(IdentityProfile profile) const {
    // Replaces any expiry the caller set. Issued at second 1000, an assertion expires at 1600:
    // Verify accepts it at 1599 and refuses it at 1600.
    profile.expiresAt = clock_.NowSeconds() + kLifetimeSeconds;
    const nlohmann::json payload = {{"provider", profile.provider}, {"id", profile.id},
                                    {"name", profile.name},         {"email", profile.email},
                                    {"picture", profile.picture},   {"exp", profile.expiresAt}};
    const std::string body = Secrets::Base64Url(payload.dump());
    // The "identity:" prefix is part of the signed text and must stay the same in Read, or no
    // assertion verifies.
    return body + "." + Secrets::Base64Url(Secrets::HmacSha256(key_, "identity:" + body));
}

std::optional<IdentityProfile> IdentityAssertions::Verify(const std::string& assertion,
                                                          const std::string& provider) const {
    auto profile = Read(assertion, provider);
    if (!profile || clock_.NowSeconds() >= profile->expiresAt) return std::nullopt;
    return profile;
}

bool IdentityAssertions::Names(const std::string& assertion, const std::string& provider, const std::string& id) const {
    const auto profile = Read(assertion, provider);
    return profile && profile->id == id;
}

std::optional<IdentityProfile> IdentityAssertions::Read(const std::string& assertion,
                                                        const std::string& provider) const {
    if (assertion.size() > 4096) return std::nullopt;
    // The base64url alphabet has no dot, so the first one ends the body.
    const auto dot = assertion.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string body = assertion.substr(0, dot);
    const auto signature = Secrets::FromBase64Url(assertion.substr(dot + 1));
    if (!signature || !Secrets::EqualInConstantTime(*signature, Secrets::HmacSha256(key_, "identity:" + body))) {
        return std::nullopt;
    }
    const auto text = Secrets::FromBase64Url(body);
    if (!text) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which the object check turns away.
    const auto payload = nlohmann::json::parse(*text, nullptr, false);
    if (!payload.is_object()) return std::nullopt;
    IdentityProfile profile;
    // The defaults stand in for missing keys only; value() throws on a type mismatch, so these
    // types must follow what Issue writes.
    profile.provider = payload.value("provider", "");
    profile.id = payload.value("id", "");
    profile.name = payload.value("name", "");
    profile.email = payload.value("email", "");
    profile.picture = payload.value("picture", "");
    profile.expiresAt = payload.value("exp", std::int64_t{0});
    if (profile.provider != provider || profile.id.empty()) return std::nullopt;
    return profile;
}

}  // namespace server::auth
