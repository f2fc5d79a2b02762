#include "server/app/ServerConfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "server/common/Money.h"

namespace server {

namespace {

std::optional<std::uint16_t> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

struct GameFlag {
    const char* flag;
    const char* key;
    int GameConfig::*member;
    int minimum;
    int maximum;
};

// The game's settings: the flag, its key in the config file, and the range that keeps a server playable.
constexpr GameFlag kGameFlags[] = {
    {"--ping-interval", "pingInterval", &GameConfig::pingIntervalMs, 50, 600000},
    {"--ping-timeout", "pingTimeout", &GameConfig::pingTimeoutMs, 50, 600000},
    {"--max-payload", "maxPayload", &GameConfig::maxPayloadBytes, 1000, 10000000},
    {"--table-wait", "tableWait", &GameConfig::tableWaitSeconds, 1, 3600},
    {"--private-wait", "privateWait", &GameConfig::privateWaitSeconds, 10, 86400},
    {"--turn-seconds", "turnSeconds", &GameConfig::turnSeconds, 1, 600},
    {"--bot-delay", "botDelay", &GameConfig::botDelayMs, 0, 60000},
    {"--turn-pause", "turnPause", &GameConfig::turnPauseMs, 0, 60000},
    {"--event-rate", "eventRate", &GameConfig::eventsPerSecond, 1, 1000000},
};

std::optional<int> ParseBounded(const std::string& text, int minimum, int maximum) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < minimum || value > maximum) return std::nullopt;
    return value;
}

// An http or https address with a host and no query, fragment, space or quote; without its trailing slash.
std::optional<std::string> ParsePublicUrl(std::string text) {
    const auto scheme = text.find("://");
    if (scheme == std::string::npos || (text.substr(0, scheme) != "http" && text.substr(0, scheme) != "https"))
        return std::nullopt;
    while (text.size() > scheme + 3 && text.back() == '/') text.pop_back();
    const std::string rest = text.substr(scheme + 3);
    if (rest.empty() || rest.front() == '/') return std::nullopt;
    constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/[]%";
    if (rest.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
    return text;
}

std::string JsonText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::string ServerConfig::DataFolder() const {
    const auto parent = std::filesystem::path(dbPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string ServerConfig::KycFolder() const { return (std::filesystem::path(DataFolder()) / "kyc").string(); }

std::string ServerConfig::PublicUrl(std::uint16_t httpPort) const {
    if (!publicUrl.empty()) return publicUrl;
    const bool isIpv6 = listen.find(':') != std::string::npos;
    return "http://" + (isIpv6 ? "[" + listen + "]" : listen) + ":" + std::to_string(httpPort);
}

std::string ServerConfigReader::DefaultDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/quilla-ludo/server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quilla-ludo/server";
}

std::string ServerConfigReader::Usage() {
    return "usage: quilla-server [--db PATH] [--http-port N] [--game-port N] [--listen ADDRESS] [--config FILE]\n"
           "                    [--threads N] [--commission PERCENT] [--durability full|normal]\n"
           "                    [--ping-interval MS] [--ping-timeout MS] [--max-payload BYTES] [--table-wait S]\n"
           "                    [--private-wait S] [--turn-seconds S] [--bot-delay MS] [--turn-pause MS]\n"
           "                    [--event-rate PER_SECOND] [--public-url URL] [--dev-pages]\n"
           "                    [--hash-threads N] [--hash-queue N] [--registration-hold MINUTES]\n"
           "       quilla-server admin [--db PATH] COMMAND ...   (quilla-server admin help lists the commands)\n";
}

std::optional<std::optional<std::string>> ServerConfigReader::ApplyGameFlag(const std::string& flag,
                                                                            const std::string& value,
                                                                            GameConfig& game) {
    const auto known = std::find_if(std::begin(kGameFlags), std::end(kGameFlags),
                                    [&](const GameFlag& entry) { return flag == entry.flag; });
    if (known == std::end(kGameFlags)) return std::nullopt;
    const auto number = ParseBounded(value, known->minimum, known->maximum);
    if (!number) {
        return std::optional<std::string>(flag + " needs a whole number from " + std::to_string(known->minimum) +
                                          " to " + std::to_string(known->maximum));
    }
    game.*(known->member) = *number;
    return std::optional<std::string>();
}

std::optional<std::string> ServerConfigReader::ApplyFlag(const std::string& flag, const std::string& value,
                                                         ServerConfig& config) {
    if (auto game = ApplyGameFlag(flag, value, config.game)) return *game;
    if (flag == "--db") {
        if (value.empty()) return "--db needs a path";
        config.dbPath = value;
    } else if (flag == "--http-port" || flag == "--game-port") {
        const auto port = ParsePort(value);
        if (!port) return flag + " needs a port number from 0 to 65535, not \"" + value + "\"";
        (flag == "--http-port" ? config.httpPort : config.gamePort) = *port;
        if (flag == "--game-port") config.isGamePortGiven = true;
    } else if (flag == "--listen") {
        if (value.empty()) return "--listen needs an address";
        config.listen = value;
    } else if (flag == "--threads") {
        if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(value) < 1) {
            return "--threads needs a number from 1 to 99";
        }
        config.threads = std::stoi(value);
    } else if (flag == "--hash-threads" || flag == "--hash-queue") {
        const bool isThreads = flag == "--hash-threads";
        const auto number = ParseBounded(value, 1, isThreads ? 16 : 100000);
        if (!number) return flag + (isThreads ? " needs a number from 1 to 16" : " needs a number from 1 to 100000");
        (isThreads ? config.hashThreads : config.hashQueue) = *number;
    } else if (flag == "--registration-hold") {
        const auto minutes = ParseBounded(value, 1, 1440);
        if (!minutes) return "--registration-hold needs a number of minutes from 1 to 1440";
        config.registrationHoldMinutes = *minutes;
    } else if (flag == "--commission") {
        const auto basisPoints = Money::ParsePaise(value);
        if (!basisPoints || *basisPoints > 10000) return "--commission needs a percentage from 0 to 100";
        config.commissionBasisPoints = *basisPoints;
    } else if (flag == "--durability") {
        if (value != "full" && value != "normal") return "--durability is full or normal";
        config.durability = value == "full" ? store::Durability::Full : store::Durability::Normal;
    } else if (flag == "--otp-sender") {
        if (value != "dev") return "--otp-sender knows only \"dev\"";
        config.otpSender = value;
    } else if (flag == "--key-file") {
        config.keyFile = value;
    } else if (flag == "--public-url") {
        const auto address = ParsePublicUrl(value);
        if (!address)
            return "--public-url needs an http:// or https:// address without a query, like https://ludo.example.in";
        config.publicUrl = *address;
    } else if (flag == "--dev-pages") {
        if (value != "true" && value != "false") return "--dev-pages is true or false";
        config.devPages = value == "true";
    } else {
        return "unknown flag " + flag;
    }
    return std::nullopt;
}

std::optional<std::string> ServerConfigReader::ApplyFile(const std::string& path, ServerConfig& config) {
    std::ifstream file(path);
    if (!file) return "cannot read the config file " + path;
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object()) return "the config file " + path + " is not a JSON object";
    const std::pair<const char*, const char*> keys[] = {{"db", "--db"},
                                                        {"httpPort", "--http-port"},
                                                        {"gamePort", "--game-port"},
                                                        {"listen", "--listen"},
                                                        {"threads", "--threads"},
                                                        {"hashThreads", "--hash-threads"},
                                                        {"hashQueue", "--hash-queue"},
                                                        {"registrationHold", "--registration-hold"},
                                                        {"commission", "--commission"},
                                                        {"durability", "--durability"},
                                                        {"otpSender", "--otp-sender"},
                                                        {"keyFile", "--key-file"},
                                                        {"publicUrl", "--public-url"},
                                                        {"devPages", "--dev-pages"}};
    for (const auto& [key, value] : json.items()) {
        const auto known =
            std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) { return key == entry.first; });
        const auto game = std::find_if(std::begin(kGameFlags), std::end(kGameFlags),
                                       [&](const GameFlag& entry) { return key == entry.key; });
        if (known == std::end(keys) && game == std::end(kGameFlags)) return "unknown key \"" + key + "\" in " + path;
        const std::string flag = known != std::end(keys) ? known->second : game->flag;
        if (auto error = ApplyFlag(flag, JsonText(value), config)) return path + ": " + *error;
    }
    return std::nullopt;
}

ConfigOutcome ServerConfigReader::Read(const std::vector<std::string>& arguments) {
    ServerConfig config;
    std::vector<std::pair<std::string, std::string>> flags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ConfigOutcome{std::nullopt, Usage(), true};
        const auto equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            flags.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
            continue;
        }
        if (argument == "--dev-pages") {
            flags.emplace_back(argument, "true");
            continue;
        }
        if (argument.rfind("--", 0) != 0)
            return ConfigOutcome{std::nullopt, "unexpected argument \"" + argument + "\"", false};
        if (i + 1 >= arguments.size()) return ConfigOutcome{std::nullopt, argument + " needs a value", false};
        flags.emplace_back(argument, arguments[++i]);
    }
    for (const auto& [flag, value] : flags) {
        if (flag != "--config") continue;
        if (auto error = ApplyFile(value, config)) return ConfigOutcome{std::nullopt, *error, false};
    }
    for (const auto& [flag, value] : flags) {
        if (flag == "--config") continue;
        if (auto error = ApplyFlag(flag, value, config)) return ConfigOutcome{std::nullopt, *error, false};
    }
    if (config.httpPort == 0 && !config.isGamePortGiven) config.gamePort = 0;
    if (config.dbPath.empty()) config.dbPath = DefaultDataFolder() + "/quilla.db";
    if (config.keyFile.empty()) config.keyFile = (std::filesystem::path(config.DataFolder()) / "server.key").string();
    return ConfigOutcome{config, "", false};
}

}  // namespace server
