#pragma once

#include "screens/MessagePopUp.h"

// The message pop-up of both scenes. The newest one is `instance` until it is destroyed, so the back key
// finds no pop-up once it is gone.
class MessageScript : public MessagePopUp {
public:
    static MessageScript* instance;

    explicit MessageScript(MessagePopUpElements elements = {}) : MessagePopUp(std::move(elements)) {}

    void Awake() override;
    void OnDestroy() override;

    void ShowSingleButtonPopUp(const std::string& message, ScreenCallback callBackMethod,
                               const std::string& okButtonMessageText) override;
    void ShowDualButtonPopUp(const std::string& message, ScreenCallback clickYes, ScreenCallback clickNo,
                             const std::string& yesText, const std::string& noText) override;
    // What the back key does: OK on a one-button pop-up, No on a two-button one.
    void ExecuteDefaultMethod();
    bool IsSinglePopUpShowing() const { return isSinglePopUpShowing; }

protected:
    void PlayClickSound() override;
    // Closes the pop-up through the manager of the scene on show.
    void DestroyScreen() override;
    bool WritesEmptyLabels() const override { return true; }
    std::string_view ControllerName() const override { return "MessageScript"; }

private:
    bool isSinglePopUpShowing = false;
};
