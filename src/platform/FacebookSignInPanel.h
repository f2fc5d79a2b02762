#pragma once

#include "platform/ButtonListener.h"
#include "platform/Component.h"

#include <functional>
#include <string>

namespace platform {

// The desktop's Facebook view: a panel above the game asking for the name and e-mail address to sign in
// with. It only collects them; its owner does the signing in and closes it.
class FacebookSignInPanel : public Component, public ButtonListener {
public:
    using Submit = std::function<void(const std::string& name, const std::string& email)>;
    static constexpr const char* TemplateName = "screens/common/FacebookSignIn";
    static constexpr const char* NodeName = "FacebookSignIn";

    FacebookSignInPanel(Submit submit, std::function<void()> cancel)
        : submit_(std::move(submit)), cancel_(std::move(cancel)) {}

    void SetStatus(const std::string& status);
    std::string Status() const;
    void OnClickOnButton(const std::string& eventName) override;

private:
    std::string FieldText(const char* path) const;

    Submit submit_;
    std::function<void()> cancel_;
};

}  // namespace platform
