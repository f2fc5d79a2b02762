#pragma once

#include <string>

// Answers the rate-app feature's questions before its prompt shows: it may always show, with this message.
class RateMyAppAdvanced {
public:
    static constexpr const char* PromptMessage = "My own localised message";

    bool CanShowRateMyAppDialog() const { return true; }
    void OnBeforeShowingRateMyAppDialog(std::string& message) const { message = PromptMessage; }
};
