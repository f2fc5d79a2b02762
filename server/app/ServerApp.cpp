/*
 * Builds the server's parts in dependency order, joins them to the routes and runs them behind a
 * web listener and a game listener. Create opens the database, the key and the money writer, then
 * registers the routes; Start and StartGame open the listeners; Stop closes them in an order that
 * lets pending answers out. A web request goes through Handle, which tries the password routes and
 * then the plain router, and its access record comes back through Answered. The parts live in one
 * struct whose declaration order decides what may refer to what.
 */
#include "server/app/ServerApp.h"

#include <filesystem>

#include "server/auth/DevOtpOutbox.h"
#include "server/auth/HashingPool.h"
#include "server/auth/IdentityAssertions.h"
#include "server/auth/LoginThrottle.h"
#include "server/auth/OtpService.h"
#include "server/auth/Secrets.h"
#include "server/auth/SessionTokens.h"
#include "server/auth/SharedFailures.h"
#include "server/cluster/RedisBus.h"
#include "server/game/GameSchema.h"
#include "server/game/GameServer.h"
#include "server/http/AccountApi.h"
#include "server/http/DevApi.h"
#include "server/http/DiceProofApi.h"
#include "server/http/InfoApi.h"
#include "server/http/LoginApi.h"
#include "server/http/MetricsApi.h"
#include "server/http/PasswordRouter.h"
#include "server/http/ProgressApi.h"
#include "server/http/ShopApi.h"
#include "server/http/SupportApi.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/AccessLogLine.h"
#include "server/net/HttpServer.h"
#include "server/net/Router.h"
#include "server/pay/KycApi.h"
#include "server/pay/PaymentPage.h"
#include "server/pay/PortalPages.h"
#include "server/pay/WithdrawApi.h"
#include "server/store/Schema.h"
#include "server/store/SettingsStore.h"
#include "server/store/StoreError.h"

namespace server {

namespace {

constexpr const char* kApiBase = "/api";
constexpr const char* kPayBase = "/quilla/PhpApi/index.php";
// Keys each throttle remembers on this node.
constexpr std::size_t kThrottleKeys = 100000;

// Derives a separate key for each purpose from the server's one key, with the purpose as the HMAC
// message, so that a value made under "otp" does not check under "identity". Changing a purpose
// text changes its key, and whatever was made under the old one stops matching.
std::string SubKey(const std::string& key, const std::string& purpose) {
    return auth::Secrets::HmacSha256(key, purpose);
}

// Photo addresses are capabilities: whoever knows one can fetch the document, so the log keeps the folder only.
std::string_view RedactPhotoName(std::string_view path) {
    // Static because the caller gets a view: the text behind it has to outlive this call.
    static const std::string redacted = std::string(pay::KycApi::kPhotoPath) + "*";
    const std::string_view folder = pay::KycApi::kPhotoPath;
    // A path shorter than the folder yields a shorter piece, which differs, so it comes back
    // unchanged.
    if (path.substr(0, folder.size()) != folder) return path;
    return redacted;
}

// The routes requests are counted by: every path of the web API, the pages and the development pages.
metrics::RouteTable CountedRoutes(const net::Router& router, const http::PasswordRouter& passwordRoutes) {
    // The flag in each pattern tells an exact path (false) from a prefix (true).
    std::vector<metrics::RoutePattern> routes;
    for (auto& path : passwordRoutes.Paths()) routes.push_back({std::move(path), false});
    for (auto& path : router.ExactPaths()) routes.push_back({std::move(path), false});
    for (auto& prefix : router.Prefixes()) routes.push_back({std::move(prefix), true});
    return metrics::RouteTable(routes);
}

// Translates the flat configuration into the game server's options, giving the plain integers
// their units: the Ms fields become milliseconds, while the waits and the turn stay whole seconds.
game::GameServerOptions GameOptions(const ServerConfig& config) {
    game::GameServerOptions options;
    options.address = config.listen;
    options.port = config.gamePort;
    options.engine.pingInterval = std::chrono::milliseconds(config.game.pingIntervalMs);
    options.engine.pingTimeout = std::chrono::milliseconds(config.game.pingTimeoutMs);
    options.engine.maxPayload = static_cast<std::size_t>(config.game.maxPayloadBytes);
    options.settings.tableWaitSeconds = config.game.tableWaitSeconds;
    options.settings.privateWaitSeconds = config.game.privateWaitSeconds;
    options.settings.turnSeconds = config.game.turnSeconds;
    options.settings.botDelay = std::chrono::milliseconds(config.game.botDelayMs);
    options.settings.turnPause = std::chrono::milliseconds(config.game.turnPauseMs);
    options.socketIo.eventsPerSecond = config.game.eventsPerSecond;
    // Three seconds' worth of events may come at once: a rate of 50 gives a burst of 150.
    options.socketIo.eventBurst = 3.0 * config.game.eventsPerSecond;
    options.redis = config.redis;
    options.cluster.nodeId = config.nodeId;
    options.cluster.lease = std::chrono::milliseconds(config.game.leaseMs);
    return options;
}

// The lock time is configured in minutes and handed on in seconds, so 15 becomes 900. The last
// value keeps an account's failures for a day, 86400 seconds.
auth::ThrottleLimits AccountLimits(const AccountConfig& accounts) {
    return auth::ThrottleLimits{accounts.loginDelayAfter, accounts.loginLockAfter, accounts.loginLockMinutes * 60,
                                24 * 60 * 60};
}

// An address stands for every player behind it, so its failures are forgotten sooner.
auth::ThrottleLimits AddressLimits(const AccountConfig& accounts) {
    // The lock time is the same setting as for accounts; the two thresholds are the addresses'
    // own.
    return auth::ThrottleLimits{accounts.addressDelayAfter, accounts.addressLockAfter, accounts.loginLockMinutes * 60,
                                60 * 60};
}

// With --redis, the web API's own connection to the nodes' Redis. Its answers come back on its own thread:
// the request threads that asked wait for them there.
std::unique_ptr<cluster::RedisBus> WebBus(const ServerConfig& config) {
    // Without a bus, SharedFailuresOn gives null as well, and the throttles are built with no
    // shared counts.
    if (config.redis.empty()) return nullptr;
    const auto address = cluster::RedisAddress::Parse(config.redis);
    if (!address) return nullptr;
    return std::make_unique<cluster::RedisBus>(*address, [](std::function<void()> work) { work(); });
}

// The prefix keeps the account counts and the address counts apart in the one Redis.
std::unique_ptr<auth::SharedFailures> SharedFailuresOn(cluster::ClusterBus* bus, const std::string& prefix) {
    if (!bus) return nullptr;
    return std::make_unique<auth::SharedFailures>(*bus, prefix);
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
    std::error_code code;
    // Reports no error for a folder that already exists, so later starts pass through here as
    // well.
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create the folder " + folder + ": " + code.message();
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 code);
    return true;
}

}  // namespace

// Members are constructed from top to bottom and destroyed from bottom to top, whatever order the
// constructor's list has. A part that uses another must therefore stand below it: config comes
// first because later members are initialised from it, and the two servers come last so that they
// are gone before the parts their callbacks reach. Check both directions before moving a member.
struct ServerApp::Parts {
    // A copy of its own, unlike the clock and the log below, which the caller must keep alive as
    // long as the app.
    ServerConfig config;
    const Clock& clock;
    net::ServerLog& log;
    // Before the parts that count into it, so that it outlives them.
    std::unique_ptr<metrics::ServerMetrics> metrics;
    std::unique_ptr<store::ConnectionPool> pool;
    std::unique_ptr<store::GroupCommitter> money;
    auth::HashingPool hashing;
    // Before the throttles, which count on it in a cluster.
    std::unique_ptr<cluster::RedisBus> bus;
    std::unique_ptr<auth::SharedFailures> accountFailures;
    std::unique_ptr<auth::SharedFailures> addressFailures;
    auth::LoginThrottle accountThrottle;
    auth::LoginThrottle addressThrottle;
    auth::SessionTokens sessions;
    auth::OtpService otps;
    auth::DevOtpOutbox outbox;
    auth::IdentityAssertions identities;
    auth::TemporaryPasswords temporaryPasswords;
    auth::PasswordVerifier passwords;
    // The shared set of parts that the API objects below are built on; their initialisers use it,
    // so it has to stand above them and below the parts it is filled from.
    http::Services services;
    http::AccountApi accounts{services};
    http::LoginApi logins{services};
    http::ProgressApi progress{services};
    http::DiceProofApi diceProofs{services};
    http::InfoApi info{services};
    http::ShopApi shop{services};
    http::SupportApi support{services};
    http::DevApi dev{services, &outbox};
    // Written once in Start(), before the listener's threads run.
    std::string publicUrl;
    pay::KycApi kyc{services, publicUrl};
    pay::WithdrawApi withdraw{services};
    pay::PaymentPage payment{services};
    http::MetricsApi metricsPage{*metrics, config.metricsToken};
    net::Router router;
    http::PasswordRouter passwordRoutes{hashing, log, metrics->Store().errors};
    // Null until Start; HttpPort and Stop test for that.
    std::unique_ptr<net::HttpServer> http;
    // Null until StartGame succeeds, and again after it fails.
    std::unique_ptr<game::GameServer> game;

    // Takes over the metrics, the pool and the money writer. The bare pointers from bus and the
    // two failure counters stay good because their owners are declared above the parts that
    // receive them. The registration hold is widened before it is turned into seconds: 10 minutes
    // become 600.
    Parts(const ServerConfig& serverConfig, const Clock& serverClock, net::ServerLog& serverLog,
          std::unique_ptr<metrics::ServerMetrics> serverMetrics, std::unique_ptr<store::ConnectionPool> database,
          std::unique_ptr<store::GroupCommitter> moneyWriter, const std::string& key)
        : config(serverConfig),
          clock(serverClock),
          log(serverLog),
          metrics(std::move(serverMetrics)),
          pool(std::move(database)),
          money(std::move(moneyWriter)),
          hashing(config.accounts.hashThreads, static_cast<std::size_t>(config.accounts.hashQueue)),
          bus(WebBus(config)),
          accountFailures(SharedFailuresOn(bus.get(), "quilla:login:account:")),
          addressFailures(SharedFailuresOn(bus.get(), "quilla:login:address:")),
          accountThrottle(AccountLimits(config.accounts), clock, kThrottleKeys, accountFailures.get()),
          addressThrottle(AddressLimits(config.accounts), clock, kThrottleKeys, addressFailures.get()),
          sessions(clock),
          otps(SubKey(key, "otp"), clock,
               auth::OtpLimits{config.accounts.otpSendsPerDay, config.accounts.otpTriesPerDay}),
          outbox(log, serverConfig.devPages, bus.get()),
          identities(SubKey(key, "identity"), clock),
          temporaryPasswords(SubKey(key, "temporary-password"), clock),
          services{*pool,
                   *money,
                   clock,
                   sessions,
                   otps,
                   outbox,
                   identities,
                   temporaryPasswords,
                   passwords,
                   accountThrottle,
                   addressThrottle,
                   log,
                   SubKey(key, "payment"),
                   config.KycFolder(),
                   static_cast<std::int64_t>(config.accounts.registrationHoldMinutes) * 60} {}

    void Route();
    void Handle(net::HttpRequest request, const net::Responder& respond);
    void Answered(const net::AccessRecord& record);
};

// Runs once, from Create, before a listener exists, so the routers are filled while no request can
// read them. Handlers that hash passwords register with passwordRoutes; AccountApi has routes of
// both kinds and gets both routers.
void ServerApp::Parts::Route() {
    accounts.Register(router, passwordRoutes, kApiBase);
    logins.Register(passwordRoutes, kApiBase);
    progress.Register(router, kApiBase);
    diceProofs.Register(router, kApiBase);
    info.Register(router, kApiBase);
    shop.Register(router, kApiBase);
    support.Register(router, kApiBase);
    kyc.Register(router, kPayBase);
    withdraw.Register(router, kPayBase);
    payment.Register(router, kPayBase);
    // With the setting off the development routes are not registered at all, so the router has no
    // such paths to match.
    if (config.devPages) dev.Register(router);
    pay::PortalPages::Register(router);
    metricsPage.Register(router);
    // Must stay last: it reads the paths out of both routers, and a route registered after it
    // would be missing from the table.
    metrics->CountRequestsBy(CountedRoutes(router, passwordRoutes));
}

void ServerApp::Parts::Handle(net::HttpRequest request, const net::Responder& respond) {
    // The request border: nothing thrown below (a database fault) leaves it, and the client gets JSON.
    try {
        // True means the password router has taken the request and answers through respond itself,
        // so a second answer must not follow. The request is handed over without a move, because
        // the catch below still reads its method and path.
        if (passwordRoutes.Dispatch(request, respond)) return;
        respond(router.Dispatch(request));
    } catch (const std::exception& fault) {
        // Database faults are also counted in the store's error metric. The log gets the fault's
        // own text, the client just the general sentence.
        if (store::IsStoreError(fault)) metrics->Store().errors.Add();
        log.Write("error: " + request.method + " " + request.path + ": " + fault.what());
        respond(net::HttpResponse::JsonError(500, "Internal server error"));
    }
}

// The metrics see the path as requested, so that it can be matched to its route; the log gets a
// copy of the record with the photo name removed.
void ServerApp::Parts::Answered(const net::AccessRecord& record) {
    metrics->RecordRequest(record.path, record.status, record.duration);
    net::AccessRecord logged = record;
    logged.path = RedactPhotoName(record.path);
    if (config.accessLog == net::AccessLogFormat::Json) {
        // Written without the log's own stamp, since the JSON line is given the time itself.
        log.WriteUnstamped(net::AccessLogLine::Json(logged, std::chrono::system_clock::now()));
        return;
    }
    log.Write(net::AccessLogLine::Plain(logged));
}

std::unique_ptr<store::ConnectionPool> OpenDatabase(const ServerConfig& config, int connections, std::string& error) {
    // SQLite creates a missing database file but not a missing folder, so the folder comes first.
    if (!MakePrivateFolder(config.DataFolder(), error)) return nullptr;
    auto pool = store::ConnectionPool::Open(config.dbPath, connections, config.durability, error);
    if (!pool) return nullptr;
    // Declared after the pool, so on a failed migration the connection is given back before the
    // pool is destroyed.
    auto connection = pool->Acquire();
    error = store::Schema::Migrate(*connection);
    // The game's schema is migrated second, and not at all when the store's failed; the first
    // error text is the one the caller sees.
    if (error.empty()) error = game::GameSchema::Migrate(*connection);
    if (!error.empty()) return nullptr;
    return pool;
}

std::unique_ptr<ServerApp> ServerApp::Create(const ServerConfig& config, const Clock& clock, net::ServerLog& log,
                                             std::string& error) {
    // libsodium has to be initialised before its other functions are used, and the key and the
    // HMACs below depend on it.
    if (!auth::Secrets::Initialise()) {
        error = "libsodium could not start";
        return nullptr;
    }
    // One connection for each web thread and each hashing thread, and two more: 8 and 2 threads
    // give 12.
    auto pool = OpenDatabase(config, config.threads + config.accounts.hashThreads + 2, error);
    if (!pool) return nullptr;
    if (!MakePrivateFolder(config.KycFolder(), error)) return nullptr;
    const auto key = auth::Secrets::LoadOrCreateKey(config.keyFile, error);
    if (!key) return nullptr;
    // A commission in the configuration overwrites the stored one at each start; without it the
    // stored setting stays. The block gives the connection back before the pool moves into Parts.
    if (config.commissionBasisPoints) {
        auto connection = pool->Acquire();
        store::SettingsStore(*connection).Set("commission_basis_points", std::to_string(*config.commissionBasisPoints));
    }
    auto metrics = std::make_unique<metrics::ServerMetrics>();
    // Opens the database by its path, apart from the pool, so it has to follow the migrations in
    // OpenDatabase. The metrics pointer stays good when the unique_ptr is moved below, as the
    // object itself does not move.
    auto money = store::GroupCommitter::Open(config.dbPath, config.durability, error, &metrics->Store());
    if (!money) return nullptr;
    auto parts =
        std::make_unique<Parts>(config, clock, log, std::move(metrics), std::move(pool), std::move(money), *key);
    parts->Route();
    // The constructor is private, which make_unique cannot reach.
    return std::unique_ptr<ServerApp>(new ServerApp(std::move(parts)));
}

ServerApp::ServerApp(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Stop may already have been called, so each step in it has to bear a second call.
ServerApp::~ServerApp() { Stop(); }

std::optional<std::string> ServerApp::Start() {
    net::HttpServerOptions options;
    options.address = parts_->config.listen;
    options.port = parts_->config.httpPort;
    options.threads = parts_->config.threads;
    options.trustedProxies = parts_->config.trustedProxies;
    // The callbacks hold a bare pointer to the parts, not to the app. It lasts as long as they do,
    // because the HTTP server that keeps them is itself one of the parts.
    Parts* parts = parts_.get();
    options.eventLog = [parts](const std::string& line) { parts->log.Write(line); };
    parts_->http = std::make_unique<net::HttpServer>(
        options,
        [parts](net::HttpRequest request, net::Responder respond) { parts->Handle(std::move(request), respond); },
        [parts](const net::AccessRecord& record) { parts->Answered(record); });
    // Listening is split from serving: a port of 0 lets the system choose one, and the real number
    // is known from here on. The public address is built from it before the threads start.
    if (auto error = parts_->http->Listen()) return error;
    // Started after the port is won, so a failed Listen leaves no bus running, and before requests
    // are served, since they may need it.
    if (parts_->bus) parts_->bus->Start();
    parts_->publicUrl = parts_->config.PublicUrl(parts_->http->Port());
    if (parts_->config.devPages) {
        parts_->log.Write(
            "quilla-server development pages are on (--dev-pages): GET /dev/otp shows every OTP and temporary "
            "password sent, GET /dev/identity signs in as any social account, to every loopback peer; never on a "
            "server that players reach");
    }
    return parts_->http->Start();
}

std::uint16_t ServerApp::HttpPort() const { return parts_->http ? parts_->http->Port() : 0; }

std::optional<std::string> ServerApp::StartGame() {
    // A second call while the game server exists succeeds without doing anything.
    if (parts_->game) return std::nullopt;
    parts_->game = std::make_unique<game::GameServer>(
        GameOptions(parts_->config), game::GameServerParts{*parts_->pool, *parts_->money, parts_->sessions,
                                                           parts_->clock, parts_->log, *parts_->metrics});
    if (auto error = parts_->game->Start()) {
        // Dropping the failed server makes GamePort give 0 again and lets a later call try afresh.
        parts_->game.reset();
        return error;
    }
    return std::nullopt;
}

std::uint16_t ServerApp::GamePort() const { return parts_->game ? parts_->game->Port() : 0; }

// Works at each stage of the app's life: a listener that was not started is null and skipped. The
// bus stops last, because request threads may still be waiting for its answers until the web
// listener has stopped.
void ServerApp::Stop() {
    if (parts_->game) parts_->game->Stop();
    // Before the listener: the pool's last answers still have a listener to go out through.
    parts_->hashing.Stop();
    if (parts_->http) parts_->http->Stop();
    if (parts_->bus) parts_->bus->Stop();
}

store::ConnectionPool& ServerApp::Pool() { return *parts_->pool; }

auth::HashingPool& ServerApp::Hashing() { return parts_->hashing; }
const auth::PasswordVerifier& ServerApp::Passwords() const { return parts_->passwords; }

}  // namespace server
