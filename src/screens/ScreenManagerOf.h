#pragma once

#include "screens/MessagePopUp.h"
#include "screens/ScreenManager.h"

#include <optional>
#include <string>

class ScreenScript;

// The typed face of a scene's screen manager: its screens are the values of `Screens`, each with its layer
// and template, and its Message screen is the message pop-up.
template <typename Screens>
class ScreenManagerOf : public ScreenManager {
public:
    using ScreenManager::ScreenManager;

    void ShowScreen(Screens screenName, ScreenParameters otherParameters = {}) {
        OpenScreen(screenName, std::move(otherParameters));
    }
    void ShowMessage(const std::string& messageToShow, ScreenCallback callBackMethod, const std::string& okButtonText) {
        ShowScreen(Screens::Message,
                   MessagePopUp::SingleButtonParameters(messageToShow, std::move(callBackMethod), okButtonText));
    }
    void ShowMessage(const std::string& messageToShow, ScreenCallback onClickOnYes, ScreenCallback onClickOnNo,
                     const std::string& yesButtonText, const std::string& noButtontext) {
        ShowScreen(Screens::Message,
                   MessagePopUp::DualButtonParameters(messageToShow, std::move(onClickOnYes), std::move(onClickOnNo),
                                                      yesButtonText, noButtontext));
    }
    // The first open screen of that kind, or nullptr.
    ScreenScript* GetScreen(Screens screenName) const { return FindOpenScreen(screenName); }
    bool IsScreenActive(Screens screenName) const { return GetScreen(screenName) != nullptr; }

protected:
    // What each scene says about its own screens.
    virtual ScreenLayers LayerOfScreen(Screens screenName) const = 0;
    virtual std::string TemplateOfScreen(Screens screenName) const = 0;
    virtual LayerCheck CheckLayerOf(Screens screenName) = 0;

    // The kind of the top-most open screen, or `none` when every layer is empty.
    Screens TopScreenOr(Screens none) const {
        std::optional<ScreenType> top = TopScreenType();
        std::optional<Screens> screen = top ? Typed(*top) : std::nullopt;
        return screen.value_or(none);
    }

    ScreenLayers LayerOf(const ScreenType& type) const override {
        std::optional<Screens> screen = Typed(type);
        return screen ? LayerOfScreen(*screen) : ScreenLayers::Layer1;
    }
    std::string TemplateOf(const ScreenType& type) const override {
        std::optional<Screens> screen = Typed(type);
        return screen ? TemplateOfScreen(*screen) : "";
    }
    LayerCheck CheckLayer(const ScreenType& type) override {
        std::optional<Screens> screen = Typed(type);
        return screen ? CheckLayerOf(*screen) : LayerCheck::AlreadyOpen;
    }

private:
    static std::optional<Screens> Typed(const ScreenType& type) {
        if (const auto* screen = std::get_if<Screens>(&type)) return *screen;
        return std::nullopt;
    }
};
