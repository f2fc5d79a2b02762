// From process start to the logged-in main menu, for a returning player against quilla-server on loopback.
//
// The game runs headless with its automation interface; its clock is virtual, so the 2 s splash (and its
// 0.2 s pause) passes at once and costs no real time. After the splash the virtual clock is kept in step
// with the real one, so the back end's answers arrive when they would. The run ends when the main menu
// shows the balance that only the login's answer can bring (the account is credited before each start).
//
// The figure that counts, cpu_ms, is the game's own time: the CPU time of all the game process's threads
// from its start to that frame, read from /proc/<pid>/task/*/schedstat. It leaves out waiting for the back
// end and the splash, and it takes in everything the game computes meanwhile, frames included. Beside it:
// wall_ms (start to the logged-in menu, splash skipped), backend_login_ms (the login's answer time in the
// server's access log) and wall_minus_backend_ms. The reported time is cpu_ms; the median of the
// repetitions is the figure.
#include "BackEnd.h"
#include "PlayerClient.h"
#include "tests/server/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on the CPU of every live thread of the process.
double CpuMilliseconds(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (schedstat >> onCpu) total += onCpu;
    }
    return static_cast<double>(total) / 1e6;
}

// The answer time of the last request of the path in the server's access log ("POST /api/login 200 1.23ms").
double LastAnswerMilliseconds(const std::string& log, const std::string& path) {
    std::size_t at = log.rfind(" " + path + " ");
    if (at == std::string::npos) return 0;
    std::istringstream line(log.substr(at + path.size() + 2));
    int status = 0;
    double milliseconds = 0;
    line >> status >> milliseconds;
    return milliseconds;
}

std::string Rupees(int amount) {
    std::ostringstream text;
    text << amount << ".00";
    return text.str();
}

// One back end and one returning player for all repetitions: registered and logged in once through the
// window, so every start logs the stored account in again.
struct Fixture {
    BackEnd backEnd;
    server::testing::TemporaryFolder folder;
    std::string userId;
    int balance = 0;
    std::string error;

    Fixture() {
        if (!backEnd.Started()) {
            error = "the back end did not start: " + backEnd.Log();
            return;
        }
        NewAccount account;
        account.mobile = "9812300001";
        account.email = "bench.player@example.com";
        PlayerClient player(backEnd, folder.Path());
        error = journey::RegisterAndLogIn(player, backEnd, account);
        userId = journey::UserIdOf(backEnd, account.mobile);
        player.Quit();
        if (error.empty() && userId.empty()) error = "the account is not in the back end";
    }
};

void BM_StartUpToLoggedInMainMenu(benchmark::State& state) {
    static Fixture fixture;
    if (!fixture.error.empty()) {
        state.SkipWithError(fixture.error.c_str());
        return;
    }
    for (auto _ : state) {
        fixture.balance += 1;
        fixture.backEnd.Admin({"credit", fixture.userId, "bonus", "1"});
        const std::string expected = Rupees(fixture.balance);

        Clock::time_point started = Clock::now();
        PlayerClient player(fixture.backEnd, fixture.folder.Path());
        pid_t pid = player.Process().Pid();
        player.Wait(2.2);  // the splash and its pause, on the virtual clock
        Clock::time_point lastStep = Clock::now();
        bool loggedIn = false;
        while (Clock::now() - started < std::chrono::seconds(20)) {
            if (player.TextOf("MainMenu/Header/Balance/Text") == expected) {
                loggedIn = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Clock::time_point now = Clock::now();
            player.Wait(std::chrono::duration<double>(now - lastStep).count());
            lastStep = now;
        }
        double cpu = CpuMilliseconds(pid);
        double wall = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        player.Quit();
        if (!loggedIn) {
            state.SkipWithError("the main menu never showed the balance the login brings");
            return;
        }
        double backEndLogin = LastAnswerMilliseconds(fixture.backEnd.Log(), "/api/login");
        state.SetIterationTime(cpu / 1000);
        state.counters["cpu_ms"] = cpu;
        state.counters["wall_ms"] = wall;
        state.counters["backend_login_ms"] = backEndLogin;
        state.counters["wall_minus_backend_ms"] = wall - backEndLogin;
    }
}

BENCHMARK(BM_StartUpToLoggedInMainMenu)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", [](const std::vector<double>& values) {
        return *std::max_element(values.begin(), values.end());
    });

}  // namespace

BENCHMARK_MAIN();
