#pragma once

#include "screens/ScreenController.h"

#include <array>
#include <string>

namespace platform {
class Button;
}

// The static tournament screen: three tabs ("live", "upcoming", "knockout"), the chosen one shown by
// being the one that cannot be pressed. It shows no data.
class TournamentManager : public ScreenController {
public:
    static constexpr int TabCount = 3;

    // The tab buttons, relative to the screen's root, in tab order.
    explicit TournamentManager(std::array<std::string, TabCount> tabs = {"Tabs/live", "Tabs/upcoming", "Tabs/knockout"})
        : tabPaths_(std::move(tabs)) {}

    void Start() override;
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    int SelectedTab() const;

protected:
    std::string FindElements() override;

private:
    void SelectTab(int tab);

    std::array<std::string, TabCount> tabPaths_;
    std::array<platform::Button*, TabCount> buttons{};
};
