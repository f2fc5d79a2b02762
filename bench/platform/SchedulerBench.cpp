#include "platform/Awaiters.h"
#include "platform/Scheduler.h"

#include <benchmark/benchmark.h>

namespace {

using platform::Routine;

Routine WaitLong() {
    while (true) co_await platform::Wait(3600.0);
}

Routine WaitFrames(int& steps) {
    while (true) {
        ++steps;
        co_await platform::WaitFrame();
    }
}

// One frame of the main loop while 10,000 routines wait on timers (the common case: turn timers, pumps,
// screen delays), and one frame in which all of them resume.
void FrameWithWaitingRoutines(benchmark::State& state) {
    platform::VirtualClock clock;
    platform::Scheduler scheduler(clock);
    for (int i = 0; i < state.range(0); ++i) scheduler.Start(WaitLong(), static_cast<platform::OwnerId>(i + 1));
    platform::Micros now = 0;
    for (auto _ : state) {
        now += platform::ToMicros(1.0 / 60);
        clock.SetNow(now);
        scheduler.RunFrame();
    }
    state.counters["routines"] = static_cast<double>(scheduler.RoutineCount());
}
BENCHMARK(FrameWithWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void FrameResumingEveryRoutine(benchmark::State& state) {
    platform::VirtualClock clock;
    platform::Scheduler scheduler(clock);
    int steps = 0;
    for (int i = 0; i < state.range(0); ++i) scheduler.Start(WaitFrames(steps), static_cast<platform::OwnerId>(i + 1));
    for (auto _ : state) scheduler.RunFrame();
    benchmark::DoNotOptimize(steps);
}
BENCHMARK(FrameResumingEveryRoutine)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
