#include "server/pay/PortalPages.h"

#include <string>

namespace server::pay {

namespace {

std::string Page(const std::string& title, const std::string& content) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>" +
           title + "</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:2em auto\"><h1>" + title +
           "</h1>" + content + "</body></html>";
}

}  // namespace

void PortalPages::Register(net::Router& router) {
    const std::string landing =
        Page("Quilla Ludo",
             "<p>Play Ludo online with friends and players across India, in Classic and Quick mode.</p>"
             "<p><a href=\"/privacy.html\">Privacy policy</a> · <a href=\"/tnc.html\">Terms and conditions</a></p>");
    const std::string privacy =
        Page("Privacy policy",
             "<p>We keep your name, e-mail address, mobile number, KYC documents, game progress and money "
             "transactions to run your account and to meet the law on payouts. Passwords are stored only as "
             "salted hashes. KYC photos are seen only by our verification team. We do not sell your data.</p>"
             "<p>To close your account or get a copy of your data, contact support from the game.</p>");
    const std::string terms =
        Page("Terms and conditions",
             "<p>You must be 18 or older and live where real-money skill games are allowed. One account per "
             "person. Entry fees are taken when a match starts; the winner receives the pot less the "
             "commission shown for the room. Winnings can be withdrawn after KYC. Accounts that cheat or "
             "abuse the service may be blocked.</p>");
    for (const auto& [path, body] : {std::pair<std::string, std::string>{"/", landing},
                                     {"/index.html", landing},
                                     {"/privacy.html", privacy},
                                     {"/tnc.html", terms}}) {
        router.Add("GET", path, [body](const net::HttpRequest&) { return net::HttpResponse::Html(200, body); });
    }
}

}  // namespace server::pay
