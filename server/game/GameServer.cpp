/*
 * Assembles the game server and runs its start and stop. Requests and WebSocket upgrades arrive on
 * the listener; plain requests are posted to the loop, where the engine answers them. The engine
 * is built on the Socket.IO layer, whose listener is the lobby or, in a cluster, the node. Start
 * refunds interrupted tables before the listener opens, and Stop closes the sessions while loop
 * and listener still run, because closing needs both.
 */
#include "server/game/GameServer.h"

#include <future>

#include "rules/ComputerOpponent.h"
#include "rules/SeededRandomSource.h"
#include "server/auth/Secrets.h"
#include "server/cluster/RedisBus.h"
#include "server/game/AsioGameLoop.h"
#include "server/game/EngineServer.h"
#include "server/game/GameBackOffice.h"
#include "server/game/GameLobby.h"
#include "server/game/SecureDice.h"
#include "server/game/StoreWorkers.h"
#include "server/game/WebSocketLink.h"
#include "server/net/HttpServer.h"
#include "server/net/UpgradedConnection.h"

namespace server::game {

namespace {

bool IsEnginePath(const std::string& path) { return path == "/socket.io/" || path == "/socket.io"; }

std::string RandomId() { return auth::Secrets::Base64Url(auth::Secrets::RandomBytes(15)); }

// Typed by friends as a private room's code: digits only, and enough of them that nobody finds a room by
// trying codes.
std::string RandomTableId() { return auth::Secrets::RandomDigits(10); }

// Folds eight random bytes into one number, the first byte highest: 0x01 then 0x02 gives 0x0102 so
// far. The cast matters where char is signed, since a byte such as 0xFF would otherwise extend to
// all ones and overwrite the bits gathered before it.
std::uint64_t RandomSeed() {
    const std::string bytes = auth::Secrets::RandomBytes(8);
    std::uint64_t seed = 0;
    for (const char byte : bytes) seed = (seed << 8) | static_cast<unsigned char>(byte);
    return seed;
}

net::HttpResponse NotFound() { return net::HttpResponse::JsonError(404, "Not found"); }

}  // namespace

struct GameServer::Impl {
    // Members are initialised in the order declared here, whatever the constructor's list says.
    // Options and parts come first because later members read them; bus precedes node and node
    // precedes lobby because each is handed to the next.
    GameServerOptions options;
    GameServerParts parts;
    // Declared first so that it goes last: every other part schedules on it.
    AsioGameLoop loop;
    // Before the sessions, which may hold its requests' answers, so that it outlives them.
    std::unique_ptr<net::HttpServer> http;
    StoreWorkers workers;
    GameBackOffice backOffice;
    SecureDice dice;
    rules::SeededRandomSource random{RandomSeed()};
    rules::ComputerOpponent opponent;
    SocketIoServer socketIo;
    // With --redis only; the lobby's channel is then the node, which reaches players on other nodes too.
    std::unique_ptr<cluster::ClusterBus> bus;
    std::unique_ptr<ClusterNode> node;
    GameLobby lobby;
    EngineServer engine;
    std::vector<std::string> refunded;
    bool isRunning = false;

    Impl(GameServerOptions serverOptions, GameServerParts serverParts)
        : options(std::move(serverOptions)),
          parts(serverParts),
          workers(options.storeThreads),
          backOffice(GameBackOffice::Parts{parts.pool, parts.money, parts.sessions, parts.clock, loop,
                                           [this](std::function<void()> job) { workers.Run(std::move(job)); },
                                           parts.log, parts.metrics.Store().errors}),
          socketIo(loop, backOffice, parts.log, options.socketIo, RandomId),
          bus(MakeBus()),
          node(bus ? std::make_unique<ClusterNode>(loop, *bus, socketIo, backOffice, options.cluster, parts.log,
                                                   parts.metrics.Game())
                   : nullptr),
          lobby(GameServices{loop, node ? static_cast<PlayerChannel&>(*node) : socketIo, backOffice, dice, random,
                             opponent, options.settings, parts.log, parts.metrics.Game()},
                RandomTableId),
          engine(loop, options.engine, socketIo, RandomId, parts.log) {
        if (!node) {
            socketIo.SetListener(lobby);
            return;
        }
        // In a cluster the node hears the connections' events in the lobby's place, and the lobby
        // uses it as both its channel and its directory.
        socketIo.SetListener(*node);
        lobby.SetDirectory(*node);
    }

    // Null both when no address is set and when it cannot be parsed; Start tells the two apart by
    // looking at the option again. It runs while the members are being initialised, so it may use
    // only those declared above bus.
    std::unique_ptr<cluster::ClusterBus> MakeBus() {
        if (options.redis.empty()) return nullptr;
        const auto address = cluster::RedisAddress::Parse(options.redis);
        if (!address) return nullptr;
        return std::make_unique<cluster::RedisBus>(*address,
                                                   [this](std::function<void()> work) { loop.Post(std::move(work)); });
    }

    void MakeListener();
    void HandleRequest(net::HttpRequest request, net::Responder respond);
    void HandleUpgrade(std::unique_ptr<net::UpgradedConnection> connection);
    void CloseEverything();
};

// Builds the listener without opening it, so that its handlers are in place before the first
// request. The idle time is cut to whole seconds before five are added: an interval of 25.5 s and
// a timeout of 20 s give 50 s.
void GameServer::Impl::MakeListener() {
    net::HttpServerOptions listen;
    listen.address = options.address;
    listen.port = options.port;
    listen.threads = options.listenerThreads;
    listen.maxBodyBytes = options.engine.maxPayload;
    // A held poll lasts at most one ping interval; the listener must not cut it first.
    listen.idleTimeout =
        std::chrono::duration_cast<std::chrono::seconds>(options.engine.pingInterval + options.engine.pingTimeout) +
        std::chrono::seconds(5);
    listen.eventLog = [this](const std::string& line) { parts.log.Write("game " + line); };
    http = std::make_unique<net::HttpServer>(
        listen,
        [this](net::HttpRequest request, net::Responder respond) {
            HandleRequest(std::move(request), std::move(respond));
        },
        nullptr);
    http->OnUpgrade(
        [this](std::unique_ptr<net::UpgradedConnection> connection) { HandleUpgrade(std::move(connection)); });
}

// Runs on the listener's side, so it answers unknown paths itself and reaches the engine only
// through the loop.
void GameServer::Impl::HandleRequest(net::HttpRequest request, net::Responder respond) {
    if (!IsEnginePath(request.path)) {
        respond(NotFound());
        return;
    }
    loop.Post([this, request = std::move(request), respond = std::move(respond)]() mutable {
        engine.HandlePolling(request, std::move(respond));
    });
}

void GameServer::Impl::HandleUpgrade(std::unique_ptr<net::UpgradedConnection> connection) {
    // A response from the first callback refuses the upgrade with that answer; an empty result
    // lets it go on to the second, which hands the link to the engine.
    WebSocketLink::TakeOver(
        std::move(connection), loop, options.engine.maxPayload,
        [this](const net::HttpRequest& request) -> std::optional<net::HttpResponse> {
            if (!IsEnginePath(request.path)) return NotFound();
            return engine.CheckWebSocket(request);
        },
        [this](std::shared_ptr<WebSocketLink> link, const net::HttpRequest& request) {
            engine.HandleWebSocket(std::move(link), request);
        });
}

// Waits until the loop has run the closing work, so the loop thread must be running and must not
// be the caller, or the wait would never end. The wait also keeps the promise alive for the lambda
// that holds it by reference.
void GameServer::Impl::CloseEverything() {
    std::promise<void> closed;
    loop.Post([this, &closed] {
        engine.CloseAll("server shutting down");
        if (node) node->Stop();
        closed.set_value();
    });
    closed.get_future().wait();
}

GameServer::GameServer(GameServerOptions options, GameServerParts parts)
    : impl_(std::make_unique<Impl>(std::move(options), parts)) {}

GameServer::~GameServer() { Stop(); }

std::optional<std::string> GameServer::Start() {
    // With a bad address there is no bus and so no node; going on would refund tables that other
    // nodes may be playing.
    if (!impl_->options.redis.empty() && !impl_->bus) return "--redis needs HOST:PORT or a socket path";
    if (impl_->node && impl_->options.cluster.nodeId.empty()) return "a node of a cluster needs --node-id";
    try {
        // Other nodes may be playing the tables recorded as running: the node refunds only those whose lease
        // runs out, once it has been on the bus long enough to know.
        if (!impl_->node) impl_->refunded = impl_->backOffice.RefundInterruptedTables();
    } catch (const std::exception& fault) {
        return std::string("cannot settle the tables of the last run: ") + fault.what();
    }
    for (const auto& tableId : impl_->refunded)
        impl_->parts.log.Write("game: table " + tableId + " was running at the last stop; entry fees refunded");
    impl_->MakeListener();
    if (impl_->bus) impl_->bus->Start();
    impl_->loop.StartThread();
    if (impl_->node) impl_->loop.Post([this] { impl_->node->Start(impl_->lobby); });
    // The loop already runs, so that the first request finds it. If the listener cannot start,
    // loop and bus are stopped here, since isRunning is still false and Stop would return at once.
    if (auto error = impl_->http->Start()) {
        impl_->loop.StopThread();
        if (impl_->bus) impl_->bus->Stop();
        return error;
    }
    impl_->isRunning = true;
    return std::nullopt;
}

std::uint16_t GameServer::Port() const { return impl_->http ? impl_->http->Port() : 0; }

const std::vector<std::string>& GameServer::RefundedTables() const { return impl_->refunded; }

void GameServer::Stop() {
    if (!impl_->isRunning) return;
    impl_->isRunning = false;
    // Sessions are closed while the listener still runs, so that every client hears its close.
    impl_->CloseEverything();
    impl_->http->Stop();
    impl_->workers.Stop();
    // After the node gave its leases up, which the bus still sends.
    if (impl_->bus) impl_->bus->Stop();
    // Last, since the listener and the bus post to the loop until they have stopped.
    impl_->loop.StopThread();
}

}  // namespace server::game
