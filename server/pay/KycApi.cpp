/*
 * Answers the player's KYC requests: it returns the stored record, takes in one document, bank
 * account or mobile number per request, and serves the stored photos. Get and Add read the body
 * first, then take a connection and have the authenticator turn userId into an account; Add then
 * hands over to one branch according to which fields are filled. Photo files are written before
 * the record that names them, and a later lookup turns those names into addresses that come back
 * to Photo. A change of number runs in a transaction that is committed before the code is sent.
 */
#include "server/pay/KycApi.h"

#include "server/http/AccountView.h"
#include "server/http/Answers.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/AccountStore.h"
#include "server/store/Transaction.h"

namespace server::pay {

namespace {

using http::InputRules;

// None gets wording of its own for the player; the other states go out under the name the store
// gives them.
std::string StatusText(store::KycStatus status) {
    return status == store::KycStatus::None ? "Not Submitted" : store::KycStatusName(status);
}

constexpr const char* kSubmitted = "KYC details submitted successfully";
// A photo field may be as long as the request that carries it: one over the photo limit is refused by the
// photo store with a reason the player reads, not as a malformed request.
constexpr std::size_t kPhotoFieldLength = 16 * 1024 * 1024;

}  // namespace

// The handlers capture this, so the KycApi must live as long as the router can call them. The
// photo route is a prefix because the file name follows it, and it leaves out base because
// PhotoAddress builds its addresses without base too.
void KycApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/Kyc/getKyc", [this](const net::HttpRequest& r) { return Get(r); });
    router.Add("POST", base + "/Kyc/addKyc", [this](const net::HttpRequest& r) { return Add(r); });
    router.AddPrefix("GET", kPhotoPath, [this](const net::HttpRequest& r) { return Photo(r); });
}

// The text goes out twice, as message and as msg. Add and its branches send a refusal through
// Answers::Ok like a success, so it is status false in the body that marks it as refused.
nlohmann::json KycApi::Refusal(const std::string& message) {
    return {{"status", false}, {"success", 6}, {"message", message}, {"msg", message}};
}

// Never from the Host header: a forged one would send the player's documents, or his app, elsewhere.
std::string KycApi::PhotoAddress(const std::string& fileName) const {
    // An item without a photo has an empty name; returning the bare prefix instead would give the
    // player an address with no picture behind it.
    if (fileName.empty()) return "";
    return publicUrl_ + kPhotoPath + fileName;
}

net::HttpResponse KycApi::Get(const net::HttpRequest& request) {
    http::RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    // The error is asked for once, after the last field is read, so a malformed request ends here
    // before it takes a connection from the pool.
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    // Authorise yields either an account or a finished response. The response has to be returned
    // before the std::get below, which throws if the variant holds no account.
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    const auto kyc = store::KycStore(*connection).Find(account.id);
    // The keys go out exactly as spelled here, odd ones such as adharFron_img included, so
    // renaming one changes the reply. kyc_status comes from AccountView, while the three document
    // and bank fields each carry the status of their own item; the mobile number is a plain flag
    // and reads Yes or No.
    const nlohmann::json data = {
        {"kyc_status", http::AccountView::KycStatus(*connection, account)},
        {"adharCard_no", kyc.aadhaarNo},
        {"panCard_no", kyc.panNo},
        {"adharFron_img", PhotoAddress(kyc.aadhaarFront)},
        {"adharBack_img", PhotoAddress(kyc.aadhaarBack)},
        {"pan_img", PhotoAddress(kyc.panImage)},
        {"bank_name", kyc.bankName},
        {"accno", kyc.bankAccountNo},
        {"ifsc", kyc.bankIfsc},
        {"bank_city", kyc.bankCity},
        {"acc_holderName", kyc.bankHolder},
        {"is_mobileVerified", account.mobileVerified ? "Yes" : "No"},
        {"is_aadharVerified", StatusText(kyc.aadhaarStatus)},
        {"is_panVerified", StatusText(kyc.panStatus)},
        {"is_bankVerified", StatusText(kyc.bankStatus)},
        {"aadharRejectionReason", kyc.aadhaarReason},
        {"panRejectionReason", kyc.panReason},
        {"bankRejectionReason", kyc.bankReason},
    };
    return http::Answers::Ok(
        {{"status", true}, {"success", 1}, {"msg", "Success"}, {"message", "Success"}, {"data", data}});
}

// Reads the whole form, then picks the branch by which numbers are filled in. The order of the
// checks matters: a change of number comes before the test for a verified mobile, since a player
// with an unverified number must still be able to correct it or ask for the code again.
net::HttpResponse KycApi::Add(const net::HttpRequest& request) {
    http::RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    Submission form;
    form.mobile = body.OptionalText("mobile", 20);
    // These two names are read from the body but their values are dropped; nothing in Submission
    // carries them further.
    body.NullableText("aadharUserName");
    body.NullableText("panUserName");
    form.aadhaarNo = body.OptionalText("aadharNo", 20);
    form.panNo = body.OptionalText("panNo", 20);
    form.aadhaarFront = body.OptionalText("aadharFrontImg", kPhotoFieldLength);
    form.aadhaarBack = body.OptionalText("aadharBackImg", kPhotoFieldLength);
    form.panImage = body.OptionalText("panImg", kPhotoFieldLength);
    form.accountNo = body.OptionalText("accno", 30);
    form.holder = body.OptionalText("accHolderName", 100);
    form.ifsc = body.OptionalText("ifsc", 20);
    form.bankName = body.OptionalText("bankName", 100);
    form.bankCity = body.OptionalText("bankCity", 100);
    if (auto error = body.Error()) return *error;

    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    // Each filled number adds one: an Aadhaar and a PAN number give 2 and are refused, a bank
    // account number alone gives 1. Photos do not count, so a photo sent without its number leaves
    // 0.
    const int items = !form.aadhaarNo.empty() + !form.panNo.empty() + !form.accountNo.empty();
    if (items > 1) return http::Answers::Ok(Refusal("Please submit one KYC item at a time"));
    // The mobile number is acted on only when no item is present; sent along with one, it is
    // ignored and the item goes ahead.
    if (items == 0 && !form.mobile.empty()) return ChangeMobile(*connection, account, form.mobile);
    if (items == 0) return http::Answers::Ok(Refusal("Please enter your KYC details"));
    if (!account.mobileVerified) return http::Answers::Ok(Refusal("Please verify your mobile number."));
    if (!form.aadhaarNo.empty()) return SubmitAadhaar(*connection, account, form);
    if (!form.panNo.empty()) return SubmitPan(*connection, account, form);
    // Exactly one item is present by now, and it is neither Aadhaar nor PAN, so it must be the
    // bank account.
    return SubmitBank(*connection, account, form);
}

// The cheap checks run before any photo is decoded and written, so a wrong number leaves no file
// behind. The record is written last, when both file names are known.
net::HttpResponse KycApi::SubmitAadhaar(store::Connection& connection, const store::Account& account,
                                        const Submission& form) {
    if (!InputRules::IsAadhaar(form.aadhaarNo)) return http::Answers::Ok(Refusal("Please enter valid adhar no."));
    store::KycStore kyc(connection);
    // Only a verified PAN closes this path; with any other PAN status the player may still submit
    // Aadhaar. SubmitPan holds the same rule the other way round.
    if (kyc.Find(account.id).panStatus == store::KycStatus::Verified) {
        return http::Answers::Ok(
            Refusal("You have already submited your pan details you cannot upload multiple documents"));
    }
    const auto front = photos_.Save(form.aadhaarFront);
    if (!front.fileName) return http::Answers::Ok(Refusal("Adhar front: " + front.refusal));
    const auto back = photos_.Save(form.aadhaarBack);
    if (!back.fileName) {
        // The front photo is already on disk but no record names it yet, so without this call the
        // refused submission would leave a file that nothing refers to.
        photos_.Remove(*front.fileName);
        return http::Answers::Ok(Refusal("Adhar back: " + back.refusal));
    }
    kyc.SubmitAadhaar(account.id, form.aadhaarNo, *front.fileName, *back.fileName, services_.clock.NowSeconds());
    return http::Answers::Ok({{"status", true}, {"success", 1}, {"message", kSubmitted}, {"msg", kSubmitted}});
}

// Follows the steps of SubmitAadhaar with a single photo. As that photo is the last thing that can
// be refused, there is no earlier file to take back.
net::HttpResponse KycApi::SubmitPan(store::Connection& connection, const store::Account& account,
                                    const Submission& form) {
    if (!InputRules::IsPan(form.panNo)) return http::Answers::Ok(Refusal("Please enter valid Pan no."));
    store::KycStore kyc(connection);
    if (kyc.Find(account.id).aadhaarStatus == store::KycStatus::Verified) {
        return http::Answers::Ok(
            Refusal("You have already submited your adhar details you cannot upload multiple documents"));
    }
    const auto image = photos_.Save(form.panImage);
    if (!image.fileName) return http::Answers::Ok(Refusal("Pan: " + image.refusal));
    kyc.SubmitPan(account.id, form.panNo, *image.fileName, services_.clock.NowSeconds());
    return http::Answers::Ok({{"status", true}, {"success", 1}, {"message", kSubmitted}, {"msg", kSubmitted}});
}

// Bank details have no photo and do not depend on the state of either document. The fields are
// checked one after another and the first bad one is reported, so a player with two mistakes sees
// them in turn.
net::HttpResponse KycApi::SubmitBank(store::Connection& connection, const store::Account& account,
                                     const Submission& form) {
    // size() counts bytes, so in plain letters a name of five is refused and one of six passes.
    if (form.holder.size() < 6 || !InputRules::IsPlainText(form.holder)) {
        return http::Answers::Ok(Refusal("Please enter valid account holder name."));
    }
    if (!InputRules::IsDigits(form.accountNo, 6, 30))
        return http::Answers::Ok(Refusal("Please enter valid account no."));
    if (!InputRules::IsIfsc(form.ifsc)) return http::Answers::Ok(Refusal("Please enter valid IFSC code."));
    if (form.bankName.empty() || !InputRules::IsPlainText(form.bankName))
        return http::Answers::Ok(Refusal("Please enter valid bank name."));
    if (form.bankCity.size() < 5 || !InputRules::IsPlainText(form.bankCity)) {
        return http::Answers::Ok(Refusal("Please enter valid bank address."));
    }
    // Only the bank fields of this record are filled; the others keep their defaults. The account
    // is passed separately, since the record as built here does not say whose it is.
    store::KycRecord bank;
    bank.bankAccountNo = form.accountNo;
    bank.bankHolder = form.holder;
    bank.bankIfsc = form.ifsc;
    bank.bankName = form.bankName;
    bank.bankCity = form.bankCity;
    store::KycStore(connection).SubmitBank(account.id, bank, services_.clock.NowSeconds());
    return http::Answers::Ok({{"status", true}, {"success", 1}, {"message", kSubmitted}, {"msg", kSubmitted}});
}

// The account moves to a free number at once, unverified, since the game logs in with the number it was
// told; the number counts as verified only once the OTP sent to it comes back. A number that a registration
// holds unconfirmed stays the registration's until the code sent to it for this account comes back (see
// MobileMoves); one that an account holds, or a blocked registration, is refused. The pending number
// entered again is sent its OTP again (the earlier one stands while the 30 s between codes run). A number
// that may not be sent a code now is refused before anything changes: a change that sends no code would
// leave the account on a number it can never confirm.
net::HttpResponse KycApi::ChangeMobile(store::Connection& connection, const store::Account& account,
                                       const std::string& mobile) {
    if (!InputRules::IsMobile(mobile)) return http::Answers::Ok(Refusal("Please enter valid mobile number."));
    // The current number passes on when it is still unverified: that is how a player asks for the
    // code again.
    if (mobile == account.mobile && account.mobileVerified)
        return http::Answers::Ok(Refusal("Your mobile number already verified."));
    // Opened before the lookups so that the check for a holder and the change of number belong to
    // one transaction. The refusals below return without Commit.
    store::Transaction transaction(connection);
    store::AccountStore accounts(connection);
    // The player's own number is not looked up, because the search could find his own account and
    // refuse him as if someone else held the number.
    const auto holder = mobile == account.mobile ? std::nullopt : accounts.FindByMobile(mobile);
    if (holder && !http::MobileMoves::GivesWay(*holder)) return http::Answers::Ok(Refusal("Mobile already exist"));
    const auto limit = services_.otps.SendLimit(connection, mobile);
    // For the pending number entered again within the wait, TooSoon is let through and the answer
    // still points him to the code he has. The same limit on a different number is a refusal, as
    // is any other limit.
    const bool earlierCodeStands = limit == auth::OtpSendLimit::TooSoon && mobile == account.mobile;
    if (limit && !earlierCodeStands) return http::Answers::Ok(Refusal(auth::OtpSendLimitText(*limit)));
    std::optional<std::string> code;
    // With a holder that gives way, the account's own number is left alone here and only a code is
    // asked for; without one, the number is written at once if it differs.
    if (holder) {
        code = moves_.Ask(connection, account, mobile);
    } else {
        if (mobile != account.mobile) accounts.ChangeMobile(account.id, mobile);
        http::MobileMoves::Forget(connection, account);
        code = services_.otps.Issue(connection, mobile);
    }
    // Committing before sending means that a code the player receives is already stored, and that
    // a failed commit sends nothing.
    transaction.Commit();
    // There may be no new code to send; the reply is the same either way.
    if (code) services_.otpSender.Send(mobile, auth::OtpMessageKind::Otp, *code);
    const char* message = "otp send to your new mobile number, please verify it";
    return http::Answers::Ok({{"status", true}, {"success", 4}, {"message", message}, {"msg", message}});
}

// The route matches on kPhotoPath, so the path is at least that long and substr cannot run past
// its end. A malformed name and a missing file both come back as nullopt and give the same 404.
net::HttpResponse KycApi::Photo(const net::HttpRequest& request) const {
    const std::string name = request.path.substr(std::string(kPhotoPath).size());
    const auto bytes = photos_.Read(name);
    if (!bytes) return net::HttpResponse::JsonError(404, "Not found");
    // The type can be fixed because Save stores nothing that fails its PNG check.
    return net::HttpResponse::Bytes(200, "image/png", *bytes);
}

}  // namespace server::pay
