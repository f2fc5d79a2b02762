/*
 * Feeds answers of the KYC service to KycDetails2::FromAnswer and checks what comes back. Answer
 * builds a complete, pending answer with the members a test cares about swapped in, and Player
 * supplies the user's record, which gives the details their userId. FromAnswer has two results:
 * the details, or none when the answer cannot be read, and the approval it writes to isKycApproved
 * on the player.
 */
#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"
#include "wallet/KycDetails2.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

// A GetKycDetails answer as the service sends it, with members of `data` replaced.
Json Answer(const Json& changes = Json::object()) {
    // All eighteen members are present because FromAnswer refuses an answer that lacks one. Their
    // names, adharFron_img among them, are the ones it looks up and must keep this spelling. The
    // account number is a JSON number and one reason is null, so that both conversions to text are
    // covered.
    Json data = {{"kyc_status", "Pending"},
                 {"adharCard_no", "123412341234"},
                 {"panCard_no", ""},
                 {"adharFron_img", "http://127.0.0.1:9/front.png"},
                 {"adharBack_img", "http://127.0.0.1:9/back.png"},
                 {"pan_img", ""},
                 {"bank_name", "State Bank"},
                 {"accno", 123456789},
                 {"ifsc", "SBIN0001234"},
                 {"bank_city", "Mumbai"},
                 {"acc_holderName", "Asha Rao"},
                 {"is_mobileVerified", "Yes"},
                 {"is_aadharVerified", "Pending"},
                 {"is_panVerified", "Not Submitted"},
                 {"is_bankVerified", "Verified"},
                 {"aadharRejectionReason", ""},
                 {"panRejectionReason", nullptr},
                 {"bankRejectionReason", ""}};
    // A change to nullptr leaves the member in place with a null value, which is not the same as a
    // missing one: null is read as empty or pending, a missing member makes the whole answer
    // unreadable.
    for (const auto& [name, value] : changes.items()) data[name] = value;
    return {{"success", 1}, {"msg", "Success"}, {"data", data}};
}

PlayerPersonalDetails Player() {
    PlayerPersonalDetails player;
    player.userId = "42";
    return player;
}

TEST(KycDetailsTest, ReadsEveryMemberIntoItsField) {
    PlayerPersonalDetails player = Player();
    std::optional<KycDetails2> read = KycDetails2::FromAnswer(Answer(), player);
    ASSERT_TRUE(read);
    const KycDetails2& kyc = *read;
    EXPECT_FALSE(player.isKycApproved);
    EXPECT_EQ(kyc.userId, "42");
    EXPECT_TRUE(kyc.IsFetched());
    EXPECT_EQ(kyc.adharNo, "123412341234");
    EXPECT_EQ(kyc.adharFrontImageURL, "http://127.0.0.1:9/front.png");
    EXPECT_EQ(kyc.adharBackImageURL, "http://127.0.0.1:9/back.png");
    EXPECT_EQ(kyc.panImageURL, "");
    EXPECT_EQ(kyc.accountNo, "123456789") << "a number reads as its text";
    EXPECT_EQ(kyc.bankAddress, "Mumbai");
    EXPECT_EQ(kyc.accountHolderName, "Asha Rao");
    EXPECT_EQ(kyc.ifscCode, "SBIN0001234");
    EXPECT_EQ(kyc.bankName, "State Bank");
    EXPECT_EQ(kyc.panRejectionMessage, "") << "null reads as empty";
}

// The comparison minds case, so "verified" counts as pending. A text that starts with Rejected is
// kept whole, reason included, and the flag is true for "Verified" alone.
TEST(KycDetailsTest, StatusesKeepVerifiedAndRejectedTextsAndCallTheRestPending) {
    struct Case {
        Json value;
        const char* status;
        bool verified;
    } cases[] = {
        {"Verified", "Verified", true},
        {"Rejected", "Rejected", false},
        {"Rejected: photo blurred", "Rejected: photo blurred", false},
        {"Not Submitted", "Pending", false},
        {"Pending", "Pending", false},
        {nullptr, "Pending", false},
        {7, "Pending", false},
        {"verified", "Pending", false},
    };
    // Pointers to members let the same eight values run against the Aadhaar, PAN and bank
    // statuses, 24 reads in all, so the three cannot drift apart unnoticed.
    struct Item {
        const char* member;
        std::string KycDetails2::*status;
        bool KycDetails2::*verified;
    } items[] = {{"is_aadharVerified", &KycDetails2::adharStatus, &KycDetails2::isAdharVerified},
                 {"is_panVerified", &KycDetails2::panStatus, &KycDetails2::isPanVerified},
                 {"is_bankVerified", &KycDetails2::bankStatus, &KycDetails2::isBankVerified}};
    for (const Case& c : cases) {
        for (const Item& item : items) {
            PlayerPersonalDetails player = Player();
            std::optional<KycDetails2> read = KycDetails2::FromAnswer(Answer({{item.member, c.value}}), player);
            ASSERT_TRUE(read) << item.member;
            EXPECT_EQ((*read).*item.status, c.status) << item.member << " " << c.value;
            EXPECT_EQ((*read).*item.verified, c.verified) << item.member << " " << c.value;
        }
    }
}

// The mobile number has its own vocabulary: the service says "Yes" where the other items say
// "Verified". The JSON value true and a lower-case "yes" both leave it pending.
TEST(KycDetailsTest, MobileIsVerifiedOnlyWhenTheServiceSaysYes) {
    struct Case {
        Json value;
        const char* status;
        bool verified;
    } cases[] = {{"Yes", "Verified", true},
                 {"No", "Pending", false},
                 {nullptr, "Pending", false},
                 {true, "Pending", false},
                 {"yes", "Pending", false}};
    for (const Case& c : cases) {
        PlayerPersonalDetails player = Player();
        std::optional<KycDetails2> read = KycDetails2::FromAnswer(Answer({{"is_mobileVerified", c.value}}), player);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->mobileStatus, c.status) << c.value;
        EXPECT_EQ(read->isMobileVerified, c.verified) << c.value;
    }
}

TEST(KycDetailsTest, TheWholeKycIsApprovedWhenItsStatusSaysVerified) {
    struct Case {
        Json status;
        bool approved;
    } cases[] = {{"Verified", true}, {"Not Verified yet", true}, {"Pending", false}, {nullptr, false}};
    for (const Case& c : cases) {
        PlayerPersonalDetails player = Player();
        // Starts from the opposite of the expected value, so a FromAnswer that never wrote the
        // flag would fail in both directions.
        player.isKycApproved = !c.approved;
        ASSERT_TRUE(KycDetails2::FromAnswer(Answer({{"kyc_status", c.status}}), player));
        EXPECT_EQ(player.isKycApproved, c.approved) << c.status << " (found by containment)";
    }
}

TEST(KycDetailsTest, AnAnswerThatIsNoFoundKycOrLacksAMemberIsNotRead) {
    for (const char* member :
         {"kyc_status", "adharCard_no", "panCard_no", "adharFron_img", "adharBack_img", "pan_img", "bank_name", "accno",
          "ifsc", "bank_city", "acc_holderName", "is_mobileVerified", "is_aadharVerified", "is_panVerified",
          "is_bankVerified", "aadharRejectionReason", "panRejectionReason", "bankRejectionReason"}) {
        // The status says Verified so that a flag written before the remaining members were
        // checked would show up as an approval on a refused answer.
        Json answer = Answer({{"kyc_status", "Verified"}});
        answer["data"].erase(member);
        PlayerPersonalDetails player = Player();
        EXPECT_FALSE(KycDetails2::FromAnswer(answer, player)) << member;
        EXPECT_FALSE(player.isKycApproved) << member << ": the record stays as it was";
    }
    // The other refusals, in turn: a success of 0, a `data` that is an array instead of an object,
    // and an answer that is itself an array.
    PlayerPersonalDetails player = Player();
    EXPECT_FALSE(KycDetails2::FromAnswer(Json{{"success", 0}, {"msg", "Not found"}}, player));
    EXPECT_FALSE(KycDetails2::FromAnswer(Json{{"success", 1}, {"data", Json::array()}}, player));
    EXPECT_FALSE(KycDetails2::FromAnswer(Json::array(), player));
}

}  // namespace
