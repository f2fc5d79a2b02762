/*
 * Opens and drops a thousand client connections against one server, eight slots at a time, to show
 * that no way of ending one hangs or leaves a network thread running. Each slot draws an ending
 * and a frame count, and is then ended either by the frame loop or from inside the client's own
 * handlers. An empty client pointer marks a slot as free, so destroying the client is also what
 * lets the next cycle begin.
 */
#include "MainLoop.h"
#include "NodePeer.h"
#include "platform/SocketIoClient.h"
#include "platform/WebSocketConnection.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::SocketIoClient;

// The ways a game drops a connection, each at a moment of its own.
enum class Ending {
    DestroyWhileConnecting,
    CloseWhileConnecting,
    CloseAndDestroyAtOnce,
    DestroyInsideConnectHandler,
    DestroyInsideEventHandler,
    DestroyInsideDisconnectHandlerOfClose,
    EmitBurstThenDestroy,
    CloseThenDestroyLater,
};
// Must match the number of endings above, as a random number modulo this is cast to one of them; a
// new ending is not drawn until it is raised.
constexpr int kEndingCount = 8;

// The clients' network threads still alive in this process.
std::size_t NetworkThreadCount() {
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // A thread that exits between the listing and the read gives an empty name and is not
        // counted.
        if (name == platform::WebSocketConnection::NetworkThreadName) ++count;
    }
    return count;
}

// One connection's life: opened, and ended as its plan says after a random number of frames.
struct Cycle {
    std::unique_ptr<SocketIoClient> client;
    Ending ending = Ending::DestroyWhileConnecting;
    // Counted down once per step: with 2, two steps pass and the third acts.
    int framesBeforeActing = 0;
    bool closed = false;
    std::chrono::steady_clock::time_point deadline;
};

class StressRun {
public:
    explicit StressRun(std::string address) : address_(std::move(address)) {}

    static constexpr int TotalCycles = 1000;
    static constexpr int InFlight = 8;

    // False when some cycle did not end within its time (a hang).
    bool Run() {
        int started = 0;
        while (started < TotalCycles || AnyAlive()) {
            for (Cycle& cycle : cycles_) {
                if (!cycle.client && started < TotalCycles) {
                    Begin(cycle);
                    ++started;
                }
                // The client is tested again here and below because Begin may already have
                // destroyed it, as CloseAndDestroyAtOnce does.
                if (cycle.client && std::chrono::steady_clock::now() > cycle.deadline) return false;
                if (cycle.client) Step(cycle);
            }
            // Only a sample: one pass can start up to eight cycles and jump over a multiple of
            // 100, say from 96 to 104. Once all 1000 are started, every pass counts until the last
            // ones end.
            if (started % 100 == 0) peakNetworkThreads = std::max(peakNetworkThreads, NetworkThreadCount());
            loop.scheduler.Queue()->WaitForJob(1ms);
            loop.scheduler.RunFrame();
        }
        return true;
    }

    int connects = 0;
    int echoes = 0;
    std::size_t peakNetworkThreads = 0;
    // Declared before the cycles, so it is destroyed after them: clients left over from a failed
    // run still have their scheduler while they go.
    MainLoop loop;

private:
    bool AnyAlive() const {
        for (const Cycle& cycle : cycles_) {
            if (cycle.client) return true;
        }
        return false;
    }

    void Begin(Cycle& cycle) {
        cycle.ending = static_cast<Ending>(random_() % kEndingCount);
        cycle.framesBeforeActing = static_cast<int>(random_() % 6);
        cycle.closed = false;
        cycle.deadline = std::chrono::steady_clock::now() + 10s;
        cycle.client = std::make_unique<SocketIoClient>(loop.scheduler,
                                                        platform::SocketIoOptions{address_, Json{{"token", "t"}}, 4.0});
        // The handlers keep this pointer, which stays valid because the slots sit in a fixed array
        // and are reused in place.
        Cycle* self = &cycle;
        cycle.client->OnConnect([this, self] { OnConnect(*self); });
        cycle.client->On("echo", [this, self](const std::string&) {
            ++echoes;
            // The reset comes last in this handler, as in those below, because the client that
            // called it is gone afterwards.
            if (self->ending == Ending::DestroyInsideEventHandler) self->client.reset();
        });
        cycle.client->OnDisconnect([self](const std::string&) {
            if (self->ending == Ending::DestroyInsideDisconnectHandlerOfClose) self->client.reset();
        });
        // An error frees the slot whatever its ending, so a failed connection does not wait for
        // the deadline.
        cycle.client->OnError([self](const std::string&) { self->client.reset(); });
        ASSERT_EQ(cycle.client->Open(), "");
        if (cycle.ending == Ending::CloseAndDestroyAtOnce) {
            cycle.client->Close();
            cycle.client.reset();
        }
    }

    void OnConnect(Cycle& cycle) {
        ++connects;
        switch (cycle.ending) {
            case Ending::DestroyInsideConnectHandler: cycle.client.reset(); return;
            case Ending::DestroyInsideEventHandler: cycle.client->Emit("echo", Json{{"n", 1}}); return;
            case Ending::DestroyInsideDisconnectHandlerOfClose:
                cycle.client->Emit("echo", Json("bye"));
                cycle.client->Close();  // its disconnect handler destroys the client inside Close
                return;
            case Ending::CloseThenDestroyLater:
                cycle.client->Close();
                cycle.closed = true;
                // Drawn again because the first count may have run out while connecting; the
                // client now stays closed for 0 to 5 more steps before it is destroyed.
                cycle.framesBeforeActing = static_cast<int>(random_() % 6);
                return;
            default: return;
        }
    }

    // Endings that act at a random frame do so whether the connection is joined by then or not; the others
    // act from the client's own handlers, and a closed one is destroyed a random number of frames later.
    void Step(Cycle& cycle) {
        if (cycle.framesBeforeActing-- > 0) return;
        switch (cycle.ending) {
            case Ending::DestroyWhileConnecting: cycle.client.reset(); return;
            case Ending::CloseWhileConnecting:
                cycle.client->Close();
                cycle.client.reset();
                return;
            case Ending::EmitBurstThenDestroy:
                for (int i = 0; i < 20; ++i) cycle.client->Emit("echo", Json(i));
                // Destroyed without waiting for a single echo, so the client may go with emits
                // still under way.
                cycle.client.reset();
                return;
            case Ending::CloseThenDestroyLater:
                // Until the connect handler has closed the client, this step does nothing, however
                // far the count has run down.
                if (cycle.closed) cycle.client.reset();
                return;
            default: return;
        }
    }

    std::string address_;
    // A fixed seed gives the same numbers on each run, but which cycle draws which still depends
    // on when connections come up.
    std::mt19937 random_{20240607};
    std::array<Cycle, InFlight> cycles_;
};

TEST(SocketIoClientStressTest, ThousandCyclesEndedAtRandomMomentsLeaveNoThreadBehindAndNeverHang) {
    NodePeer server({"reference-server.js", "--quiet", "1"});
    ASSERT_EQ(server.StartError(), "");
    auto run = std::make_unique<StressRun>(server.Address());
    ASSERT_TRUE(run->Run()) << "a connection did not end within 10 s";
    // These three keep the test from passing on nothing: had no thread ever been counted, the zero
    // below would prove little.
    EXPECT_GT(run->connects, 0);
    EXPECT_GT(run->echoes, 0);
    EXPECT_GT(run->peakNetworkThreads, 0u);
    // Destroys the run before counting, so that a thread still there would be one its clients left
    // behind.
    run.reset();
    EXPECT_EQ(NetworkThreadCount(), 0u);

    // The server is still fine after all of it: a last client connects and hears its echo.
    MainLoop loop;
    bool heard = false;
    SocketIoClient last(loop.scheduler, platform::SocketIoOptions{server.Address(), Json{{"token", "t"}}, 4.0});
    last.OnConnect([&] { last.Emit("echo", Json("last")); });
    last.On("echo", [&](const std::string&) { heard = true; });
    ASSERT_EQ(last.Open(), "");
    EXPECT_TRUE(loop.RunUntil([&] { return heard; }));
}

}  // namespace
