#pragma once

#include "MatchEnvironment.h"
#include "TemporaryFolder.h"
#include "core/GlobalGameManager.h"
#include "match/DiceScript.h"
#include "match/DiceSource.h"
#include "match/InGameManager.h"
#include "match/MatchObserver.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// Rolls prepared per seat; a seat whose rolls ran out rolls the fallback (a one: nothing leaves a yard).
class ScriptedDice final : public DiceSource {
public:
    void Queue(int seat, std::initializer_list<DiceNumber> rolls) {
        for (DiceNumber roll : rolls) queued_[static_cast<std::size_t>(seat)].push_back(roll);
    }
    std::optional<DiceNumber> NextRoll(const PlayerScript& player) override {
        auto& queue = queued_[static_cast<std::size_t>(player.SeatIndex())];
        if (queue.empty()) return fallback;
        DiceNumber roll = queue.front();
        queue.pop_front();
        return roll;
    }
    // Nothing: draw from the seat's practice dice.
    std::optional<DiceNumber> fallback = DiceNumber::ONE;

private:
    std::array<std::deque<DiceNumber>, 4> queued_;
};

// What happened in the match, in order.
class TurnLog final : public MatchObserver {
public:
    struct Roll {
        int seat;
        DiceNumber value;
        bool isTokenMoving;
    };
    void OnTurnStarted(const PlayerScript& player) override { turns.push_back(player.SeatIndex()); }
    void OnDiceRolled(const PlayerScript& player, DiceNumber diceNumber) override {
        rolls.push_back({player.SeatIndex(), diceNumber, player.IsMovingAnyToken()});
    }
    void OnMatchDecided() override { ++decided; }

    std::vector<int> turns;
    std::vector<Roll> rolls;
    int decided = 0;
};

// A practice match in the real match scene on the virtual clock, with prepared dice, taps where a player
// would tap and a log of turns and rolls.
class MatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        environment = std::make_unique<MatchEnvironment>(folder.Path());
        ASSERT_EQ(environment->Error(), "");
    }
    void TearDown() override { environment.reset(); }

    // Seats the board; the first turn begins half a second later.
    InGameManager& Start(int players, BoardColors color, bool isDiceScripted = true) {
        manager = environment->StartPracticeMatch(players, color);
        EXPECT_NE(manager, nullptr);
        manager->SetObserver(&log);
        if (isDiceScripted) manager->SetDiceSource(&dice);
        Advance(0);
        return *manager;
    }

    void Advance(double seconds) { environment->Scheduler().Advance(seconds); }
    double Now() { return environment->Scheduler().NowSeconds(); }
    // Runs the game in small steps until the condition holds; false when it did not within the time.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds, double step = 0.02) {
        for (double waited = 0; waited <= maxSeconds; waited += step) {
            if (condition()) return true;
            Advance(step);
        }
        return condition();
    }
    // Runs until the seat's turn begins (counting turns from now on).
    bool RunUntilTurnOf(int seat, double maxSeconds = 30) {
        std::size_t seen = log.turns.size();
        return RunUntil([&] { return log.turns.size() > seen && log.turns.back() == seat; }, maxSeconds);
    }
    bool RunUntilNextTurn(double maxSeconds = 30) {
        std::size_t seen = log.turns.size();
        return RunUntil([&] { return log.turns.size() > seen; }, maxSeconds);
    }
    bool RunUntilTokensRest(double maxSeconds = 15) {
        return RunUntil([&] { return !AnyTokenMoving(); }, maxSeconds);
    }
    bool AnyTokenMoving() {
        for (PlayerScript* player : manager->GetAllPlayers()) {
            if (player && player->IsMovingAnyToken()) return true;
        }
        return false;
    }

    PlayerScript& Seat(int seat) { return *manager->GetAllPlayers()[static_cast<std::size_t>(seat)]; }
    TokenScript& Token(int seat, int tokenId) { return *Seat(seat).GetAllTokens()[static_cast<std::size_t>(tokenId)]; }
    DiceScript& Dice(int seat) { return *Seat(seat).GetDice(); }
    int Pos(int seat, int tokenId) { return Token(seat, tokenId).GetCurrentPos(); }
    // Puts a token on a position at once, as a correction from the server would, and lays out the stacks.
    void Place(int seat, int tokenId, int position) {
        Token(seat, tokenId).ValidatePos(position);
        manager->ManagePlayersOnSamePos();
    }

    // A press and release where a finger would touch the screen.
    void TapAt(platform::Vec2 point) {
        environment->Engine().Input().PointerDown(point);
        environment->Engine().Input().PointerUp(point);
        Advance(0);
    }
    void TapDice(int seat) { TapAt(Dice(seat).GetNode().WorldPosition()); }
    void TapToken(int seat, int tokenId) { TapAt(Token(seat, tokenId).GetNode().Find("Token")->WorldPosition()); }
    bool IsOffered(int seat, int tokenId) { return Token(seat, tokenId).IsActive(); }

    MatchDetails& Match() { return environment->Game().GetMatchDetails(); }
    InGameUiManager& Ui() { return *InGameUiManager::instance; }
    static std::string PictureOf(const platform::Node* node) {
        const platform::Image* image = node ? node->GetComponent<platform::Image>() : nullptr;
        return image && image->GetPicture() ? image->GetPicture()->name : "";
    }
    static std::string TextOf(const platform::Node* node) {
        const platform::Text* text = node ? node->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetText() : "";
    }

    platform::TemporaryFolder folder{"match"};
    std::unique_ptr<MatchEnvironment> environment;
    InGameManager* manager = nullptr;
    ScriptedDice dice;
    TurnLog log;
};
