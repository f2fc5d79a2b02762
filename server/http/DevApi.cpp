/*
 * Plays the SMS gateway and the identity provider for development. Otp reads back the latest
 * message kept for a number, and Identity has the identity service sign a profile built from the
 * query. Both look at the peer before anything else and answer 404 to one that is not loopback,
 * and both check their parameters before using them.
 */
#include "server/http/DevApi.h"

#include "server/auth/Secrets.h"
#include "server/http/Answers.h"
#include "server/http/InputRules.h"

namespace server::http {

void DevApi::Register(net::Router& router) {
    router.Add("GET", "/dev/otp", [this](const net::HttpRequest& r) { return Otp(r); });
    router.Add("GET", "/dev/identity", [this](const net::HttpRequest& r) { return Identity(r); });
}

net::HttpResponse DevApi::Otp(const net::HttpRequest& request) const {
    // A remote peer and an absent outbox get the same 404, so the answer does not tell which it
    // was.
    if (!request.peerIsLoopback || !outbox_) return net::HttpResponse::JsonError(404, "Not found");
    const auto mobile = request.QueryParameter("mobile");
    if (!mobile || !InputRules::IsMobile(*mobile))
        return net::HttpResponse::JsonError(400, "Give a 10-digit mobile number");
    const auto message = outbox_->Latest(*mobile);
    if (!message) return Answers::Refused("Nothing was sent to this number");
    const bool isOtp = message->kind == auth::OtpMessageKind::Otp;
    nlohmann::json result = {{"mobile", *mobile}, {"kind", isOtp ? "otp" : "temporaryPassword"}};
    // The member name follows the kind of message, so a reader must look at kind to know whether
    // to read otp or password.
    result[isOtp ? "otp" : "password"] = message->secret;
    return Answers::Ok({{"status", true}, {"success", 1}, {"result", result}});
}

net::HttpResponse DevApi::Identity(const net::HttpRequest& request) const {
    if (!request.peerIsLoopback) return net::HttpResponse::JsonError(404, "Not found");
    auth::IdentityProfile profile;
    // A missing provider means facebook. The other members become empty text, which is allowed for
    // email and id but not for the name, since IsDisplayName refuses zero characters.
    profile.provider = request.QueryParameter("provider").value_or("facebook");
    profile.name = request.QueryParameter("name").value_or("");
    profile.email = request.QueryParameter("email").value_or("");
    profile.id = request.QueryParameter("id").value_or("");
    if (profile.provider != "facebook" && profile.provider != "google") {
        return net::HttpResponse::JsonError(400, "provider must be facebook or google");
    }
    if (!InputRules::IsDisplayName(profile.name) || profile.email.size() > 100 ||
        !InputRules::IsPlainText(profile.email)) {
        return net::HttpResponse::JsonError(400, "Give a name (1 to 50 characters) and optionally an email");
    }
    if (profile.id.empty()) {
        // The same test profile always gets the same id, as a real provider would give it.
        const std::string digest =
            auth::Secrets::Sha256Hex(profile.provider + "|" + profile.name + "|" + profile.email);
        // Fourteen hex digits are 56 bits, so the number fits the 64 bits of stoull and has at
        // most 17 decimal digits, well within the 64 characters allowed below. A digest starting
        // 0000000000001f would give the id "31".
        profile.id = std::to_string(std::stoull(digest.substr(0, 14), nullptr, 16));
    }
    // Checked after the derivation, so a given id and a derived one pass the same rule before
    // signing.
    if (!InputRules::IsIdentifier(profile.id, 64))
        return net::HttpResponse::JsonError(400, "id must be letters and digits");
    const std::string assertion = services_.identities.Issue(profile);
    const nlohmann::json result = {
        {"provider", profile.provider}, {"id", profile.id},
        {"name", profile.name},         {"email", profile.email},
        {"assertion", assertion},       {"expiresIn", auth::IdentityAssertions::kLifetimeSeconds}};
    return Answers::Ok({{"status", true}, {"success", 1}, {"result", result}});
}

}  // namespace server::http
