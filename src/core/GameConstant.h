#pragma once

#include "core/RequestType.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The constants the subsystems share, and the address settings. The settings default to the local back end
// on 127.0.0.1; each can be replaced at start-up by a `--set NAME=VALUE` flag or a QUILLA_<NAME> environment
// variable (flags win). They are set once, before the first scene, and only read afterwards.
class GameConstant {
public:
    static constexpr float SPLASH_SCREEN_DELAY = 2.0f;
    static constexpr float NEXT_SCREEN_COME_DELAY = 0.2f;
    static constexpr float NETWORK_CHECK_DELAY = 2.0f;
    static constexpr int API_RETRY_LIMIT = 2;
    static constexpr int API_TIME_OUT_LIMIT = 10;
    static constexpr float OUT_ANIMATION_TIME = 0.5f;
    static constexpr float IN_ANIMATION_TIME = 0.4f;
    static constexpr float MESSAGE_POPUP_ACTIVE_DURATION = 3.0f;
    static constexpr float GIFT_ICON_ACTIVE_DURATION = 2.0f;
    static constexpr float LOADING_DELAY_AFTER_MINIMIZE = 3.0f;
    static constexpr float BUFFER_TIME_TO_SEND_DATA = 3.0f;
    static constexpr float RECONNECT_DELAY = 3.0f;

    static constexpr int TOTAL_TOKENS = 4;
    static constexpr float TOKEN_FORWARD_SPEED = 0.2f;
    static constexpr float TOKEN_BACKWARD_SPEED = 0.02f;
    static constexpr float TOKEN_SCALE_SPEED = 0.2f;
    static constexpr float DICE_ANIMATION_DELAY = 0.03f;
    static constexpr int USER_TURN_TIME = 20;
    static constexpr float TURN_SWITCH_DELAY_OFFLINE = 0.5f;
    static constexpr float TURN_SWITCH_DELAY_ONLINE = 0.1f;
    static constexpr float POS_VALIDATE_DELAY = 0.1f;
    static constexpr int TOKEN_DEFAULT_LAYER_INDEX = 10;
    static constexpr int TOTAL_GLOBAL_POS = 52;
    static constexpr const char* MESSAGE_IDENTIFIER_TEXT = "m";
    static constexpr const char* GIFT_IDENTIFIER_TEXT = "c";

    // The app's version text, which the back end's version check compares with any difference.
    static const char* const GAME_VERSION;

    // The local back end that scripts/run starts.
    static constexpr const char* LOCAL_PORTAL = "http://127.0.0.1:3010";
    static constexpr const char* LOCAL_GAME_SERVER = "http://127.0.0.1:3012/socket.io/";

    static inline std::string GAME_PORTAL_URL = LOCAL_PORTAL;
    static inline std::string PRIVACY_POLICY_URL = std::string(LOCAL_PORTAL) + "/privacy.html";
    static inline std::string TERMS_AND_CONDITIONS_URL = std::string(LOCAL_PORTAL) + "/tnc.html";
    static inline std::string FACEBOOK_PAGE = std::string(LOCAL_PORTAL) + "/facebook.html";
    static inline std::string TWITTER_PAGE = std::string(LOCAL_PORTAL) + "/twitter.html";
    static inline std::string YOUTUBE_URL = std::string(LOCAL_PORTAL) + "/youtube.html";
    static inline std::string BASE_URL = std::string(LOCAL_PORTAL) + "/api";
    static inline std::string SOCKET_BASE_URL = LOCAL_GAME_SERVER;
    // A computer player's picture address names a placeholder host, which stands for the picture server.
    static constexpr const char* LOCAL_BOT_PICTURE_PLACEHOLDER = "http://bot-pictures.invalid/admin";
    static inline std::string BOT_PICTURE_PLACEHOLDER = LOCAL_BOT_PICTURE_PLACEHOLDER;
    static inline std::string BOT_PICTURE_SERVER = std::string(LOCAL_PORTAL) + "/ludo/admin";
    // Followed by the social id and "/picture?type=large".
    static inline std::string FACEBOOK_GRAPH_URL = std::string(LOCAL_PORTAL) + "/graph/";
    static inline std::string PAYMENT_BASE_URL = std::string(LOCAL_PORTAL) + "/quilla/PhpApi/index.php";
    static inline std::string PAYTM_PAYMENT_URL =
        std::string(LOCAL_PORTAL) + "/quilla/PhpApi/index.php/Paytm/pay_by_paytm/";
    // The rules of the board game, opened from the settings: the portal's own page unless a deployment points
    // it elsewhere (an encyclopedia article, say).
    static inline std::string RULES_URL = std::string(LOCAL_PORTAL) + "/rules.html";
    // A support chat opens at this prefix followed by the country code and the number; the portal serves a
    // page for each number.
    static inline std::string CHAT_LINK_PREFIX = std::string(LOCAL_PORTAL) + "/chat/";

    // The full address of a request: its API's base followed by its path.
    static std::string GAME_URLS(RequestType request);

    using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;
    // Sets every setting from the defaults, the environment and the NAME=VALUE overrides, in that order of
    // weakness. Settings derived from another (the privacy page from the portal) follow it unless set
    // themselves. Returns an error text for an unknown name or an empty value.
    static std::string Configure(const std::vector<std::string>& overrides, const EnvironmentLookup& environment);
    static std::vector<std::string> SettingNames();
};
