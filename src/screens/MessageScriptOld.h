#pragma once

#include "screens/MessagePopUp.h"

// The older main-menu pop-up: silent buttons, closed through the main-menu manager, and a two-button form
// that keeps the template's label wherever it is given an empty text. No code opens it; a template may
// carry it in place of MessageScript.
class MessageScriptOld : public MessagePopUp {
public:
    explicit MessageScriptOld(MessagePopUpElements elements = {}) : MessagePopUp(std::move(elements)) {}

protected:
    void PlayClickSound() override {}
    void DestroyScreen() override;
    bool WritesEmptyLabels() const override { return false; }
    std::string_view ControllerName() const override { return "MessageScriptOld"; }
};
