/*
 * Builds the server's configuration from command-line arguments and JSON config files. Read splits
 * the arguments into flag and value pairs, applies the files, then the other flags, and finally
 * fills the defaults that depend on earlier values, so a flag beats a file wherever it stands on
 * the line. Most file keys are turned into their flags and their values into text, and both
 * sources then pass the same checks in ApplyFlag. An error travels as an optional text, where
 * nothing means success, and the first one ends the reading.
 */
#include "server/app/ServerConfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "server/common/Money.h"
#include "server/store/PostgresConnection.h"

namespace server {

namespace {

// Takes digits alone, since stoi would also accept a sign, leading spaces or trailing letters.
// Five digits at most keep it from overflowing: 99999 still converts and is then refused as above
// 65535. 0 passes and lets the system choose a port.
std::optional<std::uint16_t> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// One row of a settings table. The pointer to member lets the same lookup and the same range check
// serve each int field of a settings struct, so a new number setting needs a field and a row, not
// a branch in ApplyFlag.
template <typename Settings>
struct NumberFlag {
    const char* flag;
    // The name in the config file, without dashes.
    const char* key;
    int Settings::*member;
    // Both bounds are inclusive. ParseBounded reads no minus sign and at most nine digits, so a
    // range has to lie between 0 and 999999999 to be fully reachable.
    int minimum;
    int maximum;
};
using GameFlag = NumberFlag<GameConfig>;
using AccountFlag = NumberFlag<AccountConfig>;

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
    {"--lease", "lease", &GameConfig::leaseMs, 200, 600000},
};

// The accounts' settings, alike.
constexpr AccountFlag kAccountFlags[] = {
    {"--hash-threads", "hashThreads", &AccountConfig::hashThreads, 1, 16},
    {"--hash-queue", "hashQueue", &AccountConfig::hashQueue, 1, 100000},
    {"--registration-hold", "registrationHold", &AccountConfig::registrationHoldMinutes, 1, 1440},
    {"--login-delay-after", "loginDelayAfter", &AccountConfig::loginDelayAfter, 1, 1000000},
    {"--login-lock-after", "loginLockAfter", &AccountConfig::loginLockAfter, 1, 1000000},
    {"--address-delay-after", "addressDelayAfter", &AccountConfig::addressDelayAfter, 1, 1000000},
    {"--address-lock-after", "addressLockAfter", &AccountConfig::addressLockAfter, 1, 1000000},
    {"--login-lock-minutes", "loginLockMinutes", &AccountConfig::loginLockMinutes, 1, 1440},
    {"--otp-sends-per-day", "otpSendsPerDay", &AccountConfig::otpSendsPerDay, 1, 1000},
    {"--otp-tries-per-day", "otpTriesPerDay", &AccountConfig::otpTriesPerDay, 1, 1000},
};

// Searches by file key or by flag, as byKey says. The table is taken by reference so that its
// length is deduced, and the result points into that constant table, so it stays valid; null means
// no such name.
template <typename Settings, std::size_t Count>
const NumberFlag<Settings>* FindFlag(const NumberFlag<Settings> (&flags)[Count], const std::string& name, bool byKey) {
    for (const auto& entry : flags) {
        if (name == (byKey ? entry.key : entry.flag)) return &entry;
    }
    return nullptr;
}

// Nine digits at most keep stoi within int, as 999999999 is below 2147483647. Leading zeros count
// as digits, so "0000000050" is refused although its value is small.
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
    // Brackets and the colon are there for IPv6 hosts and ports, the percent sign for escaped path
    // characters. What is not listed is refused, which covers '?', '#', '@', spaces and quotes.
    constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/[]%";
    if (rest.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
    return text;
}

// Enough randomness that nobody guesses it, and nothing a header line cannot carry.
std::optional<std::string> CheckMetricsToken(const std::string& token) {
    constexpr std::size_t kMinLength = 16;
    constexpr std::size_t kMaxLength = 256;
    if (token.size() < kMinLength || token.size() > kMaxLength) return "metricsToken needs 16 to 256 characters";
    for (const char c : token) {
        // '!' and '~' are the first and last visible ASCII characters. Bytes above ASCII fail
        // whichever way char is signed: as negative numbers they lie below '!', as positive ones
        // above '~'.
        if (c < '!' || c > '~') return "metricsToken may hold only visible ASCII characters, no space";
    }
    return std::nullopt;
}

// Gives a file value the form it would have on the command line: 8081 and "8081" both become 8081,
// and true becomes the word. Lists and objects become their JSON text, which the flag's own check
// then judges.
std::string JsonText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

// An explicit folder wins. A PostgreSQL address names no local folder, so the default one serves.
// Otherwise the folder is the database file's own: "data/quilla.db" gives "data", and a bare
// "quilla.db" gives ".".
std::string ServerConfig::DataFolder() const {
    if (!dataFolder.empty()) return dataFolder;
    if (store::Connection::IsPostgresAddress(dbPath)) return ServerConfigReader::DefaultDataFolder();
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
    // A variable that is set but empty counts as unset, here and for HOME below; with neither, the
    // path starts at the current folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/quilla-ludo/server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quilla-ludo/server";
}

std::string ServerConfigReader::Usage() {
    return "usage: quilla-server [--db PATH|postgresql://...] [--http-port N] [--game-port N] [--listen ADDRESS] "
           "[--config FILE]\n"
           "                    [--threads N] [--commission PERCENT] [--durability full|normal]\n"
           "                    [--ping-interval MS] [--ping-timeout MS] [--max-payload BYTES] [--table-wait S]\n"
           "                    [--private-wait S] [--turn-seconds S] [--bot-delay MS] [--turn-pause MS]\n"
           "                    [--event-rate PER_SECOND] [--public-url URL] [--dev-pages]\n"
           "                    [--redis HOST:PORT|SOCKET --node-id NAME [--lease MS]]\n"
           "                    [--access-log plain|json]\n"
           "                    [--hash-threads N] [--hash-queue N] [--registration-hold MINUTES]\n"
           "                    [--login-delay-after N] [--login-lock-after N] [--address-delay-after N]\n"
           "                    [--address-lock-after N] [--login-lock-minutes M]\n"
           "                    [--otp-sends-per-day N] [--otp-tries-per-day N] [--data-folder DIR]\n"
           "       quilla-server admin [--db PATH] COMMAND ...   (quilla-server admin help lists the commands)\n";
}

// The two layers of the result tell three cases apart. An empty outer value means the flag is in
// neither table and the caller should go on; a full outer one means the flag was handled, and the
// inner value is then the error text, or nothing when the number was stored.
std::optional<std::optional<std::string>> ServerConfigReader::ApplyNumberFlag(const std::string& flag,
                                                                              const std::string& value,
                                                                              ServerConfig& config) {
    // Generic because the two tables have different row types. The setting is written after the
    // range check, so a refused number leaves it as it was.
    const auto apply = [&](const auto& known, auto& settings) -> std::optional<std::string> {
        const auto number = ParseBounded(value, known.minimum, known.maximum);
        if (!number) {
            return flag + " needs a whole number from " + std::to_string(known.minimum) + " to " +
                   std::to_string(known.maximum);
        }
        settings.*(known.member) = *number;
        return std::nullopt;
    };
    // The inner result is wrapped even when it is empty, so an accepted number is not taken for an
    // unknown flag.
    if (const auto* game = FindFlag(kGameFlags, flag, false)) return apply(*game, config.game);
    if (const auto* account = FindFlag(kAccountFlags, flag, false)) return apply(*account, config.accounts);
    return std::nullopt;
}

std::optional<std::string> ServerConfigReader::ApplyFlag(const std::string& flag, const std::string& value,
                                                         ServerConfig& config) {
    // Tests the outer layer and returns the inner one: for a number flag that is the final answer,
    // good or bad.
    if (auto number = ApplyNumberFlag(flag, value, config)) return *number;
    if (flag == "--db") {
        if (value.empty()) return "--db needs a file path or a postgresql:// address";
        // The address is checked for form here, so a mistyped one stops the start with a reason
        // before a connection is tried. A file path is taken as it is.
        if (store::Connection::IsPostgresAddress(value)) {
            if (auto reason = store::PostgresConnection::CheckAddress(value))
                return "--db cannot read the PostgreSQL address \"" + value + "\": " + *reason;
        }
        config.dbPath = value;
    } else if (flag == "--http-port" || flag == "--game-port") {
        const auto port = ParsePort(value);
        if (!port) return flag + " needs a port number from 0 to 65535, not \"" + value + "\"";
        (flag == "--http-port" ? config.httpPort : config.gamePort) = *port;
        // Remembered because Read has to tell a chosen game port from the default one.
        if (flag == "--game-port") config.isGamePortGiven = true;
    } else if (flag == "--listen") {
        if (value.empty()) return "--listen needs an address";
        config.listen = value;
    } else if (flag == "--threads") {
        // Two digits at most, so stoi cannot overflow; "0" and "00" are digits too and fall to the
        // last test.
        if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(value) < 1) {
            return "--threads needs a number from 1 to 99";
        }
        config.threads = std::stoi(value);
    } else if (flag == "--commission") {
        // The amount parser counts in hundredths, and a hundredth of a percent is a basis point:
        // "2.5" gives 250, and the limit of 10000 is 100 percent.
        const auto basisPoints = Money::ParsePaise(value);
        if (!basisPoints || *basisPoints > 10000) return "--commission needs a percentage from 0 to 100";
        config.commissionBasisPoints = *basisPoints;
    } else if (flag == "--durability") {
        if (value != "full" && value != "normal") return "--durability is full or normal";
        // Only the two words checked above can arrive here, so whatever is not "full" is "normal".
        config.durability = value == "full" ? store::Durability::Full : store::Durability::Normal;
    } else if (flag == "--otp-sender") {
        if (value != "dev") return "--otp-sender knows only \"dev\"";
        config.otpSender = value;
    } else if (flag == "--key-file") {
        config.keyFile = value;
    } else if (flag == "--data-folder") {
        if (value.empty()) return "--data-folder needs a folder";
        config.dataFolder = value;
    } else if (flag == "--public-url") {
        // What is stored is the parser's result, without trailing slashes, so that a path can be
        // appended directly.
        const auto address = ParsePublicUrl(value);
        if (!address)
            return "--public-url needs an http:// or https:// address without a query, like https://ludo.example.in";
        config.publicUrl = *address;
    } else if (flag == "--redis") {
        if (value.empty()) return "--redis needs HOST:PORT or the path of a socket";
        config.redis = value;
    } else if (flag == "--node-id") {
        if (value.empty() || value.size() > 64 || value.find_first_of(" |") != std::string::npos)
            return "--node-id needs a name of at most 64 characters without spaces";
        config.nodeId = value;
    } else if (flag == "--dev-pages") {
        // A bare --dev-pages arrives as "true" from Read, and a JSON true or false as the same
        // words from JsonText.
        if (value != "true" && value != "false") return "--dev-pages is true or false";
        config.devPages = value == "true";
    } else if (flag == "--access-log") {
        if (value != "plain" && value != "json") return "--access-log is plain or json";
        config.accessLog = value == "json" ? net::AccessLogFormat::Json : net::AccessLogFormat::Plain;
    } else {
        return "unknown flag " + flag;
    }
    return std::nullopt;
}

namespace {

// Reads the whole list before it touches the configuration, so one bad entry leaves the earlier
// proxies in place.
std::optional<std::string> ApplyTrustedProxies(const nlohmann::json& value, ServerConfig& config) {
    const char* const wanted = "trustedProxies needs a list of IP addresses, like [\"127.0.0.1\"]";
    if (!value.is_array()) return wanted;
    std::vector<std::string> addresses;
    for (const auto& entry : value) {
        if (!entry.is_string()) return wanted;
        addresses.push_back(entry.get<std::string>());
    }
    auto proxies = net::TrustedProxies::Parse(addresses);
    if (!proxies) return wanted;
    config.trustedProxies = std::move(*proxies);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ServerConfigReader::ApplyFile(const std::string& path, ServerConfig& config) {
    std::ifstream file(path);
    if (!file) return "cannot read the config file " + path;
    // With exceptions turned off, bad syntax gives a discarded value, which is not an object, so
    // the one test below catches both broken JSON and JSON of another kind.
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object()) return "the config file " + path + " is not a JSON object";
    // The keys whose flags have their own branch in ApplyFlag; the number settings carry their
    // keys in the two tables above. A new flag with its own branch needs a line here to be usable
    // in a file.
    const std::pair<const char*, const char*> keys[] = {{"db", "--db"},
                                                        {"httpPort", "--http-port"},
                                                        {"gamePort", "--game-port"},
                                                        {"listen", "--listen"},
                                                        {"threads", "--threads"},
                                                        {"commission", "--commission"},
                                                        {"durability", "--durability"},
                                                        {"otpSender", "--otp-sender"},
                                                        {"keyFile", "--key-file"},
                                                        {"dataFolder", "--data-folder"},
                                                        {"publicUrl", "--public-url"},
                                                        {"devPages", "--dev-pages"},
                                                        {"redis", "--redis"},
                                                        {"nodeId", "--node-id"},
                                                        {"accessLog", "--access-log"}};
    // The library keeps object keys sorted, so they are applied in that order and not as written;
    // no key may rely on another having been applied before it.
    for (const auto& [key, value] : json.items()) {
        // The token has no flag, so it can be set in a config file alone.
        if (key == "metricsToken") {
            if (!value.is_string()) return path + ": metricsToken needs a text";
            if (auto error = CheckMetricsToken(value.get<std::string>())) return path + ": " + *error;
            config.metricsToken = value.get<std::string>();
            continue;
        }
        // A list does not fit the one text value a flag takes, so it bypasses ApplyFlag.
        if (key == "trustedProxies") {
            if (auto error = ApplyTrustedProxies(value, config)) return path + ": " + *error;
            continue;
        }
        const auto known =
            std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) { return key == entry.first; });
        const auto* game = FindFlag(kGameFlags, key, true);
        const auto* account = FindFlag(kAccountFlags, key, true);
        // "config" is in none of the tables, so one config file cannot name another.
        if (known == std::end(keys) && !game && !account) return "unknown key \"" + key + "\" in " + path;
        // Whichever table knew the key supplies the flag, and ApplyFlag looks that flag up again
        // to check and store the value.
        const std::string flag = known != std::end(keys) ? known->second : game ? game->flag : account->flag;
        if (auto error = ApplyFlag(flag, JsonText(value), config)) return path + ": " + *error;
    }
    return std::nullopt;
}

// Collects first and applies afterwards, because the config files must come before the flags even
// when --config is the last argument.
ConfigOutcome ServerConfigReader::Read(const std::vector<std::string>& arguments) {
    ServerConfig config;
    std::vector<std::pair<std::string, std::string>> flags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help ends the reading at once, before a value is applied, though a malformed argument
        // standing earlier is reported instead.
        if (argument == "--help" || argument == "-h") return ConfigOutcome{std::nullopt, Usage(), true};
        const auto equals = argument.find('=');
        // Splits at the first '=', so a value may contain more of them: "--db=a=b" gives the value
        // "a=b". "--db=" gives an empty value, which the flag's own check judges.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            flags.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
            continue;
        }
        // The one flag that may stand without a value. Turning off what a file turned on takes
        // "--dev-pages=false", since a separate "false" would be read as an argument of its own.
        if (argument == "--dev-pages") {
            flags.emplace_back(argument, "true");
            continue;
        }
        if (argument.rfind("--", 0) != 0)
            return ConfigOutcome{std::nullopt, "unexpected argument \"" + argument + "\"", false};
        if (i + 1 >= arguments.size()) return ConfigOutcome{std::nullopt, argument + " needs a value", false};
        // Takes the next argument as it is, even one that begins with dashes, and steps over it.
        flags.emplace_back(argument, arguments[++i]);
    }
    // Files are applied in the order given, so a later one overrides the keys it shares with an
    // earlier one.
    for (const auto& [flag, value] : flags) {
        if (flag != "--config") continue;
        if (auto error = ApplyFile(value, config)) return ConfigOutcome{std::nullopt, *error, false};
    }
    for (const auto& [flag, value] : flags) {
        if (flag == "--config") continue;
        if (auto error = ApplyFlag(flag, value, config)) return ConfigOutcome{std::nullopt, *error, false};
    }
    // Asking for a free web port asks for a free game port too, unless a flag or a file named one,
    // so that such a server does not collide with another on the default game port.
    if (config.httpPort == 0 && !config.isGamePortGiven) config.gamePort = 0;
    // Comes before the key file, whose folder is derived from dbPath; an empty path there would
    // mean the current folder.
    if (config.dbPath.empty()) config.dbPath = DefaultDataFolder() + "/quilla.db";
    // The key lies beside the database unless told otherwise: with --db /srv/ludo/quilla.db and no
    // data folder it is /srv/ludo/server.key.
    if (config.keyFile.empty()) config.keyFile = (std::filesystem::path(config.DataFolder()) / "server.key").string();
    return ConfigOutcome{config, "", false};
}

}  // namespace server
