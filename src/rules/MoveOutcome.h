#pragma once

#include <string_view>

#include "rules/Board.h"
#include "rules/SmallList.h"
#include "rules/TableState.h"
#include "rules/TokenRef.h"

namespace rules {

enum class MoveError { None, InvalidSeat, SeatNotPlaying, InvalidToken, InvalidDiceValue, TokenCannotMove };

constexpr std::string_view DescribeMoveError(MoveError error) {
    switch (error) {
        case MoveError::None: return "no error";
        case MoveError::InvalidSeat: return "no such seat at this table";
        case MoveError::SeatNotPlaying: return "the seat has left or finished";
        case MoveError::InvalidToken: return "no such token";
        case MoveError::InvalidDiceValue: return "the dice value is not 1 to 6";
        case MoveError::TokenCannotMove: return "this token cannot move with this dice value";
    }
    return "unknown error";
}

// The positions a moving token stands on after each step, in order (the last one is its destination):
// one step from the yard, otherwise as many as the dice value.
using MovePath = SmallList<int, Board::SIX>;

struct CapturedToken {
    TokenRef token;
    int fromPos = 0;

    friend bool operator==(const CapturedToken&, const CapturedToken&) = default;
};

// Opposing tokens can share an unsafe square only with tokens of one seat, so a landing captures at most
// the other three seats' twelve tokens.
using CaptureList = SmallList<CapturedToken, (Board::MAX_SEATS - 1) * Board::TOTAL_TOKENS>;

// Everything a legal move does, worked out before anything changes, so a driver can animate it step by
// step and the server can apply and relay it.
struct MoveOutcome {
    TokenRef token;
    int diceValue = 0;
    int fromPos = 0;
    int toPos = 0;
    MovePath path;
    // Global position of the destination, -1 in the home lane or home.
    int landingGlobalPos = Board::NO_POSITION;
    // The destination is a stop point: a safe track square, a lane square or home.
    bool isSafeLanding = false;
    // Opposing tokens on an unsafe destination; each goes back to the yard.
    CaptureList captured;
    // Tokens standing on the destination after the move besides the mover: own tokens stacked with it, and
    // on a safe square the other seats' tokens standing together with it.
    TokenList sharingSquare;
    bool isTokenPass = false;
    bool isSeatFinished = false;
    bool isPlayAgain = false;

    bool IsKilledAnyToken() const { return !captured.empty(); }
};

struct MoveResult {
    MoveError error = MoveError::None;
    MoveOutcome outcome;

    bool IsOk() const { return error == MoveError::None; }
};

}  // namespace rules
