#pragma once

#include "platform/InputField.h"
#include "platform/Node.h"
#include "platform/Text.h"

#include <functional>
#include <string>

class ElementFinder;

// The one-field entry pop-up of the tabbed profile screen: a heading, a line that says what to enter, the
// field, and the action its submit button runs on what was typed.
class FieldEntryPopUp {
public:
    // Under `root`: "Panel/Heading" and "Panel/Desc" (texts) and "Panel/Field" (the input field).
    void Bind(ElementFinder& finder, const std::string& root);

    // Shows it emptied, or hides it (the action is kept until the next Show).
    void Toggle(bool isShow, const std::string& desc, const std::string& placeholder, const std::string& heading,
                platform::ContentType contentType, std::function<void()> callBackMethod);
    void Hide();
    bool IsShown() const { return root_ && root_->IsActiveSelf(); }
    std::string TypedText() const { return field_ ? field_->GetText() : ""; }
    // Runs the action, when one is set.
    void Submit();

    platform::Node* Root() const { return root_; }
    const platform::Text* Heading() const { return heading_; }
    const platform::Text* Desc() const { return desc_; }
    platform::InputField* Field() const { return field_; }

private:
    platform::Node* root_ = nullptr;
    platform::Text* heading_ = nullptr;
    platform::Text* desc_ = nullptr;
    platform::InputField* field_ = nullptr;
    std::function<void()> onClickOnSubmitFeild;
};
