// The move relay as a player sees it: from an opponent's move leaving for the game server until the replayed
// move starts on the player's board, with the server carrying 250 other four-player tables that play whole
// matches at the server's pace: 600 ms from a move to the next turn, as it runs by default
// (QUILLA_BENCH_TURN_PAUSE_MS=0 lets every table play as fast as the server answers; QUILLA_BENCH_TABLES
// changes the count). The player is the game's own match
// scene (the real game-server client, match driver and seats) on a clock kept in step with real time, his
// opponent a scripted socket; the server is the real quilla-server on CPUs 0 and 1 (QUILLA_BENCH_CPUS).
// The measured table plays QUILLA_BENCH_MATCHES matches in a row (3 by default, some 150 moves: p99 of a
// single match's 50 moves would be its largest one). Reported: p50, p99 and the largest of the moves
// replayed while the load ran, in milliseconds.
#include <benchmark/benchmark.h>

#include "MatchEnvironment.h"
#include "bench/gameserver/BenchAccounts.h"
#include "bench/gameserver/BenchCpus.h"
#include "bench/gameserver/BenchEnvironment.h"
#include "bench/gameserver/PinnedProgram.h"
#include "bench/gameserver/RelayLoadClient.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "match/DiceScript.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "online/SocketController.h"
#include "tests/gameserver/GameSocketClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/ChildProcess.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace server::bench {
namespace {

using Clock = std::chrono::steady_clock;

int TableCount() { return NumberFromEnvironment("QUILLA_BENCH_TABLES", 250, 1); }
int TurnPauseMs() { return NumberFromEnvironment("QUILLA_BENCH_TURN_PAUSE_MS", 600, 0); }
int MatchCount() { return NumberFromEnvironment("QUILLA_BENCH_MATCHES", 3, 1); }

// quilla-server on the server's CPUs.
std::unique_ptr<PinnedProgram> StartServer(const BenchCpus& cpus, const std::string& folder) {
    std::vector<std::string> command;
    for (const char* part :
         {QUILLA_SERVER_PROGRAM, "--db", "", "--http-port", "0", "--threads", "2", "--table-wait", "60",
          "--turn-seconds", "60", "--bot-delay", "0", "--turn-pause", "pause", "--event-rate", "1000000"}) {
        std::string argument = part;
        if (argument.empty()) argument = folder + "/quilla.db";
        if (argument == "pause") argument = std::to_string(TurnPauseMs());
        command.push_back(argument);
    }
    return std::make_unique<PinnedProgram>(cpus.text, folder + "/server.log", command);
}

// The opponent: rolls and moves the first token that may move, and notes when each move left.
class ScriptedOpponent {
public:
    ScriptedOpponent(std::uint16_t port, std::string token, std::string userId)
        : socket_(port), token_(std::move(token)), userId_(std::move(userId)) {}

    void Play(const std::atomic<bool>& stop) {
        if (socket_.Connect(token_).rfind("40", 0) != 0) return;
        socket_.Emit("joinRoom", {{"roomId", "classic-2-10"},
                                  {"players", "2"},
                                  {"gameMode", "Classic"},
                                  {"value", "10"},
                                  {"userId", userId_}});
        while (!stop) {
            auto report = socket_.WaitFor("playerObject", std::chrono::seconds(70));
            socket_.Received().clear();
            if (!report || !report->argument.is_array() || report->argument.empty()) return;
            const nlohmann::json& seats = report->argument;
            for (const auto& seat : seats) {
                if (seat.value("isWin", false)) return;
            }
            for (const auto& seat : seats) {
                if (seat.value("isturn", false) && seat.value("userId", "") == userId_)
                    PlayTurn(seat, seats[0].value("tableId", ""));
            }
        }
    }

    // Each move that left: its token and when.
    std::vector<std::pair<int, Clock::time_point>> MovesSent() {
        std::lock_guard lock(mutex_);
        return movesSent_;
    }

private:
    void PlayTurn(const nlohmann::json& seat, const std::string& tableId) {
        const int dice = seat.value("nextturndice", 0);
        socket_.Emit("diceRoll", {{"diceNumber", dice}, {"tableId", tableId}, {"userId", userId_}});
        // The player's dice rolls for a moment before the move comes, as a person's would.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (const auto& token : seat.at("fourToken")) {
            const int position = token.value("position", 0);
            if (position == 0 ? dice != 6 : position + dice > 57) continue;
            {
                std::lock_guard lock(mutex_);
                movesSent_.emplace_back(token.value("tokenIndex", 0), Clock::now());
            }
            socket_.Emit("moveToken", {{"status", "active"},
                                       {"tokenIndex", token.value("tokenIndex", 0)},
                                       {"tableId", tableId},
                                       {"userId", userId_}});
            return;
        }
    }

    game::testing::GameSocketClient socket_;
    std::string token_;
    std::string userId_;
    std::mutex mutex_;
    std::vector<std::pair<int, Clock::time_point>> movesSent_;
};

// The player's own match scene: it rolls and taps as soon as it may, and notes when each of the opponent's
// moves starts on its board.
class MeasuredPlayer {
public:
    MeasuredPlayer(const std::string& folder, std::uint16_t gamePort, std::string token, std::string userId)
        : environment_(folder) {
        GameConstant::SOCKET_BASE_URL = "http://127.0.0.1:" + std::to_string(gamePort) + "/socket.io/";
        SocketController::Dependencies dependencies;
        dependencies.sessionToken = [token] { return token; };
        SocketController::Register(environment_.Engine().Components(), dependencies);
        environment_.Game().SetUserId(userId);
        MatchDetails& match = environment_.Game().GetMatchDetails();
        match.gameMode = GameMode::ONLINE;
        match.roomId = "classic-2-10";
        match.numberOfPlayers = 2;
        match.entryAmount = "10";
        loaded_ = environment_.Error().empty() && environment_.Game().LoadScene(GameScenes::InGame);
    }

    bool IsLoaded() const { return loaded_; }

    // Runs the scene in step with real time until the result shows or the time is up.
    void Play(std::chrono::seconds bound, const std::atomic<bool>& stop) {
        auto last = Clock::now();
        const auto deadline = last + bound;
        while (!stop && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            auto now = Clock::now();
            environment_.Scheduler().Advance(std::chrono::duration<double>(now - last).count());
            last = now;
            InGameManager* manager = InGameManager::instance;
            if (!manager || !manager->isBoardInitialised) continue;
            if (manager->IsGameEnded()) return;
            NoteOpponentMoves(*manager);
            PlayOwnTurn(*manager);
        }
    }

    // Each of the opponent's moves that started on the board: its token and when.
    std::vector<std::pair<int, Clock::time_point>> MovesStarted() const { return movesStarted_; }

private:
    void NoteOpponentMoves(InGameManager& manager) {
        for (PlayerScript* player : manager.GetAllPlayers()) {
            if (!player || player->IsMe()) continue;
            for (TokenScript* token : player->GetAllTokens()) {
                if (!token) continue;
                bool& wasMoving = wasMoving_[static_cast<std::size_t>(token->GetTokenId())];
                if (token->IsMoving() && !wasMoving) movesStarted_.emplace_back(token->GetTokenId(), Clock::now());
                wasMoving = token->IsMoving();
            }
        }
    }

    void PlayOwnTurn(InGameManager& manager) {
        for (PlayerScript* player : manager.GetAllPlayers()) {
            if (!player || !player->IsMe()) continue;
            if (player->GetDice() && player->GetDice()->IsDiceRollAvailable())
                player->GetDice()->OnClickOnDice(false, false, DiceNumber::ONE);
            for (TokenScript* token : player->GetAllTokens()) {
                if (token && token->IsActive()) {
                    token->OnClickOnToken(false);
                    break;
                }
            }
        }
    }

    MatchEnvironment environment_;
    bool loaded_ = false;
    std::array<bool, 4> wasMoving_{};
    std::vector<std::pair<int, Clock::time_point>> movesStarted_;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// When the load's matches were being played: a move counts only while it ran.
class LoadWindows {
public:
    void Add(Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(mutex_);
        windows_.emplace_back(from, to);
    }
    bool Contains(Clock::time_point moment) const {
        std::lock_guard lock(mutex_);
        return std::any_of(windows_.begin(), windows_.end(),
                           [&](const auto& window) { return moment >= window.first && moment <= window.second; });
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return windows_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> windows_;
};

// What the measured table's matches sent and started, each match's moves apart (tokens repeat across
// matches).
struct MeasuredMatch {
    std::vector<std::pair<int, Clock::time_point>> sent;
    std::vector<std::pair<int, Clock::time_point>> started;
};

// Each move that started answers the latest move sent before it for the same token: a move the server
// refused leaves an older one behind, never a later one. Only moves sent while the load ran count.
void AddLatenciesUnderLoad(const MeasuredMatch& match, const LoadWindows& windows, std::vector<double>& latencies) {
    for (const auto& [tokenId, startedAt] : match.started) {
        const std::pair<int, Clock::time_point>* answered = nullptr;
        for (const auto& move : match.sent) {
            if (move.first == tokenId && move.second <= startedAt) answered = &move;
        }
        if (answered && windows.Contains(answered->second))
            latencies.push_back(std::chrono::duration<double, std::milli>(startedAt - answered->second).count());
    }
}

// The measured table plays its matches one after another, each on a fresh scene and opponent connection
// with the same two accounts.
std::vector<MeasuredMatch> PlayMeasuredMatches(const std::string& folder, std::uint16_t port, const Players& players,
                                               std::size_t first, const std::atomic<bool>& stop) {
    std::vector<MeasuredMatch> matches;
    for (int match = 0; match < MatchCount() && !stop; ++match) {
        const std::string playerFolder = folder + "/player-" + std::to_string(match);
        std::filesystem::create_directories(playerFolder);
        MeasuredPlayer player(playerFolder, port, players.tokens[first], players.userIds[first]);
        ScriptedOpponent opponent(port, players.tokens[first + 1], players.userIds[first + 1]);
        std::atomic<bool> matchOver{false};
        std::thread opponentThread([&] { opponent.Play(matchOver); });
        if (player.IsLoaded()) player.Play(std::chrono::minutes(6), stop);
        matchOver = true;
        opponentThread.join();
        matches.push_back({opponent.MovesSent(), player.MovesStarted()});
    }
    return matches;
}

void BM_ClientMoveRelayUnderLoad(benchmark::State& state) {
    const BenchCpus cpus = BenchCpus::FromEnvironment();
    cpus.PinCallerAway();
    for (auto _ : state) {
        server::testing::TemporaryFolder folder;
        const int loadConnections = 4 * (TableCount() - 1);
        const Players players = MakeAccounts(folder.Path() + "/quilla.db", loadConnections + 2);
        const auto server = StartServer(cpus, folder.Path());
        const int port = server->WaitForNumberAfter("game server on http://127.0.0.1:");
        if (port == 0) {
            state.SkipWithError("quilla-server did not start");
            return;
        }
        RelayLoadOptions load;
        load.ports = {static_cast<std::uint16_t>(port)};
        load.tokens.assign(players.tokens.begin(), players.tokens.begin() + loadConnections);
        load.userIds.assign(players.userIds.begin(), players.userIds.begin() + loadConnections);

        // The load runs match after match while the measured table plays.
        std::atomic<bool> stop{false};
        LoadWindows windows;
        std::mutex failureMutex;
        std::string loadFailure;
        // A window opens once every load connection is in and closes when the run returns: when its matches
        // have ended, or at its deadline with the tables still playing, which is load all the same.
        load.deadline = std::chrono::seconds(240);
        std::thread loadThread([&] {
            while (!stop) {
                Clock::time_point playing{};
                const auto markPlaying = [&] {
                    if (playing == Clock::time_point{}) playing = Clock::now();
                };
                RelayLoadResult result = RelayLoadClient::Run(
                    load, {.atPlayStart = {}, .whilePlaying = markPlaying, .atFullLoad = {}, .afterFullLoad = {}});
                if (playing != Clock::time_point{}) windows.Add(playing, Clock::now());
                std::lock_guard lock(failureMutex);
                if (!result.isComplete) loadFailure = result.failure;
            }
        });
        const std::vector<MeasuredMatch> matches = PlayMeasuredMatches(
            folder.Path(), static_cast<std::uint16_t>(port), players, static_cast<std::size_t>(loadConnections), stop);
        stop = true;
        loadThread.join();

        // Counted once the load has ended, when every window it ran in is known.
        std::vector<double> latencies;
        std::size_t sent = 0, started = 0;
        for (const MeasuredMatch& match : matches) {
            AddLatenciesUnderLoad(match, windows, latencies);
            sent += match.sent.size();
            started += match.started.size();
        }
        if (latencies.size() < 10) {
            state.SkipWithError(("too few moves under load: " + std::to_string(latencies.size()) + " of " +
                                 std::to_string(sent) + " sent, " + std::to_string(started) + " started, " +
                                 std::to_string(windows.Count()) + " load runs; " + loadFailure)
                                    .c_str());
            return;
        }
        state.counters["load_runs"] = static_cast<double>(windows.Count());
        state.counters["tables"] = TableCount();
        state.counters["turn_pause_ms"] = TurnPauseMs();
        state.counters["matches"] = MatchCount();
        state.counters["moves"] = static_cast<double>(latencies.size());
        state.counters["p50_ms"] = Percentile(latencies, 0.5);
        state.counters["p99_ms"] = Percentile(latencies, 0.99);
        state.counters["max_ms"] = *std::max_element(latencies.begin(), latencies.end());
    }
}
BENCHMARK(BM_ClientMoveRelayUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace server::bench
BENCHMARK_MAIN();
