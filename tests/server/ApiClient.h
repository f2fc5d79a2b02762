#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace server::testing {

struct ApiAnswer {
    int httpStatus = 0;  // 0 when the request did not get an answer
    std::string body;
    nlohmann::json json;  // discarded when the body is not JSON
};

// A verified account with its session token, made through the public API.
struct TestAccount {
    std::string userId;
    std::string mobile;
    std::string password;
    std::string token;
};

// Requests to a server on a loopback port, with the steps every test needs (accounts, OTPs, admin).
class ApiClient {
public:
    explicit ApiClient(std::uint16_t port) : port_(port) {}

    ApiAnswer Post(const std::string& path, const nlohmann::json& body, const std::string& token = "",
                   const std::string& idempotencyKey = "") const;
    ApiAnswer PostText(const std::string& path, const std::string& body, const std::string& token = "",
                       const std::string& contentType = "application/json") const;
    ApiAnswer Get(const std::string& path) const;

    // Registers, verifies the mobile number with the OTP from /dev/otp and logs in.
    TestAccount CreateAccount(const std::string& mobile, const std::string& password = "secret12") const;
    std::string LatestOtp(const std::string& mobile) const;

    static nlohmann::json RegistrationBody(const std::string& mobile, const std::string& password);

private:
    std::uint16_t port_;
};

// Pulls the signed form of the payment page apart: the value of a hidden input.
std::string HiddenInput(const std::string& html, const std::string& name);

// Runs an operator command on a database, as `quilla-server admin` does; its exit code.
int RunAdmin(const std::string& dbPath, const std::vector<std::string>& arguments);

}  // namespace server::testing
