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
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int port = std::stoi(text);
    if (port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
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

std::string ServerConfigReader::DefaultDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/quilla-ludo/server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quilla-ludo/server";
}

std::string ServerConfigReader::Usage() {
    return "usage: quilla-server [--db PATH] [--http-port N] [--game-port N] [--listen ADDRESS] [--config FILE]\n"
           "                    [--threads N] [--commission PERCENT] [--durability full|normal]\n"
           "       quilla-server admin [--db PATH] COMMAND ...   (quilla-server admin help lists the commands)\n";
}

std::optional<std::string> ServerConfigReader::ApplyFlag(const std::string& flag, const std::string& value, ServerConfig& config) {
    if (flag == "--db") {
        if (value.empty()) return "--db needs a path";
        config.dbPath = value;
    } else if (flag == "--http-port" || flag == "--game-port") {
        const auto port = ParsePort(value);
        if (!port) return flag + " needs a port number from 0 to 65535, not \"" + value + "\"";
        (flag == "--http-port" ? config.httpPort : config.gamePort) = *port;
    } else if (flag == "--listen") {
        if (value.empty()) return "--listen needs an address";
        config.listen = value;
    } else if (flag == "--threads") {
        if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos || std::stoi(value) < 1) {
            return "--threads needs a number from 1 to 99";
        }
        config.threads = std::stoi(value);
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
    const std::pair<const char*, const char*> keys[] = {
        {"db", "--db"},           {"httpPort", "--http-port"},   {"gamePort", "--game-port"},    {"listen", "--listen"},
        {"threads", "--threads"}, {"commission", "--commission"}, {"durability", "--durability"}, {"otpSender", "--otp-sender"},
        {"keyFile", "--key-file"}};
    for (const auto& [key, value] : json.items()) {
        const auto known = std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) { return key == entry.first; });
        if (known == std::end(keys)) return "unknown key \"" + key + "\" in " + path;
        if (auto error = ApplyFlag(known->second, JsonText(value), config)) return path + ": " + *error;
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
        if (argument.rfind("--", 0) != 0) return ConfigOutcome{std::nullopt, "unexpected argument \"" + argument + "\"", false};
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
    if (config.dbPath.empty()) config.dbPath = DefaultDataFolder() + "/quilla.db";
    if (config.keyFile.empty()) config.keyFile = (std::filesystem::path(config.DataFolder()) / "server.key").string();
    return ConfigOutcome{config, "", false};
}

}  // namespace server
