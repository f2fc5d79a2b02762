/*
 * Measures what the game's web client costs the main thread by running it against an HTTP server
 * in the same process and driving the scheduler's frames by hand. The benchmark first fills the
 * window with requests, then alternates between waiting for a job and running a frame until the
 * round's answers are in. The callback of an answer sends the next request, so the fill loop, the
 * callback and the frame loop share one pair of counters for sent and done.
 */
#include "LoopbackServer.h"
#include "core/GameConstant.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/InterfaceReachability.h"
#include "services/WebServices.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RequestsPerRound = 2000;

// A loopback back end that answers at once on kept-alive connections, and the game's web client on a real
// clock. Each round keeps the argument's number of requests (50 is the goal's case) in flight until 2000 have been
// answered, timing everything the main thread does for them: sending, the frames that run the answers through their
// callbacks, and those callbacks sending the next requests.
void BM_WebServicesRequestsInFlight(benchmark::State& state) {
    const int inFlight = static_cast<int>(state.range(0));
    LoopbackServer server(
        [](const httplib::Request&, httplib::Response& response, int) {
            response.set_content(
                R"({"status":true,"message":"Success","result":[{"userId":"u1","userName":"Asha","availableBalance":"150"}]})",
                "application/json");
        },
        true, 64);
    // The base address is shared by the whole program, so it is kept here and put back at the end;
    // otherwise the next run would start from the address of a server that is gone.
    std::string savedBase = GameConstant::BASE_URL;
    GameConstant::BASE_URL = server.Address() + "/api";
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quilla-services-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block destroys the client, engine and scheduler before the folder is deleted
        // and the address restored.
        platform::RealClock clock;
        platform::Scheduler scheduler(clock);
        platform::Random random(1);
        platform::RecordedAudio audio;
        platform::Engine engine(scheduler, random, platform::Assets{}, audio);
        WebServices web(engine, ServiceSettings{}, std::make_unique<platform::InterfaceReachability>(true), folder);

        Clock::duration mainThread{};
        Clock::duration longestFrame{};
        std::int64_t answered = 0;
        std::int64_t failed = 0;
        for (auto _ : state) {
            int sent = 0;
            int done = 0;
            ResponseCallback next;
            // The callback captures itself by reference, so it must outlive its last call. The
            // round sends at most 2000 requests and ends only after 2000 answers, failed ones
            // included.
            next = [&](RequestType, const std::string&, bool, const std::string& error) {
                ++done;
                if (!error.empty()) ++failed;
                if (sent < RequestsPerRound) {
                    ++sent;
                    web.SendRequest(RequestType::Leaderboard, "{}", true, true, next);
                }
            };
            auto started = Clock::now();
            // With 50 in flight this loop sends 50 and the callbacks send the other 1950, one per
            // answer; the last 50 answers send nothing and the window drains.
            for (; sent < inFlight; ++sent) web.SendRequest(RequestType::Leaderboard, "{}", true, true, next);
            mainThread += Clock::now() - started;
            while (done < RequestsPerRound) {
                // The wait is outside the timed part, so idle time does not count as main thread
                // work.
                scheduler.Queue()->WaitForJob(std::chrono::milliseconds(5));
                auto frameStart = Clock::now();
                scheduler.RunFrame();
                Clock::duration frame = Clock::now() - frameStart;
                mainThread += frame;
                longestFrame = std::max(longestFrame, frame);
            }
            answered += done;
        }
        state.counters["requests_per_second"] =
            benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
        state.counters["main_thread_us_per_request"] = std::chrono::duration<double, std::micro>(mainThread).count() /
                                                       static_cast<double>(std::max<std::int64_t>(answered, 1));
        state.counters["longest_frame_ms"] = std::chrono::duration<double, std::milli>(longestFrame).count();
        state.counters["failed"] = static_cast<double>(failed);
    }
    std::filesystem::remove_all(folder);
    GameConstant::BASE_URL = savedBase;
}
BENCHMARK(BM_WebServicesRequestsInFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Arg(1)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
