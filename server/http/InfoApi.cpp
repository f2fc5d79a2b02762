/*
 * Answers the public read-only requests. All but the leaderboard go through Cached, which checks
 * the body, then takes the text from the cache or renders it from the settings or catalogue on a
 * pooled connection. Such an answer is shared by everyone who asks, so a render function may use
 * only the connection and never the request. Each cached answer has its own key in the one cache.
 */
#include "server/http/InfoApi.h"

#include "server/common/Money.h"
#include "server/http/Answers.h"
#include "server/http/RequestBody.h"
#include "server/store/AccountStore.h"
#include "server/store/CatalogueStore.h"
#include "server/store/SettingsStore.h"

namespace server::http {

namespace {

// A hundred basis points make one percent just as a hundred paise make one rupee, so the money
// formatter places the decimal point rightly: 1000 basis points are ten percent.
std::string PercentText(std::int64_t basisPoints) { return Money::FormatPaise(basisPoints); }

}  // namespace

void InfoApi::Register(net::Router& router, const std::string& base) {
    // The paths are what clients call, odd spellings and capitals included, so changing one breaks
    // its callers.
    const std::pair<const char*, net::RouteHandler> routes[] = {
        {"/getRoomDetails", [this](const net::HttpRequest& r) { return Rooms(r); }},
        {"/getItems", [this](const net::HttpRequest& r) { return Items(r); }},
        {"/getadminPercent", [this](const net::HttpRequest& r) { return AdminPercent(r); }},
        {"/getGameVersion", [this](const net::HttpRequest& r) { return GameVersion(r); }},
        {"/getMaintainance", [this](const net::HttpRequest& r) { return Maintenance(r); }},
        {"/getsupportmobile", [this](const net::HttpRequest& r) { return SupportMobile(r); }},
        {"/topPlayersRecord", [this](const net::HttpRequest& r) { return Leaderboard(r); }},
    };
    // Each path takes both methods with the same handler; a GET usually has no body, which
    // CheckEmptyBody lets pass.
    for (const auto& [path, handler] : routes) {
        router.Add("POST", base + path, handler);
        router.Add("GET", base + path, handler);
    }
}

// An absent body is fine here, so it must be caught before RequestBody gets to judge the text.
std::optional<net::HttpResponse> InfoApi::CheckEmptyBody(const net::HttpRequest& request) {
    if (request.body.empty()) return std::nullopt;
    return RequestBody(request).Error();
}

// The body is checked before the cache is asked, so a malformed request is refused even when a
// fresh answer is at hand.
net::HttpResponse InfoApi::Cached(const net::HttpRequest& request, const std::string& key,
                                  const std::function<nlohmann::json(store::Connection&)>& render) {
    if (auto error = CheckEmptyBody(request)) return *error;
    // The connection is taken inside the producer, so a cache hit uses none from the pool. The
    // finished text is cached, not the JSON value, which spares the dump as well.
    return net::HttpResponse::Json(200, cache_.Get(key, [&] {
        auto connection = services_.pool.Acquire();
        return render(*connection).dump();
    }));
}

// The setting is stored as text in basis points; without it the commission is 1000, that is ten
// percent.
std::int64_t InfoApi::CommissionBasisPoints(store::Connection& connection) const {
    const std::string text = store::SettingsStore(connection).Get("commission_basis_points", "1000");
    return std::stoll(text);
}

net::HttpResponse InfoApi::Rooms(const net::HttpRequest& request) {
    return Cached(request, "rooms", [this](store::Connection& connection) {
        nlohmann::json result = nlohmann::json::array();
        // The general commission is handed to the store, yet the answer shows each room's own
        // figure as the store returns it.
        for (const auto& room : store::CatalogueStore(connection).Rooms(CommissionBasisPoints(connection))) {
            // Fees and percentages go out as text and isPrivate as "Yes" or "No", not as JSON
            // numbers and booleans. The member names, "commision" among them, are part of the
            // answer's format and must stay as they are.
            result.push_back({{"roomId", room.roomId},
                              {"roomTitle", room.title},
                              {"entryFee", Money::FormatPaise(room.entryFeePaise)},
                              {"commision", PercentText(room.commissionBasisPoints)},
                              {"players", room.players},
                              {"mode", room.mode},
                              {"isPrivate", room.isPrivate ? "Yes" : "No"}});
        }
        return nlohmann::json({{"status", true}, {"success", 1}, {"message", "Success"}, {"result", result}});
    });
}

net::HttpResponse InfoApi::Items(const net::HttpRequest& request) {
    return Cached(request, "items", [this](store::Connection& connection) {
        nlohmann::json result = nlohmann::json::array();
        for (const auto& item : store::CatalogueStore(connection).Items()) {
            result.push_back({{"itemId", item.itemId},
                              {"itemName", item.name},
                              {"type", item.kind},
                              {"price", Money::FormatPaise(item.pricePaise)}});
        }
        return nlohmann::json({{"status", true}, {"success", 1}, {"message", "Success"}, {"result", result}});
    });
}

net::HttpResponse InfoApi::AdminPercent(const net::HttpRequest& request) {
    return Cached(request, "adminPercent", [this](store::Connection& connection) {
        // The single value still travels as an array of one object, as do the version, maintenance
        // and support answers, so a reader takes the first element.
        const nlohmann::json entry = {{"adminPercent", PercentText(CommissionBasisPoints(connection))}};
        return nlohmann::json(
            {{"status", true}, {"success", 1}, {"message", "Success"}, {"result", nlohmann::json::array({entry})}});
    });
}

net::HttpResponse InfoApi::GameVersion(const net::HttpRequest& request) {
    // This answer and the ones below carry status but no success member, unlike rooms, items and
    // commission.
    return Cached(request, "version", [this](store::Connection& connection) {
        const nlohmann::json entry = {{"version", store::SettingsStore(connection).Get("game_version")}};
        return nlohmann::json({{"status", true}, {"message", "Success"}, {"result", nlohmann::json::array({entry})}});
    });
}

net::HttpResponse InfoApi::Maintenance(const net::HttpRequest& request) {
    return Cached(request, "maintenance", [this](store::Connection& connection) {
        store::SettingsStore settings(connection);
        // Without a setting the game is not under maintenance: the default is the text "No", and
        // the message has no default of its own here.
        const nlohmann::json entry = {{"maintainance", settings.Get("maintenance", "No")},
                                      {"maintainanceMsg", settings.Get("maintenance_message")}};
        return nlohmann::json({{"status", true}, {"message", "Success"}, {"result", nlohmann::json::array({entry})}});
    });
}

net::HttpResponse InfoApi::SupportMobile(const net::HttpRequest& request) {
    return Cached(request, "support", [this](store::Connection& connection) {
        store::SettingsStore settings(connection);
        const nlohmann::json entry = {{"phone", settings.Get("support_phone")},
                                      {"supportmobile", settings.Get("support_mobile")}};
        return nlohmann::json({{"status", true}, {"message", "Success"}, {"result", nlohmann::json::array({entry})}});
    });
}

// Reads the database on every request, since it does not pass through Cached, and therefore checks
// the body itself. The list stops at 50 rows in the order the store gives them.
net::HttpResponse InfoApi::Leaderboard(const net::HttpRequest& request) {
    if (auto error = CheckEmptyBody(request)) return *error;
    auto connection = services_.pool.Acquire();
    nlohmann::json result = nlohmann::json::array();
    for (const auto& row : store::AccountStore(*connection).TopByAvailableBalance(50)) {
        // The id goes out as text although the store holds a number, and the balance as formatted
        // rupees.
        result.push_back({{"userId", std::to_string(row.userId)},
                          {"userName", row.userName},
                          {"availableBalance", Money::FormatPaise(row.availablePaise)}});
    }
    return Answers::Ok({{"status", true}, {"message", "Success"}, {"result", result}});
}

}  // namespace server::http
