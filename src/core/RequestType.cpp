/*
 * Maps each request to its name, the API that serves it and its path, through one constant table
 * indexed by the enum's number. Both lookups read the same row, so a name and an endpoint cannot
 * drift apart. The views they return point at string literals and stay valid for the whole run.
 */
#include "core/RequestType.h"

#include <array>

namespace {

struct Entry {
    std::string_view name;
    RequestBase base;
    std::string_view path;
};

// Row order must follow the numbers in RequestType: Login is 1, so it reads the second row and
// gets "/login" on the API base. A row too many does not compile, but a row too few leaves empty
// entries at the end. Paths are not unique, as the two withdrawal requests share one, so a path
// cannot be mapped back to its request.
constexpr std::array<Entry, RequestTypeCount> Endpoints = {{
    {"Registration", RequestBase::API, "/signUp"},
    {"Login", RequestBase::API, "/login"},
    {"OtpVerification", RequestBase::API, "/OtpVerify"},
    {"ResendOtp", RequestBase::API, "/resendOtp"},
    {"ForgotPassword", RequestBase::API, "/forgotPassword"},
    {"UpdateDeviceId", RequestBase::API, "/updateDevice"},
    {"UpdateProfile", RequestBase::API, "/updateProfile"},
    {"ChangePassword", RequestBase::API, "/changePassword"},
    {"GetKycDetails", RequestBase::PAY, "/Kyc/getKyc"},
    {"SetKycDetails", RequestBase::PAY, "/Kyc/addKyc"},
    {"GetRechargeHistoryData", RequestBase::API, "/getTransactionList"},
    {"PurchaseItem", RequestBase::API, "/purchaseDice"},
    {"GetRoomDetails", RequestBase::API, "/getRoomDetails"},
    {"UpdatePlayerProgressData", RequestBase::API, "/updateplayerProgress"},
    {"GetplayerProgressData", RequestBase::API, "/getplayerProgress"},
    {"Report", RequestBase::API, "/support"},
    {"DiceData", RequestBase::API, "/getItems"},
    {"WithdrawBank", RequestBase::PAY, "/Withdraw/addWithdrawAmount"},
    {"WithdrawPaytm", RequestBase::PAY, "/Withdraw/addWithdrawAmount"},
    {"GetAdminPercent", RequestBase::API, "/getadminPercent"},
    {"Leaderboard", RequestBase::API, "/topPlayersRecord"},
    {"GetGameVersion", RequestBase::API, "/getGameVersion"},
    {"GetMaintenance", RequestBase::API, "/getMaintainance"},
    {"updatefacebooklikes", RequestBase::API, "/updatefacebooklikes"},
    {"updatetwitterlikes", RequestBase::API, "/updatetwitterlikes"},
    {"updateyoutubeview", RequestBase::API, "/updateyoutubeview"},
    {"getSupportMobile", RequestBase::API, "/getsupportmobile"},
}};

}  // namespace

RequestEndpoint EndpointOf(RequestType request) {
    const Entry& entry = Endpoints[static_cast<std::size_t>(request)];
    return RequestEndpoint{entry.base, entry.path};
}

std::string_view RequestTypeName(RequestType request) { return Endpoints[static_cast<std::size_t>(request)].name; }
