/*
 * Turns the fields of a template into constructed components. RegisterScreenComponents ties
 * component names to factories; a factory reads its fields through a FieldReader and passes the
 * values to a constructor. The helpers above it handle enumeration names, path lists and easing
 * names, and they report bad values through Fail while still having something to return. Where a
 * default is given, an absent field takes it, so a template needs to state only what differs.
 */
#include "screens/ScreenComponents.h"

#include "platform/ComponentRegistry.h"
#include "screens/AnimatableObject.h"
#include "screens/BackButtonHandller.h"
#include "screens/ClickDetector.h"
#include "screens/DummyScript.h"
#include "screens/HotToPlayScript.h"
#include "screens/InGameUiManager.h"
#include "screens/LoadingProgressBar.h"
#include "screens/LoadingSpinner.h"
#include "screens/MainMenuAnimationManager.h"
#include "screens/MainMenuController.h"
#include "screens/MenuHandller.h"
#include "screens/MessageScript.h"
#include "screens/MessageScriptOld.h"
#include "screens/ScreenScript.h"
#include "screens/SoundManager.h"
#include "screens/TestScript.h"
#include "screens/TransitionEffect.h"

#include <memory>

namespace {

// A value of one of the screen enumerations by its declared name; an unknown name is a template error.
template <typename E>
E ReadName(platform::FieldReader& fields, std::string_view field, E fallback,
           std::optional<E> (*fromName)(std::string_view)) {
    // An absent field is not an error: the fallback is returned before any name is looked up.
    if (!fields.Has(field)) return fallback;
    std::string name = fields.Text(field);
    std::optional<E> value = fromName(name);
    if (!value) fields.Fail("field '" + std::string(field) + "' names no value: \"" + name + "\"");
    // The caller still needs a value after Fail, so an unknown name yields the fallback too. For
    // animationDirection, "left" matches nothing because the declared name is LEFT, and HIDE is
    // returned.
    return value.value_or(fallback);
}

// A list of node paths, relative to the component's node.
std::vector<std::string> ReadPaths(platform::FieldReader& fields, std::string_view field) {
    std::vector<std::string> paths;
    const platform::Json* list = fields.Raw(field);
    // An absent field means no paths; Fail is kept for a field of the wrong shape.
    if (!list) return paths;
    if (!list->is_array()) {
        fields.Fail("field '" + std::string(field) + "' must be a list of node paths");
        return paths;
    }
    for (const platform::Json& path : *list) {
        if (!path.is_string()) {
            fields.Fail("field '" + std::string(field) + "' must hold node paths only");
            // A wrong entry is reported and skipped while the others are kept: ["A", 3, "B"] gives
            // A and B and one Fail.
            continue;
        }
        paths.push_back(path.get<std::string>());
    }
    return paths;
}

platform::Ease ReadEase(platform::FieldReader& fields, std::string_view field, platform::Ease fallback) {
    if (!fields.Has(field)) return fallback;
    std::string name = fields.Text(field);
    std::optional<platform::Ease> ease = platform::ParseEase(name);
    // Treated like an unknown enumeration name: the text is reported and the fallback curve is
    // returned.
    if (!ease) fields.Fail("field '" + std::string(field) + "' names no easing curve: \"" + name + "\"");
    return ease.value_or(fallback);
}

std::unique_ptr<platform::Component> MakeScreenScript(platform::FieldReader& fields) {
    // Leaving all four fields out gives MainMenu, Splash, SocketMessage and Registration.
    // ScreenManager::BuildScreen rejects a template whose ScreenScript reports another type than
    // the one asked for, so a template must state its identity unless these defaults fit it.
    return std::make_unique<ScreenScript>(
        ReadName(fields, "screenCategory", ScreenCategory::MainMenu, ScreenCategoryFromName),
        ReadName(fields, "mainMenuScreen", MainMenuScreens::Splash, MainMenuScreenFromName),
        ReadName(fields, "inGameScreens", InGameScreens::SocketMessage, InGameScreenFromName),
        ReadName(fields, "registrationScreens", RegistrationScreens::Registration, RegistrationScreenFromName));
}

MessagePopUpElements ReadPopUpElements(platform::FieldReader& fields) {
    // The paths set in MessagePopUpElements serve as fallbacks, so a template names just the parts
    // it keeps elsewhere. Both pop-up variants read their fields here, so one set of fields suits
    // either.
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
    // The two pictures and giftObject are read without a fallback, unlike the paths above, which
    // keep the defaults of InGameUiElements.
    platform::PictureRef emptyLife = fields.Picture("emptyLifeSprite");
    platform::PictureRef filledLife = fields.Picture("filledLifeSprite");
    return std::make_unique<InGameUiManager>(std::move(elements), std::move(emptyLife), std::move(filledLife),
                                             fields.Text("giftObject"));
}

std::unique_ptr<platform::Component> MakeMainMenuController(platform::FieldReader& fields) {
    return std::make_unique<MainMenuController>(fields.Text("canvas", "Canvas"));
}

std::unique_ptr<platform::Component> MakeAnimatableObject(platform::FieldReader& fields) {
    return std::make_unique<AnimatableObject>(
        ReadName(fields, "animationDirection", AnimationDirection::HIDE, AnimationDirectionFromName),
        ReadEase(fields, "IN_ANIMATION_TYPE", platform::Ease::InBack),
        ReadEase(fields, "OUT_ANIMATION_TYPE", platform::Ease::OutBack), fields.Bool("playOnShow", false));
}

std::unique_ptr<platform::Component> MakeTestScript(platform::FieldReader& fields) {
    double minSpeed = fields.Number("minSpeed", 0.2);
    double maxSpeed = fields.Number("maxSpeed", 0.6);
    // The range is tested after the defaults are filled in, so one field alone can break it:
    // minSpeed 0.8 without maxSpeed is compared with 0.6 and fails. Equal speeds pass, and so does
    // a minimum of zero.
    if (minSpeed < 0 || maxSpeed < minSpeed)
        fields.Fail("fields 'minSpeed' and 'maxSpeed' must satisfy 0 <= minSpeed <= maxSpeed");
    return std::make_unique<TestScript>(ReadPaths(fields, "childImages"), minSpeed, maxSpeed);
}

}  // namespace

// The strings are what templates write to ask for a component, so renaming one here means changing
// the templates that use it. The exact spelling is part of that contract, BackButtonHandller and
// HotToPlayScript included.
void RegisterScreenComponents(platform::ComponentRegistry& registry) {
    registry.Register("ScreenScript", MakeScreenScript);
    registry.Register("MessageScript", [](platform::FieldReader& fields) {
        return std::make_unique<MessageScript>(ReadPopUpElements(fields));
    });
    registry.Register("MessageScriptOld", [](platform::FieldReader& fields) {
        return std::make_unique<MessageScriptOld>(ReadPopUpElements(fields));
    });
    registry.Register("SoundManager", MakeSoundManager);
    registry.Register("InGameUiManager", MakeInGameUiManager);
    registry.Register("MainMenuController", MakeMainMenuController);
    registry.RegisterPlain<ClickDetector>("ClickDetector");
    registry.RegisterPlain<BackButtonHandller>("BackButtonHandller");
    // MenuHandller does its own registering; it gets the registry and an empty second argument.
    MenuHandller::Register(registry, {});
    registry.Register("HotToPlayScript", [](platform::FieldReader& fields) {
        // The bar and the pages have default paths; the page counter has none.
        return std::make_unique<HotToPlayScript>(fields.Text("screenBar", "Pager/Bar"), fields.Text("pages", "Pages"),
                                                 fields.Text("pageCounter"));
    });
    registry.Register("AnimatableObject", MakeAnimatableObject);
    registry.Register("TransitionEffect", [](platform::FieldReader& fields) {
        // Without childTransforms the effect is built with an empty list.
        return std::make_unique<TransitionEffect>(ReadPaths(fields, "childTransforms"),
                                                  fields.Bool("playOnShow", false));
    });
    registry.Register("MainMenuAnimationManager", [](platform::FieldReader& fields) {
        return std::make_unique<MainMenuAnimationManager>(ReadPaths(fields, "animations"));
    });
    registry.Register("TestScript", MakeTestScript);
    registry.RegisterPlain<DummyScript>("DummyScript");
    registry.Register("LoadingProgressBar", [](platform::FieldReader& fields) {
        return std::make_unique<LoadingProgressBar>(fields.Number("seconds", 2.0));
    });
    registry.Register("LoadingSpinner", [](platform::FieldReader& fields) {
        return std::make_unique<LoadingSpinner>(fields.Number("secondsPerTurn", 1.0));
    });
}
