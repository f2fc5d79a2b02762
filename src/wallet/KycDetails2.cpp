/*
 * Reads a KYC answer into a record in two passes: first the success flag, the `data` object and
 * the presence of each name in Members are checked, then the values are copied. Because the checks
 * come before the first write, a refused answer cannot leave the player's record half changed.
 * Document and bank statuses go through StatusOf, and their verified flags are derived from the
 * result.
 */
#include "wallet/KycDetails2.h"

namespace {

std::string TextOf(const platform::Json& data, const char* member) {
    return platform::MemberText(data, member).value_or("");
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Every member of `data` the record is read from; an answer that lacks one is not read at all.
constexpr const char* Members[] = {"kyc_status",
                                   "adharCard_no",
                                   "panCard_no",
                                   "adharFron_img",
                                   "adharBack_img",
                                   "pan_img",
                                   "bank_name",
                                   "accno",
                                   "ifsc",
                                   "bank_city",
                                   "acc_holderName",
                                   "is_mobileVerified",
                                   "is_aadharVerified",
                                   "is_panVerified",
                                   "is_bankVerified",
                                   "aadharRejectionReason",
                                   "panRejectionReason",
                                   "bankRejectionReason"};

}  // namespace

std::string KycDetails2::StatusOf(const std::string& text) {
    // The search is case-sensitive: "Rejected: blurred" stays as it is, while "", "verified" and
    // "In review" give "Pending".
    return Contains(text, "Verified") || Contains(text, "Rejected") ? text : "Pending";
}

std::optional<KycDetails2> KycDetails2::FromAnswer(const platform::Json& answer, PlayerPersonalDetails& player) {
    const platform::Json* success = platform::FindMember(answer, "success");
    if (!success || platform::JsonInteger(*success) != 1) return std::nullopt;
    const platform::Json* data = platform::FindMember(answer, "data");
    if (!data || !data->is_object()) return std::nullopt;
    // Only presence is asked here; a null value passes and TextOf later makes it empty text. A
    // member read below but not listed in Members would turn into empty text unnoticed when the
    // answer lacks it.
    for (const char* member : Members) {
        if (!platform::FindMember(*data, member)) return std::nullopt;
    }

    KycDetails2 details;
    // The id comes from the player, not from the answer, and it is what makes IsFetched true.
    details.userId = player.userId;
    player.isKycApproved = Contains(TextOf(*data, "kyc_status"), "Verified");
    details.adharNo = TextOf(*data, "adharCard_no");
    details.panNo = TextOf(*data, "panCard_no");
    details.adharFrontImageURL = TextOf(*data, "adharFron_img");
    details.adharBackImageURL = TextOf(*data, "adharBack_img");
    details.panImageURL = TextOf(*data, "pan_img");
    details.bankName = TextOf(*data, "bank_name");
    details.accountNo = TextOf(*data, "accno");
    details.ifscCode = TextOf(*data, "ifsc");
    details.bankAddress = TextOf(*data, "bank_city");
    details.accountHolderName = TextOf(*data, "acc_holderName");
    details.isMobileVerified = Contains(TextOf(*data, "is_mobileVerified"), "Yes");
    // The mobile number has only a yes or no in the answer, so its status is made up here and is
    // never "Rejected".
    details.mobileStatus = details.isMobileVerified ? "Verified" : "Pending";
    details.adharStatus = StatusOf(TextOf(*data, "is_aadharVerified"));
    details.panStatus = StatusOf(TextOf(*data, "is_panVerified"));
    details.bankStatus = StatusOf(TextOf(*data, "is_bankVerified"));
    // Taken from the status already passed through StatusOf, so an unknown text, now "Pending",
    // gives false.
    details.isAdharVerified = Contains(details.adharStatus, "Verified");
    details.isPanVerified = Contains(details.panStatus, "Verified");
    details.isBankVerified = Contains(details.bankStatus, "Verified");
    details.adharRejectionMessage = TextOf(*data, "aadharRejectionReason");
    details.panRejectionMessage = TextOf(*data, "panRejectionReason");
    details.bankRejectionMessage = TextOf(*data, "bankRejectionReason");
    return details;
}
