/*
 * Copies a settled choice into the application's match details, stores them and only then loads
 * the match scene, so the scene starts with a complete record.
 */
#include "online/OnlineMatchEntry.h"

#include "core/GlobalGameManager.h"

// Any member not named here keeps its earlier value.
void OnlineMatchEntry::Fill(MatchDetails& matchDetails, const OnlineMatchChoice& choice) {
    matchDetails.gameMode = choice.gameMode;
    matchDetails.roomId = choice.roomId;
    matchDetails.numberOfPlayers = choice.numberOfPlayers;
    matchDetails.userChoosenColor = choice.color;
    matchDetails.entryAmount = choice.entryAmount;
    matchDetails.winnigAmount = choice.winnigAmount;
    matchDetails.isQuickMode = choice.isQuickMode;
    matchDetails.isRoomCreator = choice.isRoomCreator;
    // A new table is joined: whatever table the record named is not this match's.
    matchDetails.tableId.clear();
}

bool OnlineMatchEntry::Enter(const OnlineMatchChoice& choice) {
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game) return false;
    // This is the game's own record, so Fill changes it even when the scene then fails to load.
    MatchDetails& matchDetails = game->GetMatchDetails();
    Fill(matchDetails, choice);
    game->SetMatchDetails(matchDetails);
    return game->LoadScene(GameScenes::InGame);
}
