#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/http/Authenticator.h"
#include "server/http/MobileMoves.h"
#include "server/http/Services.h"
#include "server/net/Router.h"
#include "server/pay/KycPhotoStore.h"
#include "server/store/KycStore.h"

namespace server::pay {

// KYC: the player submits one item at a time (Aadhaar with two photos, PAN with one, or bank details)
// or a new mobile number; the operator verifies or rejects each item.
class KycApi {
public:
    // publicUrl is where players reach this server (set before the first request), for the photo addresses.
    KycApi(const http::Services& services, const std::string& publicUrl)
        : services_(services),
          publicUrl_(publicUrl),
          authenticator_(services),
          moves_(services),
          photos_(services.kycFolder) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Get(const net::HttpRequest& request);
    net::HttpResponse Add(const net::HttpRequest& request);
    // GET of a stored photo by its unguessable name.
    net::HttpResponse Photo(const net::HttpRequest& request) const;

    static constexpr const char* kPhotoPath = "/quilla/uploads/kyc/";

private:
    struct Submission {
        std::string mobile, aadhaarNo, panNo, aadhaarFront, aadhaarBack, panImage;
        std::string accountNo, holder, ifsc, bankName, bankCity;
    };

    static nlohmann::json Refusal(const std::string& message);
    net::HttpResponse SubmitAadhaar(store::Connection& connection, const store::Account& account,
                                    const Submission& form);
    net::HttpResponse SubmitPan(store::Connection& connection, const store::Account& account, const Submission& form);
    net::HttpResponse SubmitBank(store::Connection& connection, const store::Account& account, const Submission& form);
    net::HttpResponse ChangeMobile(store::Connection& connection, const store::Account& account,
                                   const std::string& mobile);
    std::string PhotoAddress(const std::string& fileName) const;

    const http::Services& services_;
    const std::string& publicUrl_;
    http::Authenticator authenticator_;
    http::MobileMoves moves_;
    KycPhotoStore photos_;
};

}  // namespace server::pay
