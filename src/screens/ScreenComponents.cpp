#include "screens/ScreenComponents.h"

#include "platform/ComponentRegistry.h"
#include "screens/ClickDetector.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"
#include "screens/MessageScript.h"
#include "screens/MessageScriptOld.h"
#include "screens/ScreenScript.h"
#include "screens/SoundManager.h"

#include <memory>

namespace {

// A value of one of the screen enumerations by its declared name; an unknown name is a template error.
template <typename E>
E ReadName(platform::FieldReader& fields, std::string_view field, E fallback, std::optional<E> (*fromName)(std::string_view)) {
    if (!fields.Has(field)) return fallback;
    std::string name = fields.Text(field);
    std::optional<E> value = fromName(name);
    if (!value) fields.Fail("field '" + std::string(field) + "' names no value: \"" + name + "\"");
    return value.value_or(fallback);
}

std::unique_ptr<platform::Component> MakeScreenScript(platform::FieldReader& fields) {
    return std::make_unique<ScreenScript>(
        ReadName(fields, "screenCategory", ScreenCategory::MainMenu, ScreenCategoryFromName),
        ReadName(fields, "mainMenuScreen", MainMenuScreens::Splash, MainMenuScreenFromName),
        ReadName(fields, "inGameScreens", InGameScreens::SocketMessage, InGameScreenFromName),
        ReadName(fields, "registrationScreens", RegistrationScreens::Registration, RegistrationScreenFromName));
}

MessagePopUpElements ReadPopUpElements(platform::FieldReader& fields) {
    MessagePopUpElements elements;
    elements.descText = fields.Text("descText", elements.descText);
    elements.singleButtonPopUp = fields.Text("singleButtonPopUp", elements.singleButtonPopUp);
    elements.dualbuttonPopUp = fields.Text("dualbuttonPopUp", elements.dualbuttonPopUp);
    elements.okButtonText = fields.Text("okButtonText", elements.okButtonText);
    elements.yesButtonText = fields.Text("yesButtonText", elements.yesButtonText);
    elements.noButtonText = fields.Text("noButtonText", elements.noButtonText);
    return elements;
}

std::unique_ptr<platform::Component> MakeSoundManager(platform::FieldReader& fields) {
    SoundClipNames clips;
    clips.bgMusic = fields.Text("bgMusic", clips.bgMusic);
    return std::make_unique<SoundManager>(std::move(clips));
}

std::unique_ptr<platform::Component> MakeInGameUiManager(platform::FieldReader& fields) {
    InGameUiElements elements;
    elements.canvas = fields.Text("canvas", elements.canvas);
    elements.gameHidePanel = fields.Text("gameHidePanel", elements.gameHidePanel);
    elements.leaveRoomButton = fields.Text("leaveRoomButton", elements.leaveRoomButton);
    elements.diceGlowEffect = fields.Text("diceGlowEffect", elements.diceGlowEffect);
    platform::PictureRef emptyLife = fields.Picture("emptyLifeSprite");
    platform::PictureRef filledLife = fields.Picture("filledLifeSprite");
    return std::make_unique<InGameUiManager>(std::move(elements), std::move(emptyLife), std::move(filledLife),
                                             fields.Text("giftObject"));
}

std::unique_ptr<platform::Component> MakeMainMenuController(platform::FieldReader& fields) {
    return std::make_unique<MainMenuController>(fields.Text("canvas", "Canvas"));
}

}  // namespace

void RegisterScreenComponents(platform::ComponentRegistry& registry) {
    registry.Register("ScreenScript", MakeScreenScript);
    registry.Register("MessageScript", [](platform::FieldReader& fields) { return std::make_unique<MessageScript>(ReadPopUpElements(fields)); });
    registry.Register("MessageScriptOld",
                      [](platform::FieldReader& fields) { return std::make_unique<MessageScriptOld>(ReadPopUpElements(fields)); });
    registry.Register("SoundManager", MakeSoundManager);
    registry.Register("InGameUiManager", MakeInGameUiManager);
    registry.Register("MainMenuController", MakeMainMenuController);
    registry.RegisterPlain<ClickDetector>("ClickDetector");
}
