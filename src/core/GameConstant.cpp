/*
 * Settles the addresses the game uses, held in static strings of GameConstant. Configure gathers
 * values from the environment and then from NAME=VALUE overrides, and fills each gap with a
 * default from the Settings table. GAME_URLS builds request addresses from the results, so
 * Configure has to run first for the chosen values to count.
 */
#include "core/GameConstant.h"

#include <array>
#include <map>

#ifndef QUILLA_GAME_VERSION
#define QUILLA_GAME_VERSION "1.0.0"
#endif

const char* const GameConstant::GAME_VERSION = QUILLA_GAME_VERSION;

namespace {

// The name serves both NAME=VALUE and, with QUILLA_ in front, the environment; value points at the
// static string that Configure writes.
struct Setting {
    const char* name;
    std::string* value;
    // The default, from the settings already resolved.
    std::function<std::string()> fallback;
};

// Keep a row below those its default reads, as PAYTM_PAYMENT_URL is below PAYMENT_BASE_URL. The
// count must match the rows too: a spare row would hold a null name.
const std::array<Setting, 15>& Settings() {
    static const std::array<Setting, 15> settings = {{
        {"GAME_PORTAL_URL", &GameConstant::GAME_PORTAL_URL, [] { return std::string(GameConstant::LOCAL_PORTAL); }},
        {"PRIVACY_POLICY_URL", &GameConstant::PRIVACY_POLICY_URL,
         [] { return GameConstant::GAME_PORTAL_URL + "/privacy.html"; }},
        {"TERMS_AND_CONDITIONS_URL", &GameConstant::TERMS_AND_CONDITIONS_URL,
         [] { return GameConstant::GAME_PORTAL_URL + "/tnc.html"; }},
        {"FACEBOOK_PAGE", &GameConstant::FACEBOOK_PAGE,
         [] { return GameConstant::GAME_PORTAL_URL + "/facebook.html"; }},
        {"TWITTER_PAGE", &GameConstant::TWITTER_PAGE, [] { return GameConstant::GAME_PORTAL_URL + "/twitter.html"; }},
        {"YOUTUBE_URL", &GameConstant::YOUTUBE_URL, [] { return GameConstant::GAME_PORTAL_URL + "/youtube.html"; }},
        {"BASE_URL", &GameConstant::BASE_URL, [] { return GameConstant::GAME_PORTAL_URL + "/api"; }},
        {"SOCKET_BASE_URL", &GameConstant::SOCKET_BASE_URL,
         [] { return std::string(GameConstant::LOCAL_GAME_SERVER); }},
        {"PAYMENT_BASE_URL", &GameConstant::PAYMENT_BASE_URL,
         [] { return GameConstant::GAME_PORTAL_URL + "/quilla/PhpApi/index.php"; }},
        {"PAYTM_PAYMENT_URL", &GameConstant::PAYTM_PAYMENT_URL,
         [] { return GameConstant::PAYMENT_BASE_URL + "/Paytm/pay_by_paytm/"; }},
        {"RULES_URL", &GameConstant::RULES_URL, [] { return GameConstant::GAME_PORTAL_URL + "/rules.html"; }},
        {"CHAT_LINK_PREFIX", &GameConstant::CHAT_LINK_PREFIX, [] { return GameConstant::GAME_PORTAL_URL + "/chat/"; }},
        {"BOT_PICTURE_PLACEHOLDER", &GameConstant::BOT_PICTURE_PLACEHOLDER,
         [] { return std::string(GameConstant::LOCAL_BOT_PICTURE_PLACEHOLDER); }},
        {"BOT_PICTURE_SERVER", &GameConstant::BOT_PICTURE_SERVER,
         [] { return GameConstant::GAME_PORTAL_URL + "/ludo/admin"; }},
        {"FACEBOOK_GRAPH_URL", &GameConstant::FACEBOOK_GRAPH_URL,
         [] { return GameConstant::GAME_PORTAL_URL + "/graph/"; }},
    }};
    return settings;
}

}  // namespace

std::string GameConstant::GAME_URLS(RequestType request) {
    RequestEndpoint endpoint = EndpointOf(request);
    // Base and path are joined as they are, so a slash between them has to come from one of the
    // two.
    return (endpoint.base == RequestBase::API ? BASE_URL : PAYMENT_BASE_URL) + std::string(endpoint.path);
}

std::vector<std::string> GameConstant::SettingNames() {
    std::vector<std::string> names;
    for (const Setting& setting : Settings()) names.emplace_back(setting.name);
    return names;
}

std::string GameConstant::Configure(const std::vector<std::string>& overrides, const EnvironmentLookup& environment) {
    std::map<std::string, std::string, std::less<>> chosen;
    for (const Setting& setting : Settings()) {
        // An empty variable counts as unset, so the default still applies.
        if (auto value = environment(std::string("QUILLA_") + setting.name); value && !value->empty())
            chosen[setting.name] = *value;
    }
    for (const std::string& entry : overrides) {
        std::size_t equals = entry.find('=');
        // Without '=' the whole entry becomes the name, so a bare "RULES_URL" is found in the
        // table and gets the needs-a-value answer below.
        std::string name = entry.substr(0, equals);
        bool known = false;
        for (const Setting& setting : Settings()) known = known || name == setting.name;
        if (!known)
            return "unknown setting \"" + name + "\"; known settings: " + [] {
                std::string all;
                for (const Setting& setting : Settings()) all += (all.empty() ? "" : ", ") + std::string(setting.name);
                return all;
            }();
        if (equals == std::string::npos || equals + 1 == entry.size())
            return "setting " + name + " needs a value (NAME=VALUE)";
        // Overrides replace environment values, and the last of two for one name wins. Only the
        // first '=' splits, so "RULES_URL=a=b" gives "a=b".
        chosen[name] = entry.substr(equals + 1);
    }
    // In table order, so a derived setting sees the final value of what it derives from.
    for (const Setting& setting : Settings()) {
        // The strings are written only here, after every entry has passed, so an error leaves them
        // unchanged. With only PAYMENT_BASE_URL=Q chosen, PAYTM_PAYMENT_URL becomes
        // "Q/Paytm/pay_by_paytm/".
        auto found = chosen.find(setting.name);
        *setting.value = found != chosen.end() ? found->second : setting.fallback();
    }
    return {};
}
