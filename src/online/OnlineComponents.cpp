/*
 * Ties the component names used in templates to the code that builds them. When a template asks
 * for a name, its maker reads the optional settings from the template's fields, falls back on the
 * defaults of the elements struct, and returns a new component that the caller owns. The selection
 * and private-room screens also receive a copy of the services, taken at registration, so the
 * services must be wired before RegisterOnlineComponents runs.
 */
#include "online/OnlineComponents.h"

#include "online/ModeSelectionScript.h"
#include "online/PlayWithFriendsModeManager.h"
#include "online/PlayerSelectionScript2.h"
#include "online/SearchingScreenManager.h"
#include "online/TournamentManager.h"
#include "platform/ComponentRegistry.h"
#include "platform/FieldReader.h"

#include <memory>

namespace {

// Each read passes the struct's own value as the fallback, which keeps the defaults in one place.
// Paths not read here, such as those of the play and room buttons, keep their defaults whatever
// the template says.
std::unique_ptr<platform::Component> MakeSelection(platform::FieldReader& fields, const OnlineServices& services) {
    PlayerSelectionElements elements;
    elements.colorPanel = fields.Text("colorPanel", elements.colorPanel);
    elements.playerPanel = fields.Text("playerPanel", elements.playerPanel);
    elements.colorCheckMark = fields.Text("colorCheckMark", elements.colorCheckMark);
    elements.playerCheckMark = fields.Text("playerCheckMark", elements.playerCheckMark);
    elements.roomSelectionParent = fields.Text("roomSelectionParent", elements.roomSelectionParent);
    elements.entryAmountText = fields.Text("entryAmountText", elements.entryAmountText);
    elements.winAmountText = fields.Text("winAmountText", elements.winAmountText);
    platform::PictureRef active = fields.Picture("activeSprite");
    platform::PictureRef inactive = fields.Picture("deactiveSprite");
    auto selection =
        std::make_unique<PlayerSelectionScript2>(std::move(elements), std::move(active), std::move(inactive), services);
    // Either picture may be empty: MarkChosenCount then uses the active or inactive one in its
    // place.
    selection->SetCountPictures(fields.Picture("countSprite"), fields.Picture("chosenCountSprite"));
    return selection;
}

std::unique_ptr<platform::Component> MakeSearchingScreen(platform::FieldReader& fields) {
    SearchingScreenElements elements;
    elements.remainingTime = fields.Text("remainingTime", elements.remainingTime);
    elements.messageField = fields.Text("messageField", elements.messageField);
    elements.onlinePlayersText = fields.Text("onlinePlayersText", elements.onlinePlayersText);
    return std::make_unique<SearchingScreenManager>(std::move(elements));
}

}  // namespace

void RegisterOnlineComponents(platform::ComponentRegistry& registry, const OnlineServices& services,
                              const CheckPreviousGameStatus::Dependencies& check) {
    // The services are captured by value because the maker outlives this call.
    registry.Register("PlayerSelectionScript2",
                      [services](platform::FieldReader& fields) { return MakeSelection(fields, services); });
    registry.RegisterPlain<ModeSelectionScript>("ModeSelectionScript");
    registry.RegisterPlain<TournamentManager>("TournamentManager");
    registry.Register("SearchingScreenManager", MakeSearchingScreen);
    // The field reader is ignored: the panels' places come from the defaults of
    // PlayWithFriendsElements.
    registry.Register("PlayWithFriendsModeManager", [services](platform::FieldReader&) {
        return std::make_unique<PlayWithFriendsModeManager>(PlayWithFriendsElements{}, services);
    });
    CheckPreviousGameStatus::Register(registry, check);
}
