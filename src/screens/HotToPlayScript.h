#pragma once

#include "screens/ScreenController.h"

#include <string>

namespace platform {
class Node;
class ScrollBar;
class Text;
}  // namespace platform

// The paged how-to-play screen. Its scroll bar runs from 0 to 1 over nine stops, one page each; the page
// of the bar's value is the one on show.
class HotToPlayScript : public ScreenController {
public:
    static constexpr double nextIncreaseValue = 0.125;

    // The page counter ("3 / 9") is optional: an empty path shows none.
    HotToPlayScript(std::string screenBarPath, std::string pagesPath, std::string pageCounterPath)
        : screenBarPath_(std::move(screenBarPath)),
          pagesPath_(std::move(pagesPath)),
          pageCounterPath_(std::move(pageCounterPath)) {}

    void Awake() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void NextPage();
    void PrevioudPage();
    double PageValue() const;
    // The index of the page on show.
    int ShownPage() const;

protected:
    std::string FindElements() override;

private:
    void ShowPageOf(double value);

    std::string screenBarPath_;
    std::string pagesPath_;
    std::string pageCounterPath_;
    platform::ScrollBar* screenBar = nullptr;
    platform::Node* pages_ = nullptr;
    platform::Text* pageCounter_ = nullptr;
};
