#pragma once

#include "core/PlayerPersonalDetails.h"
#include "platform/Device.h"
#include "platform/Json.h"

#include <string>

// The bodies of the account requests that the start-up and the registration screens send besides the login
// (sign-up, OTP, resend, forgotten password, device move, change of number), and how a device move's answer
// changes the player's record. Members are listed in the order the web API reads them.
class AccountRequests {
public:
    static constexpr const char* OtpSentText = "OTP is sent on your mobile number, Please verify OTP";
    static constexpr const char* CountryName = "India";

    // userName, email, mobile, referalCode, country_name, password, socialId, registrationType, then the
    // device: deviceId, deviceName, deviceOs, deviceRam, deviceModel, deviceProcessor.
    static platform::Json RegistrationBody(const PlayerPersonalDetails& details, const std::string& registrationType,
                                           const platform::DeviceDetails& device);
    // The login's four members (email, password, LoginType, deviceId), then the device's details.
    static platform::Json UpdateDeviceIdBody(const PlayerPersonalDetails& details,
                                             const platform::DeviceDetails& device);
    static platform::Json UpdateProfileBody(const PlayerPersonalDetails& details);
    static platform::Json OtpBody(const std::string& mobile, const std::string& otp);
    // {"mobile":"..."} put together by hand: the number goes in as typed, unescaped.
    static std::string MobileBody(const std::string& mobile);

    // A device move's `result`: userId always, name, e-mail, social id, mobile and referral code when not
    // empty, coins from availableBalance (else "0"); wallets and KYC stay. False when a member is missing,
    // which ends the handling (what was applied stays).
    static bool ApplyDeviceMove(const platform::Json& answer, PlayerPersonalDetails& details);

    // The system's browser, as the settings name it; a failure is logged.
    static void OpenInBrowser(const std::string& address);
};
