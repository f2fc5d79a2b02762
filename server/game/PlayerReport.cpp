/*
 * Writes a table's state as the JSON text of one "playerObject" event. Write opens the array and
 * AppendSeat adds one object per seat, straight into a single string. No JSON library escapes or
 * checks the result, so whatever is appended must already be valid JSON. The turn and dice fields
 * carry real values only for the seat whose turn it is.
 */
#include "server/game/PlayerReport.h"

#include <algorithm>
#include <charconv>

#include "server/game/Table.h"

namespace server::game {

namespace {

const char* StatusText(SeatStatus status) {
    switch (status) {
        case SeatStatus::Active: return "Active";
        case SeatStatus::Left: return "Left";
        case SeatStatus::Eliminated: return "Eliminated";
    }
    return "Left";
}

void AppendNumber(std::string& text, int number) {
    // An int takes at most 11 characters, as in -2147483648, so to_chars cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

void AppendBool(std::string& text, bool value) { text += value ? "true" : "false"; }

// Ids are digits and a sign; they need no escaping.
void AppendId(std::string& text, std::string_view id) {
    text += '"';
    text += id;
    text += '"';
}

void AppendSeat(std::string& text, const Table& table, int seat) {
    const TableSeat& player = table.Seats()[static_cast<std::size_t>(seat)];
    // A table closes once its match is settled; a player who asks for it later must still see the board the
    // match ended on, not the empty board of a table that never started.
    const bool isSettled = table.Phase() == TablePhase::Closed && table.Winner() >= 0;
    const bool isStarted = table.Phase() == TablePhase::Running || table.Phase() == TablePhase::Finished || isSettled;
    const bool isTurn = table.Phase() == TablePhase::Running && seat == table.CurrentSeat();
    text += "{\"userId\":";
    AppendId(text, player.userId);
    text += ",\"userName\":";
    // Goes in without added quotes, so the stored name must bring its own, along with its escapes.
    text += player.userNameJson;
    text += player.isBot ? ",\"type\":\"Bot\"" : ",\"type\":\"Real\"";
    text += ",\"image\":\"\",\"status\":\"";
    text += StatusText(player.status);
    text += "\",\"totalLifes\":";
    AppendNumber(text, player.lives);
    text += ",\"fourToken\":[";
    for (int token = 0; token < rules::Board::TOTAL_TOKENS; ++token) {
        if (token > 0) text += ',';
        text += "{\"tokenIndex\":";
        AppendNumber(text, token);
        text += ",\"position\":";
        // The board has its own seat numbers, hence BoardSeat. A negative position is sent as 0,
        // and so is each token of a table that has not started.
        AppendNumber(text, isStarted ? std::max(0, table.Board().TokenPosition(table.BoardSeat(seat), token)) : 0);
        text += '}';
    }
    text += "],\"randomBooster\":0,\"choiseBooster\":0,\"isturn\":";
    AppendBool(text, isTurn);
    text += ",\"nextturndice\":";
    // Seats not on turn get 0 here but -1 as diceRoll, because rolls are numbered from 0.
    AppendNumber(text, isTurn ? table.AnnouncedDice() : 0);
    text += ",\"isWin\":";
    AppendBool(text, seat == table.Winner());
    text += ",\"isStart\":";
    AppendBool(text, isStarted);
    text += ",\"tableId\":";
    AppendId(text, table.Terms().tableId);
    // Hex digits, needing no escapes.
    text += ",\"diceCommitment\":\"";
    text += table.DiceCommitment();
    text += "\",\"diceRoll\":";
    text += std::to_string(isTurn ? table.AnnouncedRoll() : -1);
    text += '}';
}

}  // namespace

SharedPacket PlayerReport::Write(const Table& table) {
    std::string text;
    // An estimate of 360 bytes a seat, so four seats reserve 1504 at once; a longer text still
    // grows.
    text.reserve(64 + 360 * table.Seats().size());
    // 42 is Engine.IO's message type 4 followed by Socket.IO's event type 2.
    text += "42[\"playerObject\",[";
    for (std::size_t seat = 0; seat < table.Seats().size(); ++seat) {
        if (seat > 0) text += ',';
        AppendSeat(text, table, static_cast<int>(seat));
    }
    text += "]]";
    return MakePacket(std::move(text));
}

}  // namespace server::game
