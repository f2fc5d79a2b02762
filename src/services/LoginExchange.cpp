/*
 * Builds the login request and reads its answer into the player's record. A caller sends Body,
 * tests the answer with the success check that fits its endpoint, and then either applies the
 * result or asks for the failure text. ApplyResult changes the record in place and in a fixed
 * order, so an incomplete answer can leave it partly updated.
 */
#include "services/LoginExchange.h"

#include <optional>

namespace {

// A member's state as the rules see it: missing (stop), null or without text (skip), or its text.
struct Member {
    // Kept apart from the text because a missing member ends the applying, while a null one is
    // merely passed over.
    bool present = false;
    std::optional<std::string> text;
};

Member Read(const platform::Json& object, const char* name) {
    const platform::Json* value = platform::FindMember(object, name);
    if (!value) return {};
    return {true, platform::JsonText(*value)};
}

bool HasText(const Member& member) { return member.text && !member.text->empty(); }

}  // namespace

platform::Json LoginExchange::Body(const PlayerPersonalDetails& details, const std::string& deviceId) {
    // Facebook and Google accounts are identified by the social id; every other login type sends
    // the mobile number in the "email" member.
    bool social = details.loginType == LoginType::facebook || details.loginType == LoginType::google;
    return Body(social ? details.socialId : details.mobileNo, details.password, details.loginType, deviceId);
}

platform::Json LoginExchange::Body(const std::string& email, const std::string& password, LoginType loginType,
                                   const std::string& deviceId) {
    platform::Json body = platform::Json::object();
    body["email"] = email;
    body["password"] = password;
    body["LoginType"] = std::string(LoginTypeName(loginType));
    body["deviceId"] = deviceId;
    return body;
}

bool LoginExchange::IsSuccess(const platform::Json& answer) {
    // A missing status counts as failure.
    const platform::Json* status = platform::FindMember(answer, "status");
    return status && platform::IsJsonTrue(*status);
}

bool LoginExchange::IsSuccessCode(const platform::Json& answer) {
    const platform::Json* success = platform::FindMember(answer, "success");
    return success && platform::JsonInteger(*success) == 1;
}

std::string LoginExchange::FailureText(const platform::Json& answer) {
    // The choice depends on presence alone: a null "response" gives an empty text even when
    // "message" has one.
    const char* member = platform::FindMember(answer, "response") ? "response" : "message";
    return platform::MemberText(answer, member).value_or("");
}

std::optional<std::string> LoginExchange::StartUpFailureText(const std::string& answerText,
                                                             const platform::Json& answer) {
    // The search covers values as well as names. For {"message":"no response"} it picks
    // "response", finds no such member and returns nothing, whereas FailureText would return "no
    // response".
    const char* member = answerText.find("response") != std::string::npos ? "response" : "message";
    const platform::Json* value = platform::FindMember(answer, member);
    if (!value) return std::nullopt;
    return platform::JsonText(*value).value_or("");
}

LoginExchange::Applied LoginExchange::ApplyResult(const platform::Json& answer, PlayerPersonalDetails& details,
                                                  bool withWallets) {
    const platform::Json* result = platform::FindMember(answer, "result");
    if (!result || !result->is_object()) return Applied::Nothing;
    Member userId = Read(*result, "userId");
    // Without a usable userId nothing has been changed yet, so the record stays whole; here null
    // is treated like missing, unlike for the members below.
    if (!userId.present || !userId.text) return Applied::Nothing;
    details.userId = *userId.text;
    // Set as soon as the userId is accepted, so it holds even when the applying later stops
    // partway.
    details.isMobileVerified = true;

    Member kyc = Read(*result, "kycStatus");
    if (!kyc.present) return Applied::Partly;
    // A null kycStatus keeps the approval already known.
    if (kyc.text) details.isKycApproved = kyc.text->find("Verified") != std::string::npos;

    struct Rule {
        const char* member;
        std::string* field;
        const char* fallback;  // taken when the member is null or empty; nullptr keeps the field
        bool wallet;
    };
    // The order decides what survives an incomplete answer: if emailId is missing, the user name
    // and both wallets have been applied, while the social id, mobile number, referral code and
    // coins keep their old values.
    const Rule rules[] = {
        {"userName", &details.userName, nullptr, false},        {"mainWallet", &details.mainWallet, "000", true},
        {"winWallet", &details.winWallet, "000", true},         {"emailId", &details.emailId, nullptr, false},
        {"socialId", &details.socialId, nullptr, false},        {"mobile", &details.mobileNo, nullptr, false},
        {"referalCode", &details.referralCode, nullptr, false}, {"availableBalance", &details.coins, "0", false},
    };
    for (const Rule& rule : rules) {
        // Skipped before the member is read, so an answer without wallets does not end as Partly
        // when none were expected.
        if (rule.wallet && !withWallets) continue;
        Member member = Read(*result, rule.member);
        if (!member.present) return Applied::Partly;
        // A null or empty mainWallet becomes "000" and an empty availableBalance "0", but an empty
        // userName leaves the known name in place.
        if (HasText(member)) {
            *rule.field = *member.text;
        } else if (rule.fallback) {
            *rule.field = rule.fallback;
        }
    }
    // The bonus wallet is the one balance no screen of the login reads, but the profile shows it; an answer
    // without it leaves the last one known.
    Member bonus = Read(*result, "bonus");
    // Reached only when every required member was there; a missing bonus still counts as
    // Completely.
    if (withWallets && HasText(bonus)) details.bonus = *bonus.text;
    return Applied::Completely;
}
