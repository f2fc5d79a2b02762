/*
 * Builds the JSON bodies of the account requests from the player's details and the device, and
 * copies the answer to a device move back into those details. The body builders change nothing
 * they are given; ApplyDeviceMove writes straight into the caller's object. Opening a web address
 * goes through the WebServices instance and does nothing without one.
 */
#include "services/AccountRequests.h"

#include "core/GlobalGameManager.h"
#include "platform/Log.h"
#include "services/LoginExchange.h"
#include "services/WebServices.h"

namespace {

void AddDevice(platform::Json& body, const platform::DeviceDetails& device, bool withId) {
    // Registration needs the identifier added here, while UpdateDeviceIdBody passes false because
    // it has already handed the identifier to LoginExchange::Body. Memory is sent as text, so 4096
    // megabytes becomes "4096".
    if (withId) body["deviceId"] = device.uniqueIdentifier;
    body["deviceName"] = device.deviceName;
    body["deviceOs"] = device.operatingSystem;
    body["deviceRam"] = std::to_string(device.systemMemoryMegabytes);
    body["deviceModel"] = device.deviceName;
    body["deviceProcessor"] = device.processorType;
}

}  // namespace

platform::Json AccountRequests::RegistrationBody(const PlayerPersonalDetails& details,
                                                 const std::string& registrationType,
                                                 const platform::DeviceDetails& device) {
    platform::Json body = platform::Json::object();
    body["userName"] = details.userName;
    body["email"] = details.emailId;
    body["mobile"] = details.mobileNo;
    body["referalCode"] = details.referralCode;
    body["country_name"] = CountryName;
    body["password"] = details.password;
    body["socialId"] = details.socialId;
    body["registrationType"] = registrationType;
    AddDevice(body, device, true);
    return body;
}

platform::Json AccountRequests::UpdateDeviceIdBody(const PlayerPersonalDetails& details,
                                                   const platform::DeviceDetails& device) {
    platform::Json body = LoginExchange::Body(details, device.uniqueIdentifier);
    AddDevice(body, device, false);
    return body;
}

platform::Json AccountRequests::UpdateProfileBody(const PlayerPersonalDetails& details) {
    // The player's name is sent as "name" here but as "userName" in RegistrationBody, so the two
    // bodies cannot share their keys.
    return platform::Json{{"userId", details.userId},
                          {"name", details.userName},
                          {"email", details.emailId},
                          {"mobile", details.mobileNo},
                          {"country_name", CountryName}};
}

platform::Json AccountRequests::OtpBody(const std::string& mobile, const std::string& otp) {
    return platform::Json{{"mobile", mobile}, {"otp", otp}};
}

std::string AccountRequests::MobileBody(const std::string& mobile) { return "{\"mobile\":\"" + mobile + "\"}"; }

bool AccountRequests::ApplyDeviceMove(const platform::Json& answer, PlayerPersonalDetails& details) {
    const platform::Json* result = platform::FindMember(answer, "result");
    // Until a result object with a userId is found, the details stay untouched.
    if (!result || !result->is_object()) return false;
    std::optional<std::string> userId = platform::MemberText(*result, "userId");
    if (!userId) return false;
    details.userId = *userId;
    struct Rule {
        const char* member;
        std::string* field;
    };
    // Each rule pairs a member of the answer with a pointer into the caller's details. The
    // answer's names differ from those of the requests: the address arrives as "emailId" but is
    // sent as "email".
    const Rule rules[] = {{"userName", &details.userName},
                          {"emailId", &details.emailId},
                          {"socialId", &details.socialId},
                          {"mobile", &details.mobileNo},
                          {"referalCode", &details.referralCode}};
    for (const Rule& rule : rules) {
        const platform::Json* value = platform::FindMember(*result, rule.member);
        // An absent member ends the call with false, and fields written before it keep their new
        // values. A member that is present but empty only leaves its field as it was: with
        // "emailId" empty the old address stays, and the loop goes on to "socialId".
        if (!value) return false;
        std::optional<std::string> text = platform::JsonText(*value);
        if (text && !text->empty()) *rule.field = *text;
    }
    const platform::Json* balance = platform::FindMember(*result, "availableBalance");
    std::optional<std::string> coins = balance ? platform::JsonText(*balance) : std::nullopt;
    // Unlike the fields above, the balance does not fall back to the old value: when it is absent
    // or empty, coins becomes "0".
    details.coins = coins && !coins->empty() ? *coins : "0";
    return true;
}

void AccountRequests::OpenInBrowser(const std::string& address) {
    if (!WebServices::instance) return;
    // An empty string from Open means success; a failure is only logged, so the caller does not
    // learn of it.
    if (std::string error = WebServices::instance->Browser().Open(address); !error.empty())
        platform::LogWarning("cannot open " + address + ": " + error);
}
