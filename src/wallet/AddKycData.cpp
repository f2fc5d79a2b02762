/*
 * Writes every key on each call, so that unset fields still appear in the JSON.
 */
#include "wallet/AddKycData.h"

namespace {

platform::Json TextOrNull(const std::optional<std::string>& text) {
    // Both branches are Json so that the conditional has a single type. A string that is present
    // but empty stays "" and does not become null.
    return text ? platform::Json(*text) : platform::Json(nullptr);
}

}  // namespace

platform::Json AddKycData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["mobile"] = mobile;
    json["aadharUserName"] = TextOrNull(aadharUserName);
    json["panUserName"] = TextOrNull(panUserName);
    json["aadharNo"] = aadharNo;
    json["panNo"] = panNo;
    json["aadharFrontImg"] = aadharFrontImg;
    json["aadharBackImg"] = aadharBackImg;
    json["panImg"] = panImg;
    json["accno"] = accno;
    json["accHolderName"] = accHolderName;
    json["ifsc"] = ifsc;
    json["bankName"] = bankName;
    json["bankCity"] = bankCity;
    return json;
}
