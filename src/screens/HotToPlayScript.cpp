/*
 * Shows one page at a time, with the scroll bar's value as the record of the position. The buttons
 * do not touch the pages: NextPage and PrevioudPage change the bar, and the callback set in Awake
 * turns the new value into a page. Awake connects that callback only when the screen is bound, so
 * the elements have to be found first.
 */
#include "screens/HotToPlayScript.h"

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ScrollBar.h"
#include "platform/Text.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"

#include <cmath>

// Returns an empty string when all is found, otherwise a sentence naming the first element that is
// missing. The counter is looked for only when it has a path.
std::string HotToPlayScript::FindElements() {
    platform::Node* bar = GetNode().Find(screenBarPath_);
    screenBar = bar ? bar->GetComponent<platform::ScrollBar>() : nullptr;
    pages_ = GetNode().Find(pagesPath_);
    if (!screenBar) return "the how-to-play screen lacks its scroll bar " + screenBarPath_;
    if (!pages_ || pages_->ChildCount() == 0) return "the how-to-play screen lacks its pages " + pagesPath_;
    if (pageCounterPath_.empty()) return "";
    platform::Node* counter = GetNode().Find(pageCounterPath_);
    pageCounter_ = counter ? counter->GetComponent<platform::Text>() : nullptr;
    return pageCounter_ ? "" : "the how-to-play screen lacks its page counter " + pageCounterPath_;
}

void HotToPlayScript::Awake() {
    ScreenController::Awake();
    if (!IsBound()) return;
    screenBar->SetOnValueChanged([this](double value) { ShowPageOf(value); });
    // Shows the page of the bar's starting value without waiting for a change.
    ShowPageOf(screenBar->Value());
}

void HotToPlayScript::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) {
        platform::LogInfo("Button is lock");
        return;
    }
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
    } else if (eventName == "Next") {
        NextPage();
    } else if (eventName == "Pre") {
        PrevioudPage();
    } else {
        platform::LogError("UnHandlled Event found in HowtoPlay = " + eventName);
    }
}

ButtonEventKind HotToPlayScript::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "back" || eventName == "Next" || eventName == "Pre";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void HotToPlayScript::NextPage() {
    // Eight steps of 0.125 lead from 0 to 1. The step is a power of two, so the sums are exact and
    // the ninth stop is exactly 1, where this check ends the paging.
    if (screenBar && screenBar->Value() < 1) screenBar->SetValue(screenBar->Value() + nextIncreaseValue);
}

void HotToPlayScript::PrevioudPage() {
    if (screenBar && screenBar->Value() > 0) screenBar->SetValue(screenBar->Value() - nextIncreaseValue);
}

double HotToPlayScript::PageValue() const { return screenBar ? screenBar->Value() : 0; }

int HotToPlayScript::ShownPage() const {
    // -1 means that there are no pages or that none of them is active.
    if (!pages_) return -1;
    for (std::size_t i = 0; i < pages_->ChildCount(); ++i) {
        if (pages_->Child(i).IsActiveSelf()) return static_cast<int>(i);
    }
    return -1;
}

void HotToPlayScript::ShowPageOf(double value) {
    if (!pages_) return;
    // Rounds to the nearest stop, so a dragged bar also lands on a page: 0.3 / 0.125 = 2.4 gives
    // index 2, counted as "3 / 9" with nine pages. The template needs a page for each stop, since
    // an index past the last page leaves them all inactive.
    auto shown = static_cast<std::size_t>(std::lround(value / nextIncreaseValue));
    for (std::size_t i = 0; i < pages_->ChildCount(); ++i) pages_->Child(i).SetActive(i == shown);
    if (pageCounter_) pageCounter_->SetText(std::to_string(shown + 1) + " / " + std::to_string(pages_->ChildCount()));
}
