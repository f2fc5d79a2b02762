#pragma once

#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"

#include <optional>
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
    // The registration screens' reading: `response` when the answer has a member of that name (the back end
    // puts the account refusals there), else `message`; empty when the chosen member is no text.
    static std::string FailureText(const platform::Json& answer);
    // The start-up's reading: `response` when the answer's text mentions "response" anywhere, else
    // `message`; nothing when the chosen member is missing, which ends the answer's handling.
    static std::optional<std::string> StartUpFailureText(const std::string& answerText, const platform::Json& answer);

    enum class Applied { Completely, Partly, Nothing };
    // Applies `result` member by member: a member that is missing ends the applying there, keeping what was
    // already changed; a null one is skipped. Registration answers carry no wallets (`withWallets` false). The
    // bonus, read last, is taken when the answer has it and missed by no one when it has not.
    static Applied ApplyResult(const platform::Json& answer, PlayerPersonalDetails& details, bool withWallets = true);
};
