/*
 * Connects avatar buttons to a callback and derives an avatar's name from its picture.
 */
#include "wallet/AvatarChoice.h"

#include "platform/Button.h"

#include <string_view>

void AvatarChoice::Wire(platform::Node& avatars, const platform::Node& owner,
                        std::function<void(platform::Node& owner, const platform::Image& avatar)> chosen) {
    platform::NodeRef screen(owner);
    for (const auto& child : avatars.Children()) {
        auto* button = child->GetComponent<platform::Button>();
        auto* avatar = child->GetComponent<platform::Image>();
        // Children lacking either a button or an image are skipped.
        if (!button || !avatar) continue;
        button->SetOnClick([screen, avatar, chosen] {
            // The owner is looked up at click time, so `chosen` runs only if it still resolves.
            if (platform::Node* node = screen.Get()) chosen(*node, *avatar);
        });
    }
}

std::string AvatarChoice::NameOf(const platform::PictureRef& picture) {
    if (!picture) return "";
    constexpr std::string_view folder = "user_icon/";
    std::string_view name = picture->name;
    // "user_icon/a" becomes "a"; names without the prefix stay whole.
    if (name.substr(0, folder.size()) == folder) name.remove_prefix(folder.size());
    return std::string(name);
}
