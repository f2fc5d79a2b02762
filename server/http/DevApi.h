#pragma once

#include "server/auth/DevOtpOutbox.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// Development stand-ins for the SMS gateway and the identity provider. Whoever reaches them reads every OTP
// and signs in as any social account, so they are routed only when the server runs with --dev-pages, and
// then answered only to loopback peers (which a proxy on the same machine would be too):
//   GET /dev/otp?mobile=9876543210   the last OTP or temporary password sent to that number
//   GET /dev/identity?name=Asha&email=asha@example.com[&provider=facebook][&id=...]
//       a signed identity assertion for that test profile, to send as the `password` of a social login
class DevApi {
public:
    // outbox is null when another OTP sender is configured; /dev/otp then answers 404.
    DevApi(const Services& services, const auth::DevOtpOutbox* outbox) : services_(services), outbox_(outbox) {}

    void Register(net::Router& router);
    net::HttpResponse Otp(const net::HttpRequest& request) const;
    net::HttpResponse Identity(const net::HttpRequest& request) const;

private:
    const Services& services_;
    const auth::DevOtpOutbox* outbox_;
};

}  // namespace server::http
