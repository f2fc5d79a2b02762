#pragma once

#include <string_view>

// Every request of the two web APIs, numbered as the endpoint table.
enum class RequestType {
    Registration = 0,
    Login = 1,
    OtpVerification = 2,
    ResendOtp = 3,
    ForgotPassword = 4,
    UpdateDeviceId = 5,
    UpdateProfile = 6,
    ChangePassword = 7,
    GetKycDetails = 8,
    SetKycDetails = 9,
    GetRechargeHistoryData = 10,
    PurchaseItem = 11,
    GetRoomDetails = 12,
    UpdatePlayerProgressData = 13,
    GetplayerProgressData = 14,
    Report = 15,
    DiceData = 16,
    WithdrawBank = 17,
    WithdrawPaytm = 18,
    GetAdminPercent = 19,
    Leaderboard = 20,
    GetGameVersion = 21,
    GetMaintenance = 22,
    updatefacebooklikes = 23,
    updatetwitterlikes = 24,
    updateyoutubeview = 25,
    getSupportMobile = 26,
};
constexpr int RequestTypeCount = 27;

// Which API serves a request: the main web API (BASE_URL) or the payment API (PAYMENT_BASE_URL).
enum class RequestBase { API, PAY };

struct RequestEndpoint {
    RequestBase base;
    std::string_view path;
};

RequestEndpoint EndpointOf(RequestType request);
std::string_view RequestTypeName(RequestType request);
