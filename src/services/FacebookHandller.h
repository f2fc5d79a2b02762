#pragma once

#include "platform/Component.h"

#include <string>

namespace platform {
class FacebookSdk;
}

// Obtains the player's Facebook id and name (and the provider's signed assertion) through the Facebook SDK
// and hands them to the registration screen. It lives with that screen.
class FacebookHandller : public platform::Component {
public:
    static FacebookHandller* instance;
    static constexpr const char* NotInitialisedError = "FB is not initialized initilizing";
    static constexpr const char* NoRegistrationError =
        "Null Reference exception found Registration maneger instance is null in Facebookhandller";

    void Awake() override;
    void OnDestroy() override;

    // Signs in when needed, then asks for the profile. A cancelled or failed sign-in does nothing.
    void Login();
    void LogOut();

private:
    static platform::FacebookSdk* Sdk();
    void Init();
    void QueryProfile();
};
