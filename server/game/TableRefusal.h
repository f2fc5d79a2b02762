#pragma once

#include <string_view>

namespace server::game {

// Why a table refused a player's request; a refused request changes nothing.
enum class TableRefusal {
    None,
    NotRunning,
    NotSeated,
    OtherConnection,
    SeatOut,
    NotYourTurn,
    AlreadyRolled,
    NotRolled,
    TurnOver,
    OtherTurn,
    IllegalMove
};

constexpr std::string_view DescribeTableRefusal(TableRefusal refusal) {
    switch (refusal) {
        case TableRefusal::None: return "accepted";
        case TableRefusal::NotRunning: return "The match is not running";
        case TableRefusal::NotSeated: return "You are not seated at this table";
        case TableRefusal::OtherConnection: return "Your seat is played from another connection";
        case TableRefusal::SeatOut: return "You are out of this match";
        case TableRefusal::NotYourTurn: return "It is not your turn";
        case TableRefusal::AlreadyRolled: return "The dice is already rolled";
        case TableRefusal::NotRolled: return "Roll the dice first";
        case TableRefusal::TurnOver: return "This turn is over";
        case TableRefusal::OtherTurn: return "That play belongs to another turn";
        case TableRefusal::IllegalMove: return "That token cannot move with this dice";
    }
    return "refused";
}

}  // namespace server::game
