#include "MainLoop.h"
#include "NodePeer.h"
#include "platform/SocketIoClient.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::Json;

// A connected client of the reference server, and the main loop its handlers run on.
struct ConnectedClient {
    explicit ConnectedClient(benchmark::State& state) : server({"reference-server.js", "--quiet", "1"}) {
        if (!server.StartError().empty()) {
            state.SkipWithError(server.StartError().c_str());
            return;
        }
        client = std::make_unique<platform::SocketIoClient>(
            loop.scheduler, platform::SocketIoOptions{server.Address(), Json{{"token", "b"}}, 4.0});
        client->On("flood", [this](const std::string&) { ++received; });
        client->On("echo", [this](const std::string&) { ++received; });
        if (const std::string error = client->Open(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!loop.RunUntil([this] { return client->IsConnected(); })) state.SkipWithError("the client did not connect");
    }

    NodePeer server;
    MainLoop loop;
    std::unique_ptr<platform::SocketIoClient> client;
    long received = 0;
};

// The server sends a burst of events; each reaches its handler on the main thread.
void ServerEventsToHandlers(benchmark::State& state) {
    ConnectedClient connected(state);
    const long burst = state.range(0);
    for (auto _ : state) {
        long wanted = connected.received + burst;
        connected.server.Send(Json{{"flood", burst}, {"name", "flood"}});
        if (!connected.loop.RunUntil([&] { return connected.received >= wanted; }, std::chrono::seconds(60))) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(ServerEventsToHandlers)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client emits a burst of events, which the server sends straight back: both directions, one
// argument each, as the game's requests and relays travel.
void EmitsEchoedByTheServer(benchmark::State& state) {
    ConnectedClient connected(state);
    const long burst = state.range(0);
    const Json argument{{"userId", "7"}, {"tableId", "T1"}, {"diceNumber", 6}, {"playerType", "Real"}};
    for (auto _ : state) {
        long wanted = connected.received + burst;
        for (long i = 0; i < burst; ++i) connected.client->Emit("echo", argument);
        if (!connected.loop.RunUntil([&] { return connected.received >= wanted; }, std::chrono::seconds(60))) {
            state.SkipWithError("the echoes did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(EmitsEchoedByTheServer)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
