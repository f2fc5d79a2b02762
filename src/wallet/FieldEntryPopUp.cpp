/*
 * Fills, shows and hides a pop-up whose parts are looked up in Bind and kept as pointers that may
 * be null. Toggle stores the submit action before the player types anything, and Submit runs it.
 * The action takes no arguments, so it has to fetch the entry itself, for instance through
 * TypedText.
 */
#include "wallet/FieldEntryPopUp.h"

#include "screens/ElementFinder.h"

void FieldEntryPopUp::Bind(ElementFinder& finder, const std::string& root) {
    root_ = finder.Find(root);
    heading_ = finder.FindComponent<platform::Text>(root + "/Panel/Heading", "Text");
    desc_ = finder.FindComponent<platform::Text>(root + "/Panel/Desc", "Text");
    field_ = finder.FindComponent<platform::InputField>(root + "/Panel/Field", "InputField");
}

void FieldEntryPopUp::Toggle(bool isShow, const std::string& desc, const std::string& placeholder,
                             const std::string& heading, platform::ContentType contentType,
                             std::function<void()> callBackMethod) {
    if (!root_) return;
    root_->SetActive(isShow);
    // Hiding stops here, so the texts, the entry and the action stay as they were.
    if (!isShow) return;
    onClickOnSubmitFeild = std::move(callBackMethod);
    if (heading_) heading_->SetText(heading);
    if (desc_) desc_->SetText(desc);
    if (!field_) return;
    field_->SetContentType(contentType);
    field_->SetPlaceholder(placeholder);
    field_->SetText("");
    field_->SetFocused(true);
}

void FieldEntryPopUp::Hide() {
    if (root_) root_->SetActive(false);
    if (field_) field_->SetFocused(false);
}

void FieldEntryPopUp::Submit() {
    if (onClickOnSubmitFeild) onClickOnSubmitFeild();
}
