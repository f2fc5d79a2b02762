/*
 * Checks one KYC item and builds the request body for it; sending is left to the caller. Adhar,
 * Pan and Bank work alike: the mobile number must be verified, then the item's own checks run in
 * order, and the first failure returns its message without a body. BodyFor then starts the body
 * with the player's id and number, and EncodePhoto adds any photos. Mobile makes no checks and
 * returns its body directly.
 */
#include "wallet/KycSubmission.h"

#include "services/Utility.h"
#include "wallet/KycPhotoRule.h"

namespace {

constexpr const char* VerifyMobileFirst = "Please verify your mobile number.";

KycSubmission::Outcome Refused(std::string message) { return {std::move(message), std::nullopt}; }

}  // namespace

AddKycData KycSubmission::BodyFor(const Player& player) {
    AddKycData body;
    body.userId = player.userId;
    // This is the number on the player's record; Mobile below puts the new number in the same
    // member instead.
    body.mobile = player.mobileNo;
    return body;
}

// Returns empty text when the photo is accepted, and writes `field` only then. The limit is
// inclusive: a PNG of 3 * 1024 * 1024 = 3145728 bytes passes, one byte more is refused.
std::string KycSubmission::EncodePhoto(const PhotoSlot& slot, const char* photoName, std::string& field) {
    KycPhotoRule::Encoded photo = KycPhotoRule::Encode(slot.shown);
    if (photo.IsTooLarge()) {
        return std::string("The ") + photoName + " photo is larger than " + KycPhotoRule::MaxPhotoText +
               ", please choose a smaller one.";
    }
    field = std::move(photo.base64);
    return "";
}

KycSubmission::Outcome KycSubmission::Adhar(const KycDetails2& kyc, const Player& player, const PhotoSlot& front,
                                            const PhotoSlot& back) {
    if (!kyc.isMobileVerified) return Refused(VerifyMobileFirst);
    // EncodePhoto takes whatever the slot shows at this moment, so during a download the body
    // could carry a picture that is about to be replaced.
    if (front.isDownloading || back.isDownloading) return Refused("Please wait until adhar details download");
    if (!Utility::IsValidAdharNo(kyc.adharNo)) return Refused("Please enter valid adhar no.");
    AddKycData body = BodyFor(player);
    body.aadharNo = kyc.adharNo;
    // Each photo is measured on its own: a front and a back of 2 MB each both pass, although
    // together they exceed 3 MB. A refused photo drops the half-filled body.
    if (std::string refused = EncodePhoto(front, "Adhar front", body.aadharFrontImg); !refused.empty())
        return Refused(refused);
    if (std::string refused = EncodePhoto(back, "Adhar back", body.aadharBackImg); !refused.empty())
        return Refused(refused);
    return {"", std::move(body)};
}

KycSubmission::Outcome KycSubmission::Pan(const KycDetails2& kyc, const Player& player, const PhotoSlot& front) {
    if (!kyc.isMobileVerified) return Refused(VerifyMobileFirst);
    if (front.isDownloading) return Refused("Please wait until Pan details download");
    if (!Utility::IsValidPanNo(kyc.panNo)) return Refused("Please enter valid Pan no.");
    AddKycData body = BodyFor(player);
    body.panNo = kyc.panNo;
    if (std::string refused = EncodePhoto(front, "Pan", body.panImg); !refused.empty()) return Refused(refused);
    return {"", std::move(body)};
}

KycSubmission::Outcome KycSubmission::Bank(const KycDetails2& kyc, const Player& player) {
    // The checks return one by one, so with several bad fields the player reads about the first
    // one only.
    if (!kyc.isMobileVerified) return Refused(VerifyMobileFirst);
    if (!Utility::IsValidAccountHolderName(kyc.accountHolderName))
        return Refused("Please enter valid account holder name.");
    if (!Utility::IsValidAccountNo(kyc.accountNo)) return Refused("Please enter valid account no.");
    if (!Utility::IsValidIFSC(kyc.ifscCode)) return Refused("Please enter valid IFSC code.");
    if (!Utility::IsValidBannkName(kyc.bankName)) return Refused("Please enter valid bank name.");
    if (!Utility::IsValidbankAddress(kyc.bankAddress)) return Refused("Please enter valid bank address.");
    AddKycData body = BodyFor(player);
    body.accHolderName = kyc.accountHolderName;
    body.accno = kyc.accountNo;
    body.ifsc = kyc.ifscCode;
    body.bankName = kyc.bankName;
    body.bankCity = kyc.bankAddress;
    return {"", std::move(body)};
}

AddKycData KycSubmission::Mobile(const std::string& userId, const std::string& newMobile) {
    AddKycData body;
    body.userId = userId;
    body.mobile = newMobile;
    return body;
}
