#pragma once

#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"
#include "platform/Picture.h"

#include <optional>
#include <string>

// The player's KYC state as the payment API last reported it: the mobile number, the identity document and
// the bank details, each with its status and the operator's reason for a rejection. A record with a
// userId counts as fetched. The withdrawal screen reads the bank details from it; the KYC tab all of it.
struct KycDetails2 {
    std::string userId;
    std::string adharNo;
    std::string panNo;
    bool isMobileVerified = false;
    bool isAdharVerified = false;
    bool isPanVerified = false;
    bool isBankVerified = false;
    platform::PictureRef adharFrontImage;
    platform::PictureRef adharBackImage;
    platform::PictureRef panImage;
    std::string adharFrontImageURL;
    std::string adharBackImageURL;
    std::string panImageURL;
    std::string bankName;
    std::string accountNo;
    std::string ifscCode;
    std::string bankAddress;
    std::string accountHolderName;
    std::string mobileStatus;
    std::string adharStatus;
    std::string panStatus;
    std::string bankStatus;
    std::string adharRejectionMessage;
    std::string panRejectionMessage;
    std::string bankRejectionMessage;

    bool IsFetched() const { return !userId.empty(); }

    // The `data` object of a GetKycDetails answer whose `success` is 1, read for the player; a null member
    // reads as empty text (a null status as "Pending"). Whether the whole KYC is approved goes into the
    // player's record (`kyc_status` containing "Verified"); the caller stores the record. Nothing, and the
    // record untouched, when the answer is not a found KYC or `data` lacks a member.
    static std::optional<KycDetails2> FromAnswer(const platform::Json& answer, PlayerPersonalDetails& player);
    // A status text that says "Verified" or "Rejected" is kept as it came; every other reads as "Pending".
    static std::string StatusOf(const std::string& text);
};
