#pragma once

#include "platform/Picture.h"
#include "wallet/AddKycData.h"
#include "wallet/KycDetails2.h"

#include <optional>
#include <string>

// The checks before one KYC item goes to the service, in the order the player meets them, and the body that
// carries it when they pass. A refusal is the message the player reads; nothing is sent then.
class KycSubmission {
public:
    struct Outcome {
        std::string message;  // why not; empty when `body` is there
        std::optional<AddKycData> body;
    };

    // Who submits: the logged-in player and the mobile number on his record.
    struct Player {
        std::string userId;
        std::string mobileNo;
    };

    // What a document's photo slot holds now: the picture it shows, and whether a stored photo is still on
    // its way to it.
    struct PhotoSlot {
        platform::PictureRef shown;
        bool isDownloading = false;
    };

    static Outcome Adhar(const KycDetails2& kyc, const Player& player, const PhotoSlot& front, const PhotoSlot& back);
    static Outcome Pan(const KycDetails2& kyc, const Player& player, const PhotoSlot& front);
    static Outcome Bank(const KycDetails2& kyc, const Player& player);
    // The new number alone; the service answers by sending it an OTP.
    static AddKycData Mobile(const std::string& userId, const std::string& newMobile);

private:
    static AddKycData BodyFor(const Player& player);
    // The photo in Base64 into `field`, or the message that refuses it.
    static std::string EncodePhoto(const PhotoSlot& slot, const char* photoName, std::string& field);
};
