#pragma once

#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"

#include <string>

// The stored-credentials login that five screens share (start-up, registration after the OTP, the match's
// balance refresh, the wallet and the withdrawal): the body it sends and how its answer changes the player's
// record. The caller sends the body as RequestType::Login and stores the record afterwards.
class LoginExchange {
public:
    static constexpr const char* DeviceIdNotMatched = "Device Id not matched";
    static constexpr const char* UserNotVerified = "User Not Verified";
    static constexpr const char* UserBlocked = "User is blocked by admin";
    static constexpr const char* DataNotFound = "Data not found";
    static constexpr const char* IncorrectCredentials = "Incorrect email or password";

    // email (the social id for a Facebook or Google account, the mobile number for a custom one),
    // password, LoginType, deviceId, in that order.
    static platform::Json Body(const PlayerPersonalDetails& details, const std::string& deviceId);
    static platform::Json Body(const std::string& email, const std::string& password, LoginType loginType,
                               const std::string& deviceId);

    // `status` is JSON true (start-up, registration, wallet, withdrawal).
    static bool IsSuccess(const platform::Json& answer);
    // `success` is the integer 1 (the match's refresh).
    static bool IsSuccessCode(const platform::Json& answer);
    // `message`, else `response`; empty when neither is a text.
    static std::string FailureText(const platform::Json& answer);

    enum class Applied { Completely, Partly, Nothing };
    // Applies `result` member by member: a member that is missing ends the applying there, keeping what was
    // already changed; a null one is skipped. Registration answers carry no wallets (`withWallets` false).
    static Applied ApplyResult(const platform::Json& answer, PlayerPersonalDetails& details, bool withWallets = true);
};
