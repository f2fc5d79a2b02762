#pragma once

#include "platform/Json.h"

#include <optional>
#include <string>

// The body of SetKycDetails. One item goes per request (the Aadhaar number with its two photos, the PAN
// with its photo, the bank details, or a new mobile number); the keys of the other items stay empty. The
// photos are PNG pictures in standard Base64. The two user names are never filled and are written as null.
struct AddKycData {
    std::string userId;
    std::string mobile;
    std::optional<std::string> aadharUserName;
    std::optional<std::string> panUserName;
    std::string aadharNo;
    std::string panNo;
    std::string aadharFrontImg;
    std::string aadharBackImg;
    std::string panImg;
    std::string accno;
    std::string accHolderName;
    std::string ifsc;
    std::string bankName;
    std::string bankCity;

    platform::Json ToJson() const;
};
