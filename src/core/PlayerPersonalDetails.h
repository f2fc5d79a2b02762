#pragma once

#include "core/GameEnums.h"
#include "platform/Json.h"

#include <string>

// The logged-in player, or the guest when userId is empty. Balances are decimal text ("000" when empty).
struct PlayerPersonalDetails {
    std::string userId;
    std::string userName = "Guest";
    std::string emailId;
    std::string mobileNo;
    std::string password;  // held in the protected credential entry, never in the stored text
    std::string referralCode;
    std::string socialId;
    std::string coins = "000";
    std::string bonus = "000";
    std::string winWallet = "000";
    std::string mainWallet = "000";
    LoginType loginType = LoginType::custom;
    bool isKycApproved = false;
    bool isMobileVerified = false;

    bool IsLoggedIn() const { return !userId.empty(); }
    // The record's members in field order; the password member is always empty.
    platform::Json ToStoredJson() const;
};
