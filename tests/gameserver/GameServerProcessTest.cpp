// The real quilla-server process spoken to over WebSocket: a whole match with its money, a server killed
// in the middle of one and started again, and bad input that must leave it serving.
#include <gtest/gtest.h>

#include <httplib.h>

#include <future>
#include <map>
#include <set>
#include <thread>

#include "rules/Board.h"
#include "tests/dice/IndependentDice.h"
#include "tests/gameserver/GameServerProcess.h"
#include "tests/gameserver/GameSocketClient.h"
#include "tests/server/MoneyAuditRun.h"
#include "tests/server/PrometheusText.h"

namespace server::game::testing {
namespace {

using server::testing::TestAccount;

// The stake of 10.00 is what the balance checks count on: an account credited with 100 rupees
// stands at 9000 paise once it has paid.
nlohmann::json JoinRoom(const TestAccount& account) {
    return {{"userId", account.userId}, {"roomId", "classic-2-10"}, {"players", "2"},
            {"color", "Blue"},          {"type", "Real"},           {"gameMode", "Classic"},
            {"value", "10.00"},         {"isFree", "No"},           {"playerType", "Real"}};
}

// Points into the report it was given, so the result is good only while that report lives
// unchanged. Null means no seat matches; a seat without the key throws.
const nlohmann::json* Entry(const nlohmann::json& report, const std::string& key, const nlohmann::json& value) {
    for (const auto& seat : report) {
        if (seat.at(key) == value) return &seat;
    }
    return nullptr;
}

// The table reports at the start of every turn. Two players who always move end a match in a few hundred
// turns; one still running after this many never ends, so the test stops there instead of spinning until
// CTest's time-out.
constexpr int kMaxTurns = 2000;
// The failure text in PlayToEnd spells this out as 30 s, so the two have to change together.
constexpr auto kReportWait = std::chrono::seconds(30);

// How one side's match went: the winner's id, or why there is none with the table's last report; and the
// face of every roll number the reports announced.
struct PlayedMatch {
    // A side that saw the end has a winner and an empty failure; each other ending has a failure
    // and no winner. Tests therefore check failure first.
    std::string winner;
    std::string failure;
    // Keyed by roll number and kept in order, so the last entry is the highest roll announced. A
    // report that repeats a roll overwrites its entry instead of adding one.
    std::map<std::uint64_t, int> faces;
    // The dice commitment every report carried; empty when one carried another.
    std::string commitment;
};

// Plays one side the way the game does (claiming a one on every roll, which the server ignores) until a
// report names the winner, or for that many reports.
PlayedMatch PlayToEnd(GameSocketClient& client, const TestAccount& account, int maxTurns = kMaxTurns) {
    nlohmann::json table;
    std::map<std::uint64_t, int> faces;
    std::set<std::string> commitments;
    // Captures by reference, so each return below hands out the faces and commitments gathered up
    // to that moment. Two different commitments in the set, or none at all, give the empty string.
    const auto played = [&](std::string winner, std::string failure) {
        const std::string commitment = commitments.size() == 1 ? *commitments.begin() : "";
        return PlayedMatch{std::move(winner), std::move(failure), faces, commitment};
    };
    for (int turn = 1; turn <= maxTurns; ++turn) {
        const auto report = client.WaitFor("playerObject", kReportWait);
        if (!report) {
            return played("", "no report within 30 s, or the connection closed, at turn " + std::to_string(turn) +
                                  "; the table before: " + table.dump());
        }
        table = report->argument;
        // An entry without the field adds an empty string, which spoils the set just as a
        // differing commitment would: it is not passed over in silence.
        for (const auto& entry : table) commitments.insert(entry.value("diceCommitment", ""));
        // Looked for before the turn, so the report that names the winner adds no face and sends
        // no further roll or move.
        if (const auto* winner = Entry(table, "isWin", true)) return played(winner->at("userId"), "");
        // Taken for whichever player is on turn, so each side collects the faces of both players
        // and not only its own.
        if (const auto* onTurn = Entry(table, "isturn", true))
            faces[onTurn->at("diceRoll").get<std::uint64_t>()] = onTurn->at("nextturndice");
        const auto* me = Entry(table, "userId", account.userId);
        // A report for the other player's turn still counts towards maxTurns; a limit of 30 means
        // 30 reports seen, not 30 turns played by this side.
        if (!me || me->at("isturn") != true) continue;
        // The report already names the face, so the move can be chosen from it and sent right
        // behind the roll without waiting for a result.
        const int dice = me->at("nextturndice");
        const std::string tableId = table.at(0).at("tableId");
        client.Emit("diceRoll", {{"isTest", "Yes"},
                                 {"diceNumber", 1},
                                 {"tableId", tableId},
                                 {"userId", account.userId},
                                 {"playerType", "Real"}});
        // Moves the first token that can go that far, and only that one. When none can, just the
        // roll is sent and the loop goes on to the next report.
        for (const auto& token : me->at("fourToken")) {
            if (!rules::Board::CanMove(token.at("position"), dice)) continue;
            client.Emit("moveToken", {{"status", "active"},
                                      {"tokenIndex", token.at("tokenIndex")},
                                      {"tableId", tableId},
                                      {"userId", account.userId},
                                      {"playerType", "Real"}});
            break;
        }
    }
    return played("", "no winner after " + std::to_string(maxTurns) + " turns; the table: " + table.dump());
}

// Throws instead of asserting, because GoogleTest's ASSERT macros can be used only in functions
// that return void; the exception fails the running test.
server::testing::PrometheusText Metrics(std::uint16_t httpPort) {
    httplib::Client client("127.0.0.1", httpPort);
    const auto answer = client.Get("/metrics");
    if (!answer || answer->status != 200) throw std::runtime_error("no metrics");
    std::string error;
    auto parsed = server::testing::PrometheusText::Parse(answer->body, error);
    if (!parsed) throw std::runtime_error("not the text format: " + error);
    return *parsed;
}

// Scrapes until the metric has the value, at most 10 s; the last scrape.
server::testing::PrometheusText MetricsOnceAt(std::uint16_t httpPort, const std::string& name, double value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto metrics = Metrics(httpPort);
    // The metrics waited for are whole counts, which a double holds exactly, so comparing with !=
    // is sound. Running out of time is no error here: the caller has to check the value in the
    // scrape it gets.
    while (metrics.ValueOrZero(name) != value && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        metrics = Metrics(httpPort);
    }
    return metrics;
}

// Counts what is still queued in the client. PlayToEnd waits only for playerObject, so the relayed
// events it passes on the way stay there; waiting for one of these names before counting would
// take it out of the sum.
int RelayedEventsReceived(GameSocketClient& client) {
    int count = 0;
    for (const auto& event : client.Received()) {
        count += event.name == "diceResult" || event.name == "moveTokenResult" || event.name == "sendMessage";
    }
    return count;
}

std::string ReconnectAnswer(std::uint16_t port, const TestAccount& account, const std::string& tableId) {
    GameSocketClient client(port);
    // rfind with position 0 asks whether the text starts with "40", the packet that accepts a
    // connection. A refusal starts with "44" and a failed connect gives an empty string, so both
    // end here.
    if (client.Connect(account.token).rfind("40", 0) != 0) return "no connection";
    client.Emit("userReconnect", {{"userId", account.userId}, {"tableId", tableId}, {"playerType", "Real"}});
    const auto answer = client.WaitFor("userReconnectMsg");
    return answer ? answer->argument.get<std::string>() : "no answer";
}

class GameServerProcessTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each has its own server, folder and
    // database, and both accounts start at 10000 paise.
    void SetUp() override {
        ASSERT_TRUE(server_.Start()) << server_.Log();
        asha_ = server_.Account("9100000001", "100");
        ravi_ = server_.Account("9100000002", "100");
    }

    // Both players join the two-player room; the table id once the match has started.
    std::string StartMatch(GameSocketClient& asha, GameSocketClient& ravi) {
        // EXPECT and not ASSERT, since this method returns a value; after a failed connect it runs
        // on and ends with an empty table id.
        EXPECT_EQ(asha.Connect(asha_.token).rfind("40{\"sid\":", 0), 0u);
        EXPECT_EQ(ravi.Connect(ravi_.token).rfind("40{\"sid\":", 0), 0u);
        asha.Emit("joinRoom", JoinRoom(asha_));
        ravi.Emit("joinRoom", JoinRoom(ravi_));
        // Each wait takes a report out of Ravi's queue, so those from before the start are
        // dropped. Asha's are not touched here: PlayToEnd reads hers from the first one on.
        while (auto report = ravi.WaitFor("playerObject")) {
            if (report->argument.at(0).at("isStart") != true) continue;
            // Copied before the report is moved back into the queue, after which it must not be
            // read.
            const std::string tableId = report->argument.at(0).at("tableId");
            // Left for the player: it may name him for the first turn.
            ravi.Received().push_front(std::move(*report));
            return tableId;
        }
        // Empty tells the caller that no started match was seen, which is why each test asserts on
        // the id before it goes on.
        return "";
    }

    // Each flag is followed by its value. Bots and turns wait for nothing, so hundreds of turns
    // pass quickly, and the event rate is set far above what two players sending without a pause
    // need.
    GameServerProcess server_{{"--table-wait", "2", "--turn-seconds", "5", "--bot-delay", "0", "--turn-pause", "0",
                               "--event-rate", "100000"}};
    TestAccount asha_;
    TestAccount ravi_;
};

TEST_F(GameServerProcessTest, AWholeMatchPaysTheWinnerOnceAndAKillAfterwardsChangesNothing) {
    GameSocketClient asha(server_.GamePort());
    GameSocketClient ravi(server_.GamePort());
    const std::string tableId = StartMatch(asha, ravi);
    ASSERT_FALSE(tableId.empty());
    // Waiting for a report blocks, and each side must answer its own turns, so one plays on a
    // second thread. That thread alone uses Ravi's client until get() returns.
    auto ravisMatch = std::async(std::launch::async, [&] { return PlayToEnd(ravi, ravi_); });
    const PlayedMatch ashasMatch = PlayToEnd(asha, asha_);
    const PlayedMatch ravisView = ravisMatch.get();
    ASSERT_EQ(ashasMatch.failure, "");
    ASSERT_EQ(ravisView.failure, "");
    const std::string winner = ashasMatch.winner;
    EXPECT_EQ(ravisView.winner, winner) << "both saw the same winner";
    const std::string loser = winner == asha_.userId ? ravi_.userId : asha_.userId;
    // The players can see the winner before the payout is in the ledger, so the test polls for it.
    // If it never comes, the loop ends and the checks below fail with the real figures.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.LedgerCount("payout", tableId) == 0 && std::chrono::steady_clock::now() < settled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // In paise: each player staked 1000 of 10000, which leaves 9000 in the main wallet. Of the
    // 2000 staked the winner gets 1800, in the win wallet and not in the main one.
    const auto check = [&] {
        EXPECT_EQ(server_.Balances(winner).winPaise, 1800);
        EXPECT_EQ(server_.Balances(winner).mainPaise, 9000);
        EXPECT_EQ(server_.Balances(loser).AvailablePaise(), 9000);
        EXPECT_EQ(server_.LedgerCount("stake", tableId), 2);
        EXPECT_EQ(server_.LedgerCount("payout", tableId), 1);
        EXPECT_EQ(server_.LedgerCount("stake_refund", tableId), 0);
        EXPECT_TRUE(server::testing::BooksHold(server_.DbPath()));
    };
    check();
    // The start after a kill looks for matches that were cut off. Running the same checks again
    // shows that a settled one is neither paid a second time nor refunded.
    server_.Kill();
    ASSERT_TRUE(server_.Start()) << server_.Log();
    check();
    EXPECT_EQ(ReconnectAnswer(server_.GamePort(), asha_, tableId), "The match has ended");
}

TEST_F(GameServerProcessTest, TheMetricsCountTheMatchItsPlayersTheirRelaysAndItsMoney) {
    // Read before the match, so whatever the setup has already added to the counter drops out of
    // the comparisons below.
    const double commitsBefore = Metrics(server_.HttpPort()).ValueOrZero("quilla_ledger_commits_total");
    std::string winner;
    std::string tableId;
    int relayed = 0;
    {
        // The clients live in an inner block so that both connections are closed at its end; the
        // check for zero connections further down needs that.
        GameSocketClient asha(server_.GamePort());
        GameSocketClient ravi(server_.GamePort());
        tableId = StartMatch(asha, ravi);
        ASSERT_FALSE(tableId.empty());
        const auto playing = Metrics(server_.HttpPort());
        EXPECT_EQ(playing.Value("quilla_game_connections"), 2);
        EXPECT_EQ(playing.Value("quilla_game_tables_running"), 1);
        // When an assertion below leaves early, the future's destructor waits for the thread. It
        // is declared after the clients and so goes first, which keeps them alive while the thread
        // still uses them.
        auto ravisMatch = std::async(std::launch::async, [&] { return PlayToEnd(ravi, ravi_); });
        const PlayedMatch ashasMatch = PlayToEnd(asha, asha_);
        ASSERT_EQ(ashasMatch.failure, "");
        ASSERT_EQ(ravisMatch.get().failure, "");
        winner = ashasMatch.winner;
        // Has to be taken here, as the queues go away with the clients at the end of the block.
        relayed = RelayedEventsReceived(asha) + RelayedEventsReceived(ravi);
    }
    // The fees, the rolls of the table (those drawn while a write of rolls waited share it, so one write to
    // one each), then the prize.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both signs, the payout in the database and the commit counter of the server,
    // because one can be seen before the other.
    auto settled = Metrics(server_.HttpPort());
    while ((server_.LedgerCount("payout", tableId) == 0 ||
            settled.ValueOrZero("quilla_ledger_commits_total") < commitsBefore + 3) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        settled = Metrics(server_.HttpPort());
    }
    const double rolls = static_cast<double>(server_.RollCount(tableId));
    EXPECT_GT(rolls, 0);
    EXPECT_GE(settled.ValueOrZero("quilla_ledger_commits_total"), commitsBefore + 3);
    // The fees and the prize are one commit each, and the rolls need between one commit in all and
    // one apiece. With 40 rolls recorded, the counter may rise by 3 to 42.
    EXPECT_LE(settled.ValueOrZero("quilla_ledger_commits_total"), commitsBefore + 2 + rolls);
    EXPECT_EQ(settled.Value("quilla_game_tables_running"), 0);
    // The total of the server against what both clients took in. It needs no starting value, since
    // this server process has run no other match.
    EXPECT_EQ(settled.Value("quilla_game_events_relayed_total"), relayed);
    EXPECT_GT(relayed, 0);
    EXPECT_EQ(settled.Value("quilla_store_errors_total"), 0);
    // The two sign-ups are the accounts made in SetUp; a third account there would change this
    // number.
    EXPECT_EQ(settled.Value("quilla_http_requests_total", {{"path", "/api/signUp"}, {"status", "200"}}), 2);
    // Polled, because the server may notice a closed socket a little after the client has let go
    // of it.
    EXPECT_EQ(MetricsOnceAt(server_.HttpPort(), "quilla_game_connections", 0).Value("quilla_game_connections"), 0)
        << "both closed";
    EXPECT_EQ(server_.Balances(winner).winPaise, 1800);
}

TEST_F(GameServerProcessTest, AMatchCutByAKilledServerIsRefundedAtTheNextStartAndReportedAsEnded) {
    std::string tableId;
    {
        GameSocketClient asha(server_.GamePort());
        GameSocketClient ravi(server_.GamePort());
        tableId = StartMatch(asha, ravi);
        ASSERT_FALSE(tableId.empty());
        // Shows that the fee is already taken when the match starts; otherwise the 10000 found
        // after the restart would prove no refund.
        EXPECT_EQ(server_.Balances(asha_.userId).mainPaise, 9000);
        // Killed while both clients are still connected, so it is the server's stop that cuts the
        // match and not a player leaving.
        server_.Kill();
    }
    ASSERT_TRUE(server_.Start()) << server_.Log();
    // Checked without polling, as are the balances below: the test counts on the refunds being
    // booked and logged by the time Start returns.
    EXPECT_NE(server_.Log().find("table " + tableId + " was running at the last stop; entry fees refunded"),
              std::string::npos);
    for (const auto& account : {asha_, ravi_}) {
        // The 1000 paise go back to the main wallet they came from: 9000 and 1000 make 10000, and
        // the win wallet stays at zero.
        EXPECT_EQ(server_.Balances(account.userId).mainPaise, 10000);
        EXPECT_EQ(server_.Balances(account.userId).winPaise, 0);
    }
    EXPECT_EQ(server_.LedgerCount("stake_refund", tableId), 2);
    EXPECT_TRUE(server::testing::BooksHold(server_.DbPath()));
    const std::string answer = ReconnectAnswer(server_.GamePort(), asha_, tableId);
    EXPECT_EQ(answer.find("Reconnect Success"), std::string::npos);
    EXPECT_EQ(answer, "The match ended when the server stopped; the entry fee is refunded");
    // The second restart finds the same table again. Still two refund rows and not four shows that
    // the refund is remembered in the database and not in the process.
    server_.Kill();
    ASSERT_TRUE(server_.Start()) << server_.Log();
    EXPECT_EQ(server_.LedgerCount("stake_refund", tableId), 2) << "refunded once, however often the server starts";
    EXPECT_EQ(server_.Balances(ravi_.userId).mainPaise, 10000);
}

// The proof over the web API; the answer as it came.
server::testing::ApiAnswer AskForProof(std::uint16_t port, const std::string& tableId, const std::string& token) {
    // The token is passed on as it is, so an empty or invented one can be tried as well.
    return server::testing::ApiClient(port).Post("/api/getDiceProof", {{"tableId", tableId}}, token);
}

TEST_F(GameServerProcessTest, AMatchCutByAKilledServerRevealsItsRecordedDiceToItsPlayersAndToNobodyElse) {
    // Has an account and a valid token but never joins the table, which sets this case apart from
    // a caller with no session.
    const TestAccount stranger = server_.Account("9100000003", "100");
    std::string tableId;
    PlayedMatch ashasView;
    {
        GameSocketClient asha(server_.GamePort());
        GameSocketClient ravi(server_.GamePort());
        tableId = StartMatch(asha, ravi);
        ASSERT_FALSE(tableId.empty());
        // Thirty reports give enough rolls to compare while the match, which takes hundreds of
        // turns, is still running. Both sides come back with a "no winner" failure, which is
        // expected here and not checked.
        auto ravisPart = std::async(std::launch::async, [&] { return PlayToEnd(ravi, ravi_, 30); });
        ashasView = PlayToEnd(asha, asha_, 30);
        // Called only to wait for Ravi's thread; nothing may still be playing when the server is
        // asked and then killed.
        ravisPart.get();
        const auto early = AskForProof(server_.HttpPort(), tableId, asha_.token);
        EXPECT_EQ(early.httpStatus, 200);
        // The default is true, so an answer without the field fails the check too. The refusal
        // comes with HTTP status 200 and is told apart only by the body.
        EXPECT_EQ(early.json.value("status", true), false);
        EXPECT_EQ(early.json.value("message", ""), "The match has not ended") << early.body;
        server_.Kill();
    }
    // Guards the comparison further down, which would prove little with few faces; rbegin() there
    // also needs a map that is not empty.
    ASSERT_GT(ashasView.faces.size(), 10u);
    ASSERT_TRUE(server_.Start()) << server_.Log();

    GameSocketClient asha(server_.GamePort());
    ASSERT_EQ(asha.Connect(asha_.token).rfind("40", 0), 0u);
    asha.Emit("userReconnect", {{"userId", asha_.userId}, {"tableId", tableId}, {"playerType", "Real"}});
    const auto reveal = asha.WaitFor("diceReveal");
    ASSERT_TRUE(reveal);
    // A reference into the event held by reveal, which therefore has to stay alive to the end of
    // the test.
    const nlohmann::json& proof = reveal->argument;
    EXPECT_EQ(proof.at("status"), "refunded");
    // Works the dice out again from the revealed seed, the table id and the players' seeds with
    // the test's own code, so an error in the server's dice is not repeated in the check.
    const dice::testing::IndependentDice checker{dice::testing::IndependentDice::SeedFromHex(proof.at("seed")), tableId,
                                                 proof.at("clientSeeds").get<std::vector<std::string>>()};
    EXPECT_EQ(dice::testing::IndependentDice::Commitment(checker.seed), proof.at("commitment"));
    // PlayToEnd leaves this empty when the reports disagreed, so the length also catches a
    // commitment that changed during the match.
    ASSERT_EQ(ashasView.commitment.size(), 64u) << "every report before the stop carried one commitment";
    EXPECT_EQ(proof.at("commitment"), ashasView.commitment) << "the restart kept the seed the reports committed to";
    const auto& rolls = proof.at("rolls");
    for (std::size_t n = 0; n < rolls.size(); ++n) {
        // Rolls are numbered from 0 without gaps, so the index can stand for the roll number here
        // and in the loop over the announced faces.
        ASSERT_EQ(rolls[n].at("roll"), n);
        EXPECT_EQ(rolls[n].at("face"), checker.Face(n)) << "roll " << n;
    }
    // A roll is written as it is announced; only the last may still have been on its way to the disk.
    ASSERT_GE(rolls.size() + 1, ashasView.faces.rbegin()->first + 1);
    for (const auto& [n, face] : ashasView.faces) {
        // If roll 25 was the last announced, 25 recorded rolls (0 to 24) pass the check above and
        // roll 25 is left out here. Each earlier face must match what the player was shown.
        if (n >= rolls.size()) continue;
        EXPECT_EQ(rolls[n].at("face"), face) << "roll " << n;
    }

    const auto forAsha = AskForProof(server_.HttpPort(), tableId, asha_.token);
    EXPECT_EQ(forAsha.httpStatus, 200);
    EXPECT_EQ(forAsha.json.at("result"), proof) << "the web API serves what the reveal showed";
    EXPECT_EQ(AskForProof(server_.HttpPort(), tableId, ravi_.token).httpStatus, 200);
    // 403 is for a valid session that did not play at this table, 401 for a caller without a valid
    // session.
    const std::vector<std::pair<std::string, int>> refused = {{stranger.token, 403}, {"", 401}, {"not-a-token", 401}};
    for (const auto& [token, status] : refused) {
        const auto answer = AskForProof(server_.HttpPort(), tableId, token);
        EXPECT_EQ(answer.httpStatus, status) << token;
        // The status alone would not show a leak, so the body is searched for the seed as well.
        EXPECT_EQ(answer.body.find(proof.at("seed").get<std::string>()), std::string::npos);
    }
    // The stranger got 403 for a table that exists, so equal answers do not tell a caller which
    // table ids are real.
    EXPECT_EQ(AskForProof(server_.HttpPort(), "0000000000", asha_.token).httpStatus, 403)
        << "an unknown table reads as another's";
    // An id that is not a number is refused in the same way and not with a server error.
    EXPECT_EQ(AskForProof(server_.HttpPort(), "12x", asha_.token).httpStatus, 403);
    EXPECT_TRUE(server::testing::BooksHold(server_.DbPath()));
}

// Over the wire as in the lobby: a join in another account's name is refused and ends the client's search
// with a countdown of zero, public room and private alike.
TEST_F(GameServerProcessTest, AJoinInAnotherAccountsNameEndsTheSearch) {
    GameSocketClient asha(server_.GamePort());
    ASSERT_EQ(asha.Connect(asha_.token).rfind("40", 0), 0u);
    nlohmann::json joinRoom = JoinRoom(asha_);
    // The request is otherwise the valid one that starts matches in the other tests, so only the
    // foreign user id can be the reason for the refusal.
    joinRoom["userId"] = ravi_.userId;
    const struct {
        const char* event;
        nlohmann::json request;
    } joins[] = {
        {"joinRoom", joinRoom},
        {"joinPrivateRoom", {{"userId", ravi_.userId}, {"tableId", "0123456789"}}},
    };
    // Both joins go over one connection, so the second also shows that the first refusal did not
    // end it.
    for (const auto& join : joins) {
        SCOPED_TRACE(join.event);
        asha.Emit(join.event, join.request);
        const auto refusal = asha.WaitFor("requestRefused");
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->argument.at("event"), join.event);
        EXPECT_EQ(refusal->argument.at("message"), "The user id is not the one of your session");
        // WaitFor keeps the events it passes over, so refusal and countdown may come in either
        // order.
        const auto countdown = asha.WaitFor("startRoundWaiting");
        ASSERT_TRUE(countdown);
        EXPECT_EQ(countdown->argument, 0);
    }
}

// Malformed packets, a frame past the payload limit, text that is not UTF-8, binary data and a flood each
// cost the sender its connection; the match it plays stands exactly as it was, and the server goes on serving.
TEST(GameServerBadInput, CostsTheSenderItsConnectionAndLeavesTheTableAsItWas) {
    // Not the shared fixture, because the flags differ. A turn of 120 seconds keeps the table from
    // moving on between two snapshots, and the event rate of 20 is low enough for the flood to
    // exceed it.
    GameServerProcess server({"--table-wait", "2", "--turn-seconds", "120", "--event-rate", "20"});
    ASSERT_TRUE(server.Start()) << server.Log();
    const auto asha = server.Account("9100000011", "100");
    const auto ravi = server.Account("9100000012", "100");
    GameSocketClient ashaClient(server.GamePort());
    GameSocketClient raviClient(server.GamePort());
    ASSERT_EQ(ashaClient.Connect(asha.token).rfind("40", 0), 0u);
    ASSERT_EQ(raviClient.Connect(ravi.token).rfind("40", 0), 0u);
    ashaClient.Emit("joinRoom", JoinRoom(asha));
    raviClient.Emit("joinRoom", JoinRoom(ravi));
    std::optional<ReceivedEvent> started;
    // Skips the reports from before the start. The loop also ends when no report comes, which
    // leaves started empty for the assertion below.
    while ((started = raviClient.WaitFor("playerObject")) && started->argument.at(0).at("isStart") != true) {}
    ASSERT_TRUE(started);
    const std::string tableId = started->argument.at(0).at("tableId");
    // Takes a snapshot through a new connection each time, so it does not depend on one that an
    // attack has ended. Null JSON stands for no report.
    const auto tableNow = [&] {
        GameSocketClient client(server.GamePort());
        client.Connect(asha.token);
        client.Emit("userReconnect", {{"userId", asha.userId}, {"tableId", tableId}});
        const auto report = client.WaitFor("playerObject");
        return report ? report->argument : nlohmann::json();
    };
    const nlohmann::json before = tableNow();
    // Without this, two missing reports would compare equal and every later check would pass on
    // nothing.
    ASSERT_TRUE(before.is_array());
    // In the WebSocket standard 1009 means a message too big and 1007 text that is not valid
    // UTF-8. The flood is 200 harmless events, ten times the allowed 20, so it is their number and
    // not their content that costs the connection.
    const struct {
        const char* name;
        std::string frame;
        bool isBinary;
        int copies;
        std::optional<std::uint16_t> closeCode;  // checked where the standard names one
    } attacks[] = {
        {"malformed event", "42[\"diceRoll\",", false, 1, std::nullopt},
        {"unknown packet type", "9", false, 1, std::nullopt},
        {"frame past the payload limit", "42[\"sendMessage\",\"" + std::string(200000, 'x') + "\"]", false, 1, 1009},
        {"text that is not UTF-8", "42[\"sendMessage\",\"\xff\"]", false, 1, 1007},
        {"text with a surrogate", "42[\"sendMessage\",\"\xed\xa0\x80\"]", false, 1, 1007},
        {"binary data", std::string("\x01\x02\x03", 3), true, 1, std::nullopt},
        {"a flood", "42[\"onlinePlayerCount\",\"\"]", false, 200, std::nullopt},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        GameSocketClient attacker(server.GamePort());
        ASSERT_EQ(attacker.Connect(asha.token).rfind("40", 0), 0u);
        attacker.Emit("userReconnect", {{"userId", asha.userId}, {"tableId", tableId}});
        // Waits until the sender is back at the table, so that each frame comes from a seated
        // player and could do harm to the match.
        ASSERT_TRUE(attacker.WaitFor("playerObject"));
        // Sending does nothing once the client knows that the connection is gone, so the rest of a
        // flood needs no check here.
        for (int copy = 0; copy < attack.copies; ++copy) attacker.SendRaw(attack.frame, attack.isBinary);
        EXPECT_TRUE(attacker.WaitForClose());
        if (attack.closeCode) {
            EXPECT_EQ(attacker.CloseCode(), attack.closeCode);
        }
        EXPECT_EQ(tableNow(), before);
    }
    // An event the server does not know is well formed, so it is answered with a refusal that the
    // client can read.
    GameSocketClient unknown(server.GamePort());
    ASSERT_EQ(unknown.Connect(asha.token).rfind("40", 0), 0u);
    unknown.Emit("rollTheDiceForMe", {{"diceNumber", 6}});
    const auto refusal = unknown.WaitFor("requestRefused");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->argument.at("message"), "Unknown event");
    EXPECT_EQ(tableNow(), before);
    GameSocketClient refused(server.GamePort());
    // "44" is the packet that refuses a connection; Connect hands it back so that the message can
    // be compared.
    EXPECT_EQ(refused.Connect("not-a-token"), "44{\"message\":\"Unauthorized\"}");
    httplib::Client polling("127.0.0.1", server.GamePort());
    const auto opened = polling.Get("/socket.io/?EIO=4&transport=polling");
    ASSERT_TRUE(opened);
    // The polling answer begins with the packet type, one digit, which has to come off before the
    // rest parses as JSON.
    const std::string sid = nlohmann::json::parse(opened->body.substr(1)).at("sid");
    // The same oversized text as in the WebSocket case, since the limit has to hold on this
    // transport too. HTTP has no close code, so the refusal is a status.
    const auto huge = polling.Post("/socket.io/?EIO=4&transport=polling&sid=" + sid,
                                   "42[\"x\",\"" + std::string(200000, 'x') + "\"]", "text/plain");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413) << "a polling body past the payload limit";
    // Asked on the connection opened before the first bad frame, so it also shows that the other
    // player was not cut off.
    raviClient.Emit("onlinePlayerCount", "");
    EXPECT_TRUE(raviClient.WaitFor("onlinePlayerCount")) << "the server is still serving";
}

}  // namespace
}  // namespace server::game::testing
