#pragma once

#include "platform/Node.h"
#include "screens/ScreenController.h"
#include "screens/ScreenParameters.h"

#include <string>

namespace platform {
class Text;
}

// Where the pop-up's parts sit in its template, relative to the pop-up's root.
struct MessagePopUpElements {
    std::string descText = "Panel/Message";
    std::string singleButtonPopUp = "Panel/Single";
    std::string dualbuttonPopUp = "Panel/Dual";
    std::string okButtonText = "Panel/Single/Ok/Label";
    std::string yesButtonText = "Panel/Dual/Yes/Label";
    std::string noButtonText = "Panel/Dual/No/Label";
};

// The one- or two-button message pop-up that both screen managers open on Layer3. Its buttons pass "ok",
// "yes" and "no". A press closes the pop-up and then runs that button's callback once; the pop-up takes no
// button lock of its own, so a callback may open screens at once.
class MessagePopUp : public ScreenController {
public:
    explicit MessagePopUp(MessagePopUpElements elements) : elements_(std::move(elements)) {}

    // The items a screen manager hands a Message screen: [true, text, OK callback, OK label] or
    // [false, text, Yes callback, No callback, Yes label, No label].
    static ScreenParameters SingleButtonParameters(std::string message, ScreenCallback callBackMethod,
                                                   std::string okButtonText);
    static ScreenParameters DualButtonParameters(std::string message, ScreenCallback clickYes, ScreenCallback clickNo,
                                                 std::string yesText, std::string noText);
    // "" when the items have one of the two forms, else what is wrong with them.
    static std::string CheckParameters(const ScreenParameters& otherParameters);
    // Fills the pop-up from items that passed the check.
    void ShowFromParameters(const ScreenParameters& otherParameters);

    virtual void ShowSingleButtonPopUp(const std::string& message, ScreenCallback callBackMethod,
                                       const std::string& okButtonMessageText);
    virtual void ShowDualButtonPopUp(const std::string& message, ScreenCallback clickYes, ScreenCallback clickNo,
                                     const std::string& yesText, const std::string& noText);
    void OnClickOnOk();
    void OnClickOnYes();
    void OnClickOnNo();

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;

    std::string MessageText() const;
    bool IsSingleRowShowing() const;

protected:
    // The differences between the pop-up variants.
    virtual void PlayClickSound() = 0;
    virtual void DestroyScreen() = 0;
    virtual bool WritesEmptyLabels() const = 0;
    virtual std::string_view ControllerName() const = 0;

    ScreenCallback okButtonCallBackMethod;
    ScreenCallback yesButtonCallBackMethod;
    ScreenCallback noButtonCallBackMethod;
    std::string FindElements() override;

private:
    void Press(ScreenCallback& callback);
    void WriteLabel(platform::Text* label, const std::string& text, bool writeEmpty);
    void ShowRows(bool isSingle);

    MessagePopUpElements elements_;
    platform::Text* descText = nullptr;
    platform::Node* singleButtonPopUp = nullptr;
    platform::Node* dualbuttonPopUp = nullptr;
    platform::Text* okButtonText = nullptr;
    platform::Text* yesButtonText = nullptr;
    platform::Text* noButtonText = nullptr;
};
