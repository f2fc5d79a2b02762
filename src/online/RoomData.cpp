/*
 * Parses the web room list into fee-sorted lists by player count, plus the friend room's id and
 * commission. Read and ReadPublicRooms both build their rooms through RoomOf, which is lenient: a
 * missing text becomes empty and an unreadable number becomes 0, so a bad entry still gives a room
 * instead of an error. ForPlayers returns a reference into its RoomLists, so that object must
 * outlive the use of it.
 */
#include "online/RoomData.h"

#include <algorithm>
#include <charconv>

namespace {

std::string Member(const platform::Json& entry, std::string_view name) {
    return platform::MemberText(entry, name).value_or("");
}

// A decimal member as the room list sends it ("10", "10.5" or a number); 0 when it is none.
float DecimalMember(const platform::Json& entry, std::string_view name) {
    std::string text = Member(entry, name);
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "10.5" gives 10.5, while "10 coins", " 10" and an empty
    // text give 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

RoomData RoomOf(const platform::Json& entry, int numberOfPlayers) {
    RoomData room;
    room.roomId = Member(entry, "roomId");
    room.roomName = Member(entry, "roomTitle");
    room.entryAmount = DecimalMember(entry, "entryFee");
    room.commission = DecimalMember(entry, "commision");
    room.winningAmount = RoomData::WinningAmountOf(room.entryAmount, numberOfPlayers, room.commission);
    return room;
}

const platform::Json& Entries(const platform::Json& result) {
    // Static, because the returned reference has to stay valid after the call.
    static const platform::Json none = platform::Json::array();
    return result.is_array() ? result : none;
}

}  // namespace

float RoomData::WinningAmountOf(float entryAmount, int numberOfPlayers, float commissionPercent) {
    // A fee of 10 with 4 players and 10 percent commission gives 10 * 4 * 0.9 = 36.
    return entryAmount * static_cast<float>(numberOfPlayers) * (1 - commissionPercent / 100);
}

RoomLists RoomLists::Read(const platform::Json& result, bool isQuickMode, int numberOfPlayers) {
    RoomLists lists;
    for (const platform::Json& entry : Entries(result)) {
        std::string kind = Member(entry, "isPrivate");
        if (Contains(kind, "Yes")) {
            lists.friendRoom = Member(entry, "roomId");
            // Kept as a fraction, so 5 percent becomes 0.05, whereas RoomData::commission stays in
            // percent.
            lists.commisionFriend = DecimalMember(entry, "commision") / 100;
        }
        // An entry with neither word, such as one without isPrivate, is dropped here.
        if (!Contains(kind, "No")) continue;
        if (Contains(Member(entry, "mode"), "Quick") != isQuickMode) continue;
        std::string players = Member(entry, "players");
        // RoomOf gets the caller's count, not the entry's own: read with a count of 2, a 3-player
        // room of fee 10 and no commission shows 20.
        if (players == "2") lists.roomsList2.push_back(RoomOf(entry, numberOfPlayers));
        if (players == "3") lists.roomsList3.push_back(RoomOf(entry, numberOfPlayers));
        if (players == "4") lists.roomsList4.push_back(RoomOf(entry, numberOfPlayers));
    }
    auto byFee = [](const RoomData& a, const RoomData& b) { return a.entryAmount < b.entryAmount; };
    for (auto* list : {&lists.roomsList2, &lists.roomsList3, &lists.roomsList4})
        std::stable_sort(list->begin(), list->end(), byFee);
    return lists;
}

std::vector<RoomData> RoomLists::ReadPublicRooms(const platform::Json& result, int numberOfPlayers) {
    std::vector<RoomData> rooms;
    for (const platform::Json& entry : Entries(result)) {
        if (Contains(Member(entry, "isPrivate"), "No")) rooms.push_back(RoomOf(entry, numberOfPlayers));
    }
    return rooms;
}

const std::vector<RoomData>& RoomLists::ForPlayers(int numberOfPlayers) const {
    if (numberOfPlayers == 3) return roomsList3;
    if (numberOfPlayers == 4) return roomsList4;
    return roomsList2;
}

bool RoomLists::HasRoomsForEveryCount() const {
    return !roomsList2.empty() && !roomsList3.empty() && !roomsList4.empty();
}
