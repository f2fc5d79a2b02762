#pragma once

#include "platform/Json.h"

#include <optional>
#include <string>
#include <vector>

// One public entry-fee room of the web room list.
struct RoomData {
    std::string roomId;
    std::string roomName;
    float entryAmount = 0;
    float commission = 0;  // percent
    float winningAmount = 0;

    // What the winner of a table of that many players receives: the pot less the commission.
    static float WinningAmountOf(float entryAmount, int numberOfPlayers, float commissionPercent);
};

// The rooms of one answer of the web room request, sorted for the selection screens.
struct RoomLists {
    std::vector<RoomData> roomsList2;
    std::vector<RoomData> roomsList3;
    std::vector<RoomData> roomsList4;
    // The private-room entry: its room id and commission as a fraction; the last such entry wins.
    std::optional<std::string> friendRoom;
    std::optional<float> commisionFriend;

    // Reads the answer's `result`: private entries give the friend room; public ones go to the list of their
    // player count (others are skipped), Quick rooms only in Quick mode and the others only in Classic, each
    // list by entry fee, the server's order kept among equal fees. Winning amounts are for `numberOfPlayers`.
    static RoomLists Read(const platform::Json& result, bool isQuickMode, int numberOfPlayers);
    // Every public room of the answer, whatever its mode or player count, in the server's order.
    static std::vector<RoomData> ReadPublicRooms(const platform::Json& result, int numberOfPlayers);

    // The list for 2, 3 or 4 players; the 2-player list for any other count.
    const std::vector<RoomData>& ForPlayers(int numberOfPlayers) const;
    bool HasRoomsForEveryCount() const;
};
