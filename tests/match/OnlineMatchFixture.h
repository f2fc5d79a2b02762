/*
 * Puts a real online match under a test's control: the test plays the game server, answers the web
 * requests and moves the virtual clock. SetUp wires the fake server and recording services into
 * the engine before a scene exists; Connect then loads the match scene and opens the connection,
 * and Report sends the table's state, which seats the players. Traffic from the client is read
 * back through Sent, RequestsOf and Logged. Helpers that look at seats or send events need Connect
 * to have succeeded, since it sets the manager and checks that a client exists.
 */
#pragma once

#include "FakeGameServer.h"
#include "MatchFixture.h"
#include "match/MatchComponents.h"
#include "online/SocketController.h"
#include "platform/Json.h"
#include "platform/Log.h"

#include <mutex>
#include <string>
#include <vector>

// One seat of a player report as the game server writes it.
struct ReportSeat {
    std::string userId;
    std::string userName;
    bool isBot = false;
    std::string status = "Active";
    double lives = 3;
    // Indexed by token; 0 is the yard, so a default seat has every token at home.
    std::array<int, 4> positions{};
    bool isTurn = false;
    // The face announced for this seat's roll; it is written to the report even when the seat is
    // not on turn.
    int nextDice = 0;
    bool isWin = false;
    // The dice members the server adds; left out of the report while the commitment is empty.
    std::string diceCommitment;
    // Stays -1 for a seat that is not on turn.
    long long diceRoll = -1;
};

// An online match in the real match scene on the virtual clock, its game server played by the test through
// the fake server's client, its web requests recorded and answered by the test.
class OnlineMatchFixture : public MatchFixture {
protected:
    // The tests also spell these ids out in payloads, expected texts and the dice proof, so a
    // change here must be made there too.
    static constexpr const char* UserId = "12";
    static constexpr const char* TableId = "4711";

    struct WebRequest {
        RequestType type;
        std::string body;
        MatchServices::ResponseCallback answer;
    };

    void SetUp() override {
        MatchFixture::SetUp();
        server.emplace(environment->Scheduler());
        SocketController::Dependencies dependencies;
        dependencies.createClient = server->Factory();
        SocketController::Register(environment->Engine().Components(), dependencies);
        MatchServices services;
        services.sendRequest = [this](RequestType type, const std::string& body,
                                      MatchServices::ResponseCallback answer) {
            // Nothing is answered by itself: the callback is kept until a test calls it, which
            // lets a test choose the moment, the success and the error.
            requests.push_back({type, body, std::move(answer)});
        };
        services.downloadImage = [this](const std::string& url, const std::string&,
                                        MatchServices::PictureCallback callback) {
            downloads.push_back(url);
            downloadAnswers.push_back(std::move(callback));
        };
        services.loginBody = [] { return platform::Json{{"email", "9876543210"}}; };
        // Needs a "result" object in the answer; without a balance in it the coins become an empty
        // text.
        services.applyLoginResult = [this](const platform::Json& answer) {
            environment->Game().GetPlayerPersonalDetails().coins = answer["result"].value("availableBalance", "");
        };
        RegisterMatchComponents(environment->Engine().Components(), services);
        logSink.emplace([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink goes first because it writes into this fixture. The server goes last, so it
        // still exists while the base class takes the match down.
        logSink.reset();
        MatchFixture::TearDown();
        server.reset();
    }

    // Loads the match scene of an online match and connects it; the searching phase begins.
    void Connect(int players, BoardColors color = BoardColors::BLUE, bool isQuick = false) {
        // The user and the match details are set before the scene loads, so that it starts with
        // them.
        environment->Game().SetUserId(UserId);
        environment->Game().GetPlayerPersonalDetails().userName = "Asha";
        MatchDetails& match = Match();
        match.gameMode = GameMode::ONLINE;
        match.numberOfPlayers = players;
        match.userChoosenColor = color;
        match.isQuickMode = isQuick;
        match.entryAmount = "10.00";
        match.winnigAmount = "18.00";
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(environment->Game().LoadScene(GameScenes::InGame));
        Advance(0.5);
        manager = InGameManager::instance;
        ASSERT_NE(manager, nullptr);
        manager->SetObserver(&log);
        ASSERT_NE(server->Newest(), nullptr);
        server->Newest()->Connect();
        Advance(0.5);
        ASSERT_EQ(SocketController::instance->GetSocketState(), SocketState::WaitingForOpponent);
    }

    // Sends an event as the server does and lets the client's pump hand it over.
    void ServerSends(const std::string& event, const platform::Json& payload) {
        // The payload is wrapped in an array because an event carries a list of arguments, here a
        // single one.
        ASSERT_TRUE(server->Newest()->Send(event, platform::WriteJson(platform::Json::array({payload}))));
        // Each call moves the clock just past one read delay, so events sent this way arrive one
        // by one. Tests that need several waiting in the queue call Send on the client directly.
        Advance(SocketController::RESPONSE_READ_DELAY + 0.01);
    }
    void Report(const std::vector<ReportSeat>& seats, bool isStart = true) {
        ServerSends("playerObject", ReportOf(seats, isStart));
    }
    static platform::Json ReportOf(const std::vector<ReportSeat>& seats, bool isStart) {
        // Created as an array so that an empty seat list is written as [] and not as null.
        platform::Json report = platform::Json::array();
        for (const ReportSeat& seat : seats) {
            platform::Json tokens = platform::Json::array();
            // Positions {5, 12, 0, 0} give token 0 at 5, token 1 at 12 and the other two at 0.
            for (int j = 0; j < 4; ++j) tokens.push_back({{"tokenIndex", j}, {"position", seat.positions[j]}});
            report.push_back({{"userId", seat.userId},
                              {"userName", seat.userName},
                              {"type", seat.isBot ? "Bot" : "Real"},
                              {"image", ""},
                              {"status", seat.status},
                              {"totalLifes", seat.lives},
                              {"fourToken", tokens},
                              {"randomBooster", 0},
                              {"choiseBooster", 0},
                              {"isturn", seat.isTurn},
                              {"nextturndice", seat.nextDice},
                              {"isWin", seat.isWin},
                              {"isStart", isStart},
                              {"tableId", TableId}});
            if (seat.diceCommitment.empty()) continue;
            report.back()["diceCommitment"] = seat.diceCommitment;
            report.back()["diceRoll"] = seat.diceRoll;
        }
        return report;
    }

    // The seat showing a user id, or -1.
    int SeatOf(const std::string& userId) {
        for (int seat = 0; seat < 4; ++seat) {
            PlayerScript* player = manager->GetAllPlayers()[static_cast<std::size_t>(seat)];
            // Removed seats are null: with two players only seats 0 and 2 are filled.
            if (player && player->GetPlayerData().userId == userId) return seat;
        }
        return -1;
    }
    // The events the client sent with that name, their arguments parsed.
    std::vector<platform::Json> Sent(const std::string& event) {
        std::vector<platform::Json> found;
        for (const std::string& line : server->emitted) {
            // A line holds a word, the event name and the argument, parted by single spaces. In "x
            // moveToken {}" the name starts at 2 and the next space is at 11, so nine characters
            // are compared and the argument starts at 12. The whole name must match.
            std::size_t nameAt = line.find(' ') + 1;
            std::size_t argumentAt = line.find(' ', nameAt);
            if (line.substr(nameAt, argumentAt - nameAt) != event) continue;
            found.push_back(platform::ParseJson(line.substr(argumentAt + 1)).value);
        }
        return found;
    }
    // Finds a part of any line logged since SetUp or the last ForgetLogs.
    bool Logged(const std::string& part) {
        std::lock_guard lock(logMutex);
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Lets later checks of the log see only what comes from now on.
    void ForgetLogs() {
        std::lock_guard lock(logMutex);
        logLines.clear();
    }
    // Returns copies, so a request recorded later cannot invalidate the ones a test holds.
    std::vector<WebRequest> RequestsOf(RequestType type) {
        std::vector<WebRequest> found;
        for (const WebRequest& request : requests) {
            if (request.type == type) found.push_back(request);
        }
        return found;
    }

    std::optional<FakeGameServer> server;
    std::vector<WebRequest> requests;
    std::vector<std::string> downloads;
    // Same order as downloads: the answer at an index belongs to the address at that index.
    std::vector<MatchServices::PictureCallback> downloadAnswers;
    std::optional<platform::ScopedLogSink> logSink;
    // Guards logLines, which the sink fills while tests search or clear it.
    std::mutex logMutex;
    std::vector<std::string> logLines;
};
