/*
 * Sends the gift picked on the gift screen to the seat held in the match driver's
 * targetPlayerForGift. Start binds each gift button to its own icon; a press takes the shared
 * lock, checks icon, target and socket in that order, and sends the picture's name as a gift
 * message addressed to the target's user id. The screen then closes whether or not something was
 * sent.
 */
#include "match/GiftManager.h"

#include "core/GameConstant.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "online/SocketController.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "screens/InGameUiManager.h"

#include <string_view>

namespace {

constexpr std::string_view GiftPictureFolder = "Gift/";

// A gift travels by its picture's name within the gift folder.
std::string GiftNameOf(const platform::Picture& picture) {
    std::string_view name = picture.name;
    // "Gift/rose" travels as "rose", and a name outside the folder stays whole. The receiving side
    // puts "Gift/" in front again when it looks up the picture.
    if (name.substr(0, GiftPictureFolder.size()) == GiftPictureFolder) name.remove_prefix(GiftPictureFolder.size());
    return std::string(name);
}

}  // namespace

// Each gift is a button showing its picture.
void GiftManager::Start() {
    platform::Node* gifts = GetNode().Find(GIFTS_PATH);
    if (!gifts) return;
    for (const auto& gift : gifts->Children()) {
        auto* button = gift->GetComponent<platform::Button>();
        if (!button) continue;
        const platform::Image* icon = gift->GetComponent<platform::Image>();
        // The icon may be null here; the press then logs that and sends nothing.
        button->SetOnClick([this, icon] { OnClickOnGiftIcon(icon); });
    }
}

void GiftManager::OnClickOnButton(const std::string& eventName) {
    if (!InGameUiManager::TakeButtonLock()) return;
    if (eventName == "back") return Close();
    platform::LogError("UnHandlled Event found in GiftManager = " + eventName);
}

ButtonEventKind GiftManager::KindOfEvent(std::string_view eventName) const {
    return eventName == "back" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void GiftManager::OnClickOnGiftIcon(const platform::Image* giftIcon) {
    if (!InGameUiManager::TakeButtonLock()) return;
    // The target is read at the press, so a change of it after Start still counts.
    PlayerScript* target = InGameManager::instance ? InGameManager::instance->targetPlayerForGift : nullptr;
    if (!giftIcon || !giftIcon->GetPicture()) {
        platform::LogError(
            "Null reference exception found unable to send gift because gift icon Image or its sprite is null is "
            "null");
    } else if (!target) {
        platform::LogError(
            "Null reference exception found unable to send gift because targetPloayer in InGameManager is null");
    } else if (SocketController::instance) {
        SocketController::instance->SendMessage(target->GetPlayerData().userId, GameConstant::GIFT_IDENTIFIER_TEXT,
                                                GiftNameOf(*giftIcon->GetPicture()));
    }
    Close();
}

void GiftManager::Close() {
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::Gift);
}
