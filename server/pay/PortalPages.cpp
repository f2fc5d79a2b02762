/*
 * Serves the public web pages as fixed HTML and a support chat page made from the digits in its
 * address. Register builds the fixed pages once and gives each route its own copy, so serving them
 * needs no object, database or file. The chat page is the only one that depends on the request,
 * and it accepts nothing but a short run of digits.
 */
#include "server/pay/PortalPages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace server::pay {

namespace {

// Wraps a page body in the common frame. The title appears both in the head and as the heading,
// and neither argument is escaped.
std::string Page(const std::string& title, const std::string& content) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>" +
           title + "</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:2em auto\"><h1>" + title +
           "</h1>" + content + "</body></html>";
}

// True for an empty string as well. The lambda takes unsigned char because std::isdigit is
// undefined for negative values, which a plain char can have for bytes above 127.
bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The support chat the game opens: the country code and the number as one run of digits. The page tells the
// number to write to; without a number (the game had not received them yet) it says so.
net::HttpResponse ChatPage(const net::HttpRequest& request) {
    const std::string digits = request.path.substr(std::string(PortalPages::ChatPrefix).size());
    // Only digits get past this line, which is what allows them to be put into the link and the
    // text below without escaping.
    if (!AllDigits(digits) || digits.size() > 15) return net::HttpResponse::JsonError(404, "Not found");
    const std::string countryCode = "91";
    // For 919876543210 the number is 9876543210, shown as "+91 9876543210". The size test keeps a
    // bare 91 from counting as a number.
    const bool hasNumber = digits.size() > countryCode.size() && digits.starts_with(countryCode);
    const std::string number = hasNumber ? digits.substr(countryCode.size()) : "";
    // The country code alone means that the game opened the page before it had a number, so the
    // player gets an explanation instead of a link that cannot be called.
    if (digits == countryCode) {
        return net::HttpResponse::Html(
            200, Page("Support chat",
                      "<p>No support number has reached the game yet. Please go back, open Support again in a "
                      "moment, and choose a customer number.</p>"));
    }
    // Digits that start with another code are shown whole behind the plus sign, as it is not known
    // where their country code ends. The tel link uses the full run in both cases.
    const std::string shown = hasNumber ? "+" + countryCode + " " + number : "+" + digits;
    return net::HttpResponse::Html(
        200,
        Page("Support chat", "<p>Our support team answers on WhatsApp at <a href=\"tel:+" + digits + "\">" + shown +
                                 "</a>.</p>"
                                 "<p>Tell us your registered mobile number and what happened.</p>"));
}

}  // namespace

void PortalPages::Register(net::Router& router) {
    // The links in this text must match the paths registered at the end of this method; renaming
    // one means changing both.
    const std::string landing =
        Page("Quilla Ludo",
             "<p>Play Ludo online with friends and players across India, in Classic and Quick mode.</p>"
             "<p><a href=\"/rules.html\">How to play</a> · <a href=\"/privacy.html\">Privacy policy</a> · "
             "<a href=\"/tnc.html\">Terms and conditions</a></p>");
    // This is fixed prose, not taken from the game's settings, so a change to the lives, the safe
    // squares or the extra turns has to be made here by hand.
    const std::string rules =
        Page("How to play",
             "<p>Each player has four tokens in his yard. A six brings a token out onto the start square; every roll "
             "then moves one token forward by the dice's face along the player's path round the board and up his "
             "home column.</p>"
             "<p>A token that lands on a square held by an opponent's token sends it back to its yard, except on the "
             "safe squares marked with a star and on the start squares, where tokens stand together. Rolling a six, "
             "capturing a token or bringing a token home gives another turn.</p>"
             "<p>A token must reach home by the exact count. The first player to bring all four tokens home wins. In "
             "online matches each turn has a time limit: a turn that runs out costs one of three lives, and the last "
             "one takes the player out of the match.</p>");
    const std::string privacy =
        Page("Privacy policy",
             "<p>We keep your name, e-mail address, mobile number, KYC documents, game progress and money "
             "transactions to run your account and to meet the law on payouts. Passwords are stored only as "
             "salted hashes. KYC photos are seen only by our verification team. We do not sell your data.</p>"
             "<p>To close your account or get a copy of your data, contact support from the game.</p>");
    // The commission is described but not given as a figure, so this text does not have to follow
    // the rate of a room.
    const std::string terms =
        Page("Terms and conditions",
             "<p>You must be 18 or older and live where real-money skill games are allowed. One account per "
             "person. Entry fees are taken when a match starts; the winner receives the pot less the "
             "commission shown for the room. Winnings can be withdrawn after KYC. Accounts that cheat or "
             "abuse the service may be blocked.</p>");
    // The first entry names its pair type because the bare braces after it give the compiler
    // nothing to deduce the element type from. The landing page is listed twice so that it answers
    // both the root and /index.html.
    for (const auto& [path, body] : {std::pair<std::string, std::string>{"/", landing},
                                     {"/index.html", landing},
                                     {"/rules.html", rules},
                                     {"/privacy.html", privacy},
                                     {"/tnc.html", terms}}) {
        // The body is captured by copy: the list and the strings above are gone once Register
        // returns, while the handler runs on later requests.
        router.Add("GET", path, [body](const net::HttpRequest&) { return net::HttpResponse::Html(200, body); });
    }
    // A prefix route, since the digits follow the path; ChatPage is a plain function and needs
    // nothing captured.
    router.AddPrefix("GET", ChatPrefix, ChatPage);
}

}  // namespace server::pay
