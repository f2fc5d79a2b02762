/*
 * Declares the handlers of three support routes with their input limits; Register binds the routes
 * to this object, which must outlive their use.
 */
#pragma once

#include <string>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// Feedback reports, analytics events and the transaction history.
class SupportApi {
public:
    // In bytes; RequestBody answers 400 to a longer report.
    static constexpr std::size_t kMaxReport = 2000;
    // Limits the whole raw body, not one member.
    static constexpr std::size_t kMaxAnalyticsEvent = 16 * 1024;
    static constexpr int kHistoryPageSize = 10;

    explicit SupportApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Report(const net::HttpRequest& request);
    net::HttpResponse Analytics(const net::HttpRequest& request);
    net::HttpResponse TransactionList(const net::HttpRequest& request);

private:
    std::string LocalTime(std::int64_t seconds) const;

    // Borrowed, so the Services must outlive this object.
    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
