/*
 * Checks batch play of computer-only practice matches from three sides. Some tests run the real
 * program as a child process with --simulate and read its JSON figures, others call
 * PracticeSimulation directly to see single matches, and the last one checks the command-line
 * rules through ParseAppOptions. Seeds tie them together: match k of a run uses the starting seed
 * plus k, so a match can be named by its seed and played again alone.
 */
#include "ChildProcess.h"
#include "MatchEnvironment.h"
#include "TemporaryFolder.h"
#include "app/AppOptions.h"
#include "match/AIManager.h"
#include "match/PracticeSimulation.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the namespace of
// SimulatedMatch and not in the unnamed one below. Without it a failed comparison would not show
// these fields by name.
void PrintTo(const SimulatedMatch& match, std::ostream* out) {
    *out << "{seed " << match.seed << ", turns " << match.turns << ", rolls " << match.rolls << ", sixes "
         << match.sixes << ", longest six run " << match.longestSixRun << ", winner seat " << match.winnerSeat << "}";
}

namespace {

using namespace std::chrono_literals;

struct Simulation {
    // An empty optional is not equal to 0, so a run without an exit status fails the tests' status
    // check.
    std::optional<int> status;
    platform::Json figures;
};

// Takes the arguments by value because the program's path is put in front of them. The output is
// read before the wait, since a child can block on a pipe that nobody empties. The timeout covers
// the reading; the exit then gets five seconds more.
Simulation Simulate(std::vector<std::string> arguments, std::chrono::seconds timeout) {
    arguments.insert(arguments.begin(), QUILLA_LUDO_PROGRAM);
    testsupport::ChildProcess child({arguments, {}, {}, true});
    std::string output = child.ReadAll(timeout);
    Simulation simulation{child.Wait(5s), platform::ParseJson(output).value};
    return simulation;
}

TEST(SimulateTest, TwoHundredFourPlayerMatchesAllEnd) {
    Simulation run = Simulate({"--simulate", "200", "--players", "4", "--seed", "1", "--json"}, 240s);
    ASSERT_EQ(run.status, 0);
    const platform::Json& figures = run.figures;
    EXPECT_EQ(figures["matchesPlayed"], 200);
    EXPECT_FALSE(figures.contains("failedSeed"));
    int wins = 0;
    for (const platform::Json& seat : figures["winsPerSeat"]) wins += seat.get<int>();
    EXPECT_EQ(wins, 200) << "every match has a first finisher";
    // Four seats, four tokens, at least 57 squares each, and rolls move six squares at most.
    EXPECT_GT(figures["meanTurnsPerMatch"].get<double>(), 4 * 4 * 57 / 6.0);
    // While a seat's count is 0 a six comes 6 times in 20, and the roll after a six is never one: the share
    // s of sixes satisfies s = 0.3 (1 - s), s = 3/13.
    EXPECT_NEAR(figures["sixFraction"].get<double>(), 3.0 / 13.0, 0.005);
    // Exactly 1 says two things: sixes did occur, and none followed another directly.
    EXPECT_EQ(figures["longestSixRun"], 1);
    EXPECT_GT(figures["matchesPerSecond"].get<double>(), 0.0);
}

// The shortest run in which a roll of a finished match once reached the next one as a second six in a row.
TEST(SimulateTest, NoSeatRollsTwoSixesInARowOverTheRunThatOnceShowedIt) {
    Simulation run = Simulate({"--simulate", "453", "--players", "4", "--seed", "7", "--json"}, 280s);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.figures["matchesPlayed"], 453);
    EXPECT_EQ(run.figures["longestSixRun"], 1);
    const std::uint64_t seed = run.figures["longestSixRunSeed"].get<std::uint64_t>();
    // The 453 matches use seeds 7 to 459, and the one reported has to be among them.
    EXPECT_GE(seed, 7u);
    EXPECT_LT(seed, 7u + 453u);
    Simulation alone = Simulate({"--simulate", "1", "--players", "4", "--seed", std::to_string(seed), "--json"}, 60s);
    ASSERT_EQ(alone.status, 0);
    EXPECT_EQ(alone.figures["longestSixRun"], 1) << "the seed named replays the match with that run";
}

TEST(SimulateTest, TwoAndThreePlayerMatchesEndToo) {
    for (const char* players : {"2", "3"}) {
        Simulation run = Simulate({"--simulate", "20", "--players", players, "--seed", "7", "--json"}, 60s);
        ASSERT_EQ(run.status, 0) << players << " players";
        EXPECT_EQ(run.figures["matchesPlayed"], 20);
    }
}

// The figures compared depend on play alone; matchesPerSecond is left out because it varies with
// the machine's speed.
TEST(SimulateTest, SameSeedPlaysTheSameMatches) {
    Simulation first = Simulate({"--simulate", "5", "--seed", "42", "--json"}, 60s);
    Simulation second = Simulate({"--simulate", "5", "--seed", "42", "--json"}, 60s);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.figures["meanTurnsPerMatch"], second.figures["meanTurnsPerMatch"]);
    EXPECT_EQ(first.figures["winsPerSeat"], second.figures["winsPerSeat"]);
}

TEST(SimulateTest, MatchBeyondTheTurnCapIsReportedWithItsSeed) {
    platform::TemporaryFolder folder("simulate");
    MatchEnvironment environment(folder.Path());
    ASSERT_EQ(environment.Error(), "");
    SimulationSettings settings;
    settings.matches = 3;
    settings.seed = 9;
    // A seat has to move four tokens 57 squares, 228 in all, far more than five turns can give, so
    // the first match is bound to hit the cap.
    settings.turnCap = 5;
    SimulationReport report = PracticeSimulation(environment.Engine(), environment.Game()).Run(settings);
    // A match cut off by the cap does not count as played, and the seed reported is that of the
    // first match, 9.
    EXPECT_EQ(report.matchesPlayed, 0);
    EXPECT_EQ(report.failedSeed, 9u);
    EXPECT_EQ(report.failure, "the match did not end within 5 turns");
}

struct SimulatedRun {
    SimulationReport report;
    // The computer opponent's table as the last match left it.
    rules::ActionParameters actionParameters;
};

// A run in an environment of its own, gone when the run is over.
SimulatedRun RunInFreshGame(const SimulationSettings& settings) {
    // Locals are destroyed in reverse order, so the environment goes before the folder it works
    // in.
    platform::TemporaryFolder folder("simulate");
    MatchEnvironment environment(folder.Path());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(environment.Error(), "");
    SimulatedRun run{PracticeSimulation(environment.Engine(), environment.Game()).Run(settings), {}};
    // The table is copied out here, while the environment is still alive. If there is no
    // AIManager, the value-initialised parameters stay.
    if (AIManager::instance) run.actionParameters = AIManager::instance->actionParameters();
    return run;
}

// Nothing of one match reaches the next: not a roll still showing when it ended (matches 47 and 63 of this
// run once got one), not the computer opponent's learnt table, not a seat's dice.
TEST(SimulateTest, EveryMatchOfARunReplaysAloneFromItsSeed) {
    SimulationSettings settings;
    settings.matches = 60;
    settings.seed = 7;
    SimulatedRun run = RunInFreshGame(settings);
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_EQ(run.report.matches.size(), 60u);
    EXPECT_EQ(run.actionParameters, rules::ActionParameters::Default())
        << "the computer on every seat teaches the opponent nothing";
    for (std::size_t k = 0; k < run.report.matches.size(); ++k) {
        const SimulatedMatch& played = run.report.matches[k];
        EXPECT_EQ(played.seed, settings.seed + k);
        // Copies the run's settings and changes just the count and the seed, so any difference in
        // the replay comes from the matches played before. For k = 40 the seed is 7 + 40 = 47.
        SimulationSettings alone = settings;
        alone.matches = 1;
        alone.seed = played.seed;
        SimulationReport replayed = RunInFreshGame(alone).report;
        ASSERT_EQ(replayed.matches.size(), 1u) << "match " << k;
        EXPECT_EQ(replayed.matches.front(), played) << "match " << k;
    }
}

struct OptionCase {
    std::vector<std::string> arguments;
    std::string error;  // "" when accepted
};

TEST(SimulateTest, SimulationFlagsAreCheckedWithTheRest) {
    // Error texts are compared whole, including the rejected value in quotes, so rewording a
    // message means changing it here too.
    const std::vector<OptionCase> cases = {
        {{"--simulate", "10"}, ""},
        {{"--simulate", "10", "--players", "2", "--seed", "5", "--json"}, ""},
        {{"--simulate", "0"}, "--simulate needs a number of matches, not \"0\""},
        {{"--simulate", "ten"}, "--simulate needs a number of matches, not \"ten\""},
        {{"--simulate", "10", "--players", "5"}, "--players needs 2, 3 or 4, not \"5\""},
        {{"--players", "3"}, "--players and --json go with --simulate"},
        {{"--json"}, "--players and --json go with --simulate"},
        {{"--simulate", "10", "--automation"},
         "--simulate plays on its own: it does not go with --automation, --duration or --screenshot"},
    };
    for (const OptionCase& option : cases) {
        AppOptionsResult parsed = ParseAppOptions(option.arguments);
        EXPECT_EQ(parsed.error, option.error) << option.arguments.front();
    }
    // The table looks at errors alone; this checks that accepted values also reach the options as
    // numbers.
    AppOptionsResult parsed = ParseAppOptions({"--simulate", "10", "--players", "2"});
    EXPECT_EQ(parsed.options.simulate, 10);
    EXPECT_EQ(parsed.options.players, 2);
}

}  // namespace
