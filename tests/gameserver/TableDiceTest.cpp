// A table's dice as its players check them: every face of a whole match reproduced from the revealed seed
// by a checker of the test's own (tests/dice/IndependentDice, on OpenSSL), the seed told to nobody before the
// end, the proof kept in the store and given to the table's players only, and the client seeds of the joins.
#include <gtest/gtest.h>

#include "dice/ClientSeed.h"
#include "server/game/TableDiceStore.h"
#include "server/metrics/StoreMetrics.h"
#include "server/store/GroupCommitter.h"
#include "tests/dice/IndependentDice.h"
#include "tests/gameserver/MatchDriver.h"
#include "tests/server/MoneyAuditRun.h"

namespace server::game::testing {
namespace {

// Amounts are in hundredths of a rupee, so 10000 is a hundred rupees.
constexpr std::int64_t kHundredRupees = 10000;

std::string IdOf(const PlayerIdentity& player) { return std::to_string(player.accountId); }

// The seed is passed as JSON, not as a string, so that a test can also send null or a number in
// its place.
nlohmann::json JoinWithSeed(const PlayerIdentity& player, const std::string& roomId, int players,
                            const nlohmann::json& clientSeed) {
    nlohmann::json join = GameWorld::JoinRoom(player, roomId, players, "10.00");
    join["clientSeed"] = clientSeed;
    return join;
}

// Asks the back office as one account and waits for the answer. The callback writes to this
// function's locals, so it has to run before the return, which RunPosted sees to. The separate
// flag tells a refusal, an answer without a proof, from no answer at all.
std::optional<dice::DiceProof> ProofFor(GameWorld& world, const std::string& tableId, std::int64_t accountId) {
    std::optional<dice::DiceProof> found;
    bool isAnswered = false;
    world.BackOffice().FindProof(tableId, accountId, [&](std::optional<dice::DiceProof> proof) {
        found = std::move(proof);
        isAnswered = true;
    });
    world.Loop().RunPosted();
    EXPECT_TRUE(isAnswered);
    return found;
}

TEST(TableDice, AWholeMatchWithComputersIsReproducedFromTheRevealedSeedByAnIndependentChecker) {
    GameWorld world;
    // Must come before the first roll. Otherwise the dice run through a fixed cycle of one to six,
    // which the checker could not reproduce from the seed.
    world.Dice().FollowStream();
    MatchDriver::Player asha{world.Account("Asha", kHundredRupees), kNoConnection};
    asha.connection = world.Connect(asha.identity);
    world.Send(asha.connection, "joinRoom", JoinWithSeed(asha.identity, "classic-4-10", 4, "asha-4f9e"));
    const auto waiting = LatestReport(world.Channel(), asha.connection);
    ASSERT_TRUE(waiting);
    // Saved while the table still waits for players, before a face is rolled. The reveal at the
    // end has to match this early value.
    const std::string commitment = waiting->at(0).at("diceCommitment");
    // No one else joins within the five seconds, so computers take the three other seats and the
    // match starts.
    world.Advance(std::chrono::seconds(5));
    MatchDriver driver(world, {asha});
    const auto winner = driver.PlayToEnd();
    ASSERT_TRUE(winner);

    const auto reveals = driver.Relayed(asha.connection, "diceReveal");
    ASSERT_EQ(reveals.size(), 1u);
    const nlohmann::json& proof = reveals[0].argument;
    const std::string seed = proof.at("seed");
    const std::string tableId = proof.at("tableId");
    const std::vector<std::string> clientSeeds = proof.at("clientSeeds");
    EXPECT_EQ(proof.at("commitment"), commitment);
    // Computed from the revealed seed by the checker's own code, which ties that seed to the
    // commitment given before play.
    EXPECT_EQ(dice::testing::IndependentDice::Commitment(dice::testing::IndependentDice::SeedFromHex(seed)),
              commitment);
    EXPECT_EQ(proof.at("status"), "finished");
    EXPECT_EQ(proof.at("seats").at(0), IdOf(asha.identity));
    EXPECT_EQ(clientSeeds, (std::vector<std::string>{"asha-4f9e", "", "", ""})) << "computers bring no seed";

    // The checker gets only what the reveal holds, the seed, the table's id and the client seeds,
    // so a player could repeat the same check.
    const dice::testing::IndependentDice checker{dice::testing::IndependentDice::SeedFromHex(seed), tableId,
                                                 clientSeeds};
    const auto& rolls = proof.at("rolls");
    // A lower bound, so that a match cut short cannot pass with hardly a face checked.
    ASSERT_GT(rolls.size(), 40u);
    std::set<int> rollingSeats;
    for (std::size_t n = 0; n < rolls.size(); ++n) {
        // The rolls are numbered from 0 without a gap, and the number picks the face from the
        // stream; a roll left out or out of order would show here.
        ASSERT_EQ(rolls[n].at("roll"), n);
        ASSERT_EQ(rolls[n].at("face"), checker.Face(n)) << "roll " << n;
        rollingSeats.insert(rolls[n].at("seat").get<int>());
    }
    EXPECT_EQ(rollingSeats, (std::set<int>{0, 1, 2, 3})) << "the human's and every computer's faces are the stream";

    // Every report carried the commitment, and every face it announced is the proof's roll of that number.
    std::set<std::uint64_t> announced;
    for (const auto& report : driver.Relayed(asha.connection, "playerObject")) {
        for (std::size_t seat = 0; seat < report.argument.size(); ++seat) {
            const auto& entry = report.argument[seat];
            EXPECT_EQ(entry.at("diceCommitment"), commitment);
            // Only the seat whose turn it is carries a roll. The others show -1, which must not be
            // read as a roll number.
            if (entry.at("isturn") != true) {
                EXPECT_EQ(entry.at("diceRoll"), -1);
                continue;
            }
            // diceRoll is the number of the roll and nextturndice its face, so the number is what
            // finds the entry in the proof.
            const std::uint64_t n = entry.at("diceRoll");
            // Fatal, because the lines below use n as an index and a roll past the end cannot be
            // read.
            ASSERT_LT(n, rolls.size());
            EXPECT_EQ(entry.at("nextturndice"), rolls[n].at("face"));
            EXPECT_EQ(rolls[n].at("seat"), seat);
            announced.insert(n);
        }
    }
    // A roll repeated in several reports counts once in the set, so equal sizes mean that no roll
    // of the proof went unannounced.
    EXPECT_EQ(announced.size(), rolls.size()) << "every roll was announced to the player";

    // Until the reveal no event carried the seed.
    for (const auto& event : driver.Relayed(asha.connection, "")) {
        if (event.name == "diceReveal") break;
        EXPECT_EQ(event.argument.dump().find(seed), std::string::npos) << event.name;
    }

    // Gives the store time to write the proof before it is asked for.
    world.Advance(std::chrono::seconds(1));
    const auto kept = ProofFor(world, tableId, asha.identity.accountId);
    ASSERT_TRUE(kept);
    // The kept proof is dumped and parsed again, so both sides are values read from JSON text, as
    // a client would read them.
    EXPECT_EQ(nlohmann::json::parse(kept->ToJson().dump()), proof) << "the store keeps what was revealed";
    EXPECT_TRUE(server::testing::BooksHold(world.DbPath()));
}

TEST(TableDice, TheProofIsForTheTablesPlayersAloneAndOnlyOnceItsMatchIsOver) {
    GameWorld world;
    const auto asha = world.Account("Asha", kHundredRupees);
    const auto ravi = world.Account("Ravi", kHundredRupees);
    const auto stranger = world.Account("Stranger", kHundredRupees);
    const ConnectionId ashaConnection = world.Connect(asha);
    const ConnectionId raviConnection = world.Connect(ravi);
    world.Send(ashaConnection, "joinRoom", GameWorld::JoinRoom(asha, "classic-2-10", 2, "10.00"));
    // The second join fills the table of two, so the match starts without a wait.
    world.Send(raviConnection, "joinRoom", GameWorld::JoinRoom(ravi, "classic-2-10", 2, "10.00"));
    Table* table = world.Lobby().TableOf(asha.accountId);
    ASSERT_TRUE(table && table->Phase() == TablePhase::Running);
    const std::string tableId = table->Terms().tableId;
    world.Advance(std::chrono::seconds(3));

    EXPECT_FALSE(ProofFor(world, tableId, asha.accountId)) << "a running match reveals nothing, even to its players";
    EXPECT_EQ(world.Channel().CountOf(raviConnection, "diceReveal"), 0u);
    EXPECT_EQ(world.Channel().CountOf(ashaConnection, "diceReveal"), 0u);

    // With one of two players gone the match is over, and the reveal goes out to the player who
    // stayed.
    world.Send(ashaConnection, "leftFromTable", "");
    ASSERT_TRUE(world.Channel().Last(raviConnection, "diceReveal")) << "the one still at the table sees the reveal";
    EXPECT_EQ(world.Channel().CountOf(ashaConnection, "diceReveal"), 0u) << "who left gets it when he asks";
    world.Advance(std::chrono::seconds(1));

    const auto forAsha = ProofFor(world, tableId, asha.accountId);
    ASSERT_TRUE(forAsha);
    // The seats are listed in the order of joining.
    EXPECT_EQ(forAsha->seats, (std::vector<std::string>{IdOf(asha), IdOf(ravi)}));
    EXPECT_FALSE(forAsha->rolls.empty());
    EXPECT_TRUE(ProofFor(world, tableId, ravi.accountId));
    EXPECT_FALSE(ProofFor(world, tableId, stranger.accountId)) << "a stranger is refused";
    // A table id that was not played gives no proof, even to a player who has one elsewhere.
    EXPECT_FALSE(ProofFor(world, "0000000000", asha.accountId));

    // Back after the end, the player is told so and given the reveal; a stranger asking gets no reveal.
    const ConnectionId ashaAgain = world.Connect(asha);
    // The table has ended, so asking to return brings the message and, for one of its players, the
    // same proof the store gave him.
    world.Send(ashaAgain, "userReconnect", {{"userId", IdOf(asha)}, {"tableId", tableId}});
    world.Loop().RunPosted();
    EXPECT_EQ(world.Channel().Last(ashaAgain, "userReconnectMsg")->argument, "The match has ended");
    const auto reveal = world.Channel().Last(ashaAgain, "diceReveal");
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->argument, nlohmann::json::parse(forAsha->ToJson().dump()));
    const ConnectionId strangerConnection = world.Connect(stranger);
    world.Send(strangerConnection, "userReconnect", {{"userId", IdOf(stranger)}, {"tableId", tableId}});
    world.Loop().RunPosted();
    // The stranger does get an answer, which shows that the request was handled and the reveal
    // held back, not that the request went missing.
    EXPECT_TRUE(world.Channel().Last(strangerConnection, "userReconnectMsg"));
    EXPECT_EQ(world.Channel().CountOf(strangerConnection, "diceReveal"), 0u);
}

// The last person leaves a table of computers: the match is over with nobody to show the reveal to, and it
// waits in the store for him, true to the faces he saw.
TEST(TableDice, ATableEveryPersonLeftKeepsItsProofForThemToAskFor) {
    GameWorld world;
    world.Dice().FollowStream();
    const auto asha = world.Account("Asha", kHundredRupees);
    const ConnectionId connection = world.Connect(asha);
    world.Send(connection, "joinRoom", JoinWithSeed(asha, "classic-2-10", 2, "asha-7"));
    world.Advance(std::chrono::seconds(5));
    Table* table = world.Lobby().TableOf(asha.accountId);
    ASSERT_TRUE(table && table->Phase() == TablePhase::Running);
    // Copied while the match runs, because the id is needed after the table's end.
    const std::string tableId = table->Terms().tableId;
    world.Advance(std::chrono::seconds(30));
    // Read before she leaves, as the last thing her own connection was shown. Its commitment is
    // compared with the stored proof below.
    const auto lastSeen = LatestReport(world.Channel(), connection);
    ASSERT_TRUE(lastSeen);
    // Makes sure that her leaving is what ends the match. Had it finished by itself within the 30
    // seconds, the rest would show nothing about an abandoned table.
    ASSERT_EQ(world.Lobby().TableOf(asha.accountId), table) << "still playing when she leaves";
    ASSERT_EQ(table->Phase(), TablePhase::Running);
    world.Send(connection, "leftFromTable", "");
    world.Advance(std::chrono::seconds(1));
    EXPECT_EQ(world.Channel().CountOf(connection, "diceReveal"), 0u);

    const auto proof = ProofFor(world, tableId, asha.accountId);
    ASSERT_TRUE(proof) << "the match is over once only computers play";
    EXPECT_EQ(proof->status, "finished");
    // The computer's seat has an empty client seed, which still takes its place in the list given
    // to the checker.
    EXPECT_EQ(proof->clientSeeds, (std::vector<std::string>{"asha-7", ""}));
    ASSERT_GE(proof->rolls.size(), 3u);
    EXPECT_EQ(proof->commitment, lastSeen->at(0).at("diceCommitment"));
    const dice::testing::IndependentDice checker{dice::testing::IndependentDice::SeedFromHex(proof->seed), tableId,
                                                 proof->clientSeeds};
    for (const auto& roll : proof->rolls) EXPECT_EQ(roll.face, checker.Face(roll.roll)) << "roll " << roll.roll;

    const ConnectionId again = world.Connect(asha);
    world.Send(again, "userReconnect", {{"userId", IdOf(asha)}, {"tableId", tableId}});
    world.Loop().RunPosted();
    const auto reveal = world.Channel().Last(again, "diceReveal");
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->argument, nlohmann::json::parse(proof->ToJson().dump()));
    EXPECT_TRUE(server::testing::BooksHold(world.DbPath()));
}

// Rolls drawn while their writer waits for a store worker go to the store together, in one transaction:
// one queued job and one commit for all of them, not a job and a commit each, which under load fell tens of
// thousands of records behind the play and queued every table's fees and prize behind them.
TEST(TableDice, RollsDrawnWhileTheirWriterWaitsAreKeptTogetherInOneCommit) {
    GameWorld world;
    const auto asha = world.Account("Asha", kHundredRupees);
    const ConnectionId connection = world.Connect(asha);
    world.Send(connection, "joinRoom", JoinWithSeed(asha, "classic-2-10", 2, "asha-3"));
    world.Advance(std::chrono::seconds(5));
    Table* table = world.Lobby().TableOf(asha.accountId);
    ASSERT_TRUE(table && table->Phase() == TablePhase::Running);
    const std::string tableId = table->Terms().tableId;

    // Jobs for the store worker are gathered here instead of being run, so the test decides when
    // the worker gets to them and can count them.
    std::vector<std::function<void()>> queued;
    metrics::StoreMetrics storeMetrics;
    metrics::Counter storeErrors;
    std::string error;
    // A committer of the test's own with metrics of its own: the flush count starts at 0 and
    // leaves out what the world's committer writes to the same database.
    const auto money = store::GroupCommitter::Open(world.DbPath(), store::Durability::Normal, error, &storeMetrics);
    ASSERT_TRUE(money) << error;
    net::ServerLog log([](std::string_view) {});
    GameBackOffice office({world.Pool(), *money, world.Sessions(), world.Clock(), world.Loop(),
                           [&](std::function<void()> job) { queued.push_back(std::move(job)); }, log, storeErrors});
    const auto runQueued = [&] {
        while (!queued.empty()) {
            // The job is moved out and erased before it runs, because it may queue another one,
            // and a growing vector would move its elements under a running job.
            auto job = std::move(queued.front());
            queued.erase(queued.begin());
            job();
        }
    };
    const auto keptFrom = [&](int first) {
        auto query =
            world.Pool().Acquire()->Prepare("SELECT COUNT(*) FROM game_rolls WHERE table_id = ? AND roll >= ?");
        query.Bind(1, std::string_view(tableId)).Bind(2, static_cast<std::int64_t>(first));
        // COUNT(*) gives a row even when nothing matches, so -1 stands for a failed query and
        // cannot pass for a count.
        return query.Step() ? query.Int(0) : -1;
    };

    // The numbers start at 1000 to stay clear of the rolls the running match records for the same
    // table. Faces follow from the number: roll 1000 gets 1 + 1000 % 6 = 5.
    for (int roll = 1000; roll < 1100; ++roll)
        office.RecordRoll(tableId, dice::DiceRoll{static_cast<std::uint64_t>(roll), 0, roll, 1 + roll % 6});
    // A hundred rolls have been recorded, but only the first queued a job; the others wait for
    // that same job.
    EXPECT_EQ(queued.size(), 1u);
    runQueued();
    EXPECT_EQ(keptFrom(1000), 100);
    // One flush for a hundred rows shows that they shared a commit.
    EXPECT_EQ(storeMetrics.ledgerFlushes.Value(), 1u);

    // Once they are written, the next roll is written again as it is drawn.
    office.RecordRoll(tableId, dice::DiceRoll{2000, 1, 2000, 3});
    // A new job is queued, so the writer notices that its earlier one has finished. If it still
    // believed that one to be waiting, this roll would stay unwritten.
    EXPECT_EQ(queued.size(), 1u);
    runQueued();
    EXPECT_EQ(keptFrom(2000), 1);
    EXPECT_EQ(storeMetrics.ledgerFlushes.Value(), 2u);
    EXPECT_EQ(storeErrors.Value(), 0u);
}

TEST(TableDice, EachJoinBringsItsClientSeedAndAMalformedOneIsRefused) {
    struct Case {
        const char* name;
        nlohmann::json clientSeed;
        bool isSeated;
    };
    // Sixty-four characters are accepted and 65 refused. An empty seed and null both mean that the
    // player brings none, while a number is refused and not turned into text.
    const std::vector<Case> cases = {
        {"the game's own", dice::ClientSeed::Draw(), true},
        {"the longest", std::string(64, 'z'), true},
        {"empty", "", true},
        {"null, as a client that has none", nullptr, true},
        {"too long", std::string(65, 'z'), false},
        {"with a space", "two words", false},
        {"a number", 42, false},
        {"not ASCII", "caf\xc3\xa9", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A world of its own for each case, so that a seat taken in an earlier one can't affect
        // the next.
        GameWorld world;
        const auto asha = world.Account("Asha", kHundredRupees);
        const ConnectionId connection = world.Connect(asha);
        world.Send(connection, "joinRoom", JoinWithSeed(asha, "classic-2-10", 2, test.clientSeed));
        world.Loop().RunPosted();
        Table* table = world.Lobby().TableOf(asha.accountId);
        ASSERT_EQ(table != nullptr, test.isSeated);
        if (test.isSeated) {
            // A null seed is kept as the empty string.
            EXPECT_EQ(table->Seats().at(0).clientSeed, test.clientSeed.is_string() ? test.clientSeed : "");
            continue;
        }
        EXPECT_EQ(world.Channel().Last(connection, "requestRefused")->argument.at("message"),
                  "clientSeed must be at most 64 printable characters without spaces");
        // Besides the reason, a refused join also gets startRoundWaiting with 0.
        EXPECT_EQ(world.Channel().Last(connection, "startRoundWaiting")->argument, 0);
    }
}

TEST(TableDice, TheSeatsOfTheStreamAreThoseOfTheLastJoinBeforeTheStartInEveryKindOfRoom) {
    GameWorld world;
    const auto host = world.Account("Host", kHundredRupees);
    const auto guest = world.Account("Guest", kHundredRupees);
    const ConnectionId hostConnection = world.Connect(host);
    const ConnectionId guestConnection = world.Connect(guest);
    nlohmann::json create = {{"players", "2"}, {"gameMode", "Classic"}, {"betValue", "10"}, {"roomId", "private"}};
    create["clientSeed"] = "two words";
    world.Send(hostConnection, "createPrivateRoom", create);
    // A refused creation is answered under getPrivateRoomDetails with success "0", not with
    // requestRefused as a refused join is.
    EXPECT_EQ(world.Channel().Last(hostConnection, "getPrivateRoomDetails")->argument.at("success"), "0");
    // This seed is accepted with the room but doesn't reach the proof, since the host's later
    // joins bring others.
    create["clientSeed"] = "host-first";
    world.Send(hostConnection, "createPrivateRoom", create);
    world.Loop().RunPosted();
    const std::string code = world.Channel().Last(hostConnection, "getPrivateRoomDetails")->argument.at("tableId");
    world.Send(hostConnection, "joinPrivateRoom",
               {{"tableId", code}, {"userId", IdOf(host)}, {"clientSeed", "host-1"}});
    world.Loop().RunPosted();
    // The host's game comes back on a fresh connection and joins again with a seed of its new run.
    const ConnectionId hostAgain = world.Connect(host);
    // The host already has a seat, so this join replaces his seed: "host-2" takes the place of
    // "host-1".
    world.Send(hostAgain, "joinPrivateRoom", {{"tableId", code}, {"userId", IdOf(host)}, {"clientSeed", "host-2"}});
    // A refused join leaves the guest without a seat and the table waiting, so his next attempt
    // can still fill it and start the match.
    world.Send(guestConnection, "joinPrivateRoom", {{"tableId", code}, {"userId", IdOf(guest)}, {"clientSeed", "a b"}});
    EXPECT_EQ(world.Channel().Last(guestConnection, "requestRefused")->argument.at("message"),
              "clientSeed must be at most 64 printable characters without spaces");
    world.Send(guestConnection, "joinPrivateRoom", {{"tableId", code}, {"userId", IdOf(guest)}, {"clientSeed", "g"}});
    world.Loop().RunPosted();
    Table* table = world.Lobby().TableOf(host.accountId);
    ASSERT_TRUE(table && table->Phase() == TablePhase::Running);
    // Taken from the table object itself, since the back office gives out no proof while the match
    // runs.
    const dice::DiceProof proof = table->Proof();
    EXPECT_EQ(proof.clientSeeds, (std::vector<std::string>{"host-2", "g"}));
    const std::string first = LatestReport(world.Channel(), guestConnection)->at(0).at("diceCommitment");
    EXPECT_EQ(first, proof.commitment);
    EXPECT_EQ(proof.rolls.size(), 1u) << "the first turn's roll, announced in the start report";
}

}  // namespace
}  // namespace server::game::testing
