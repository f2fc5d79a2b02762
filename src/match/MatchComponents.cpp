/*
 * Ties the names in the match scene's templates to the code that builds the components. Two need
 * more than a plain registration: the match driver is constructed with the web services, and the
 * result screen with node paths read from its template fields.
 */
#include "match/MatchComponents.h"

#include "match/AIManager.h"
#include "match/ChatManager.h"
#include "match/DiceScript.h"
#include "match/GiftManager.h"
#include "match/InGameManager.h"
#include "match/InGameSocketScreens.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "match/WinningScreenManager.h"
#include "platform/ComponentRegistry.h"

#include <memory>

namespace {

std::unique_ptr<platform::Component> MakeWinningScreenManager(platform::FieldReader& fields) {
    WinningScreenElements elements;
    if (const platform::Json* rows = fields.Raw("playersRecord")) {
        // A list in the template replaces the preset paths as a whole; without the field the
        // presets stay.
        elements.playersRecord.clear();
        for (const platform::Json& row : rows->is_array() ? *rows : platform::Json::array()) {
            if (row.is_string()) elements.playersRecord.push_back(row.get<std::string>());
        }
        // Entries that are not strings were left out above, so the sizes differ: three entries
        // with a number among them give 2 against 3. A value that is no array was read as an empty
        // one and fails here too.
        if (!rows->is_array() || elements.playersRecord.size() != rows->size())
            fields.Fail("field 'playersRecord' must be a list of node paths");
    }
    elements.headingText = fields.Text("headingText", elements.headingText);
    elements.messageText = fields.Text("messageText", elements.messageText);
    elements.onlineModeScreen = fields.Text("onlineModeScreen", elements.onlineModeScreen);
    elements.offlineModeScreen = fields.Text("offlineModeScreen", elements.offlineModeScreen);
    return std::make_unique<WinningScreenManager>(std::move(elements));
}

}  // namespace

void RegisterMatchComponents(platform::ComponentRegistry& registry, MatchServices services) {
    // The factory owns its copy of the services and passes a further copy to each InGameManager,
    // so it can build one long after this function has returned.
    registry.Register("InGameManager", [services = std::move(services)](platform::FieldReader&) {
        return std::make_unique<InGameManager>(services);
    });
    registry.RegisterPlain<PlayerScript>("PlayerScript");
    registry.RegisterPlain<TokenScript>("TokenScript");
    registry.RegisterPlain<DiceScript>("DiceScript");
    registry.RegisterPlain<AIManager>("AIManager");
    registry.RegisterPlain<InGameSocketScreens>("InGameSocketScreens");
    registry.RegisterPlain<ChatManager>("ChatManager");
    registry.RegisterPlain<GiftManager>("GiftManager");
    registry.Register("WinningScreenManager", MakeWinningScreenManager);
}
