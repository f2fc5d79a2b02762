/*
 * Builds the player's stored record, whose member names GetPlayerPersonalDetails looks up one by
 * one; it rejects a record that lacks one, so both lists must change together.
 */
#include "core/PlayerPersonalDetails.h"

platform::Json PlayerPersonalDetails::ToStoredJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["userName"] = userName;
    json["emailId"] = emailId;
    json["mobileNo"] = mobileNo;
    json["password"] = "";
    json["referralCode"] = referralCode;
    json["socialId"] = socialId;
    json["coins"] = coins;
    json["bonus"] = bonus;
    json["winWallet"] = winWallet;
    json["mainWallet"] = mainWallet;
    json["loginType"] = ToNumber(loginType);
    json["isKycApproved"] = isKycApproved;
    json["isMobileVerified"] = isMobileVerified;
    return json;
}
