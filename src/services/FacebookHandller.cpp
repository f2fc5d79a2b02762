/*
 * Runs the Facebook sign-in for the registration screen: Login makes sure there is a session,
 * QueryProfile reads the id and name, and the result goes to RegistrationManager with the access
 * token. The SDK belongs to FacebookIntegration and is looked up afresh for each step, because the
 * callbacks may run after it or this component has gone.
 */
#include "services/FacebookHandller.h"

#include "platform/FacebookSdk.h"
#include "platform/Log.h"
#include "services/FacebookIntegration.h"
#include "services/RegistrationManager.h"

FacebookHandller* FacebookHandller::instance = nullptr;

void FacebookHandller::Awake() {
    instance = this;
    Init();
}

void FacebookHandller::OnDestroy() {
    // Cleared only when it still points here, so a newer component that has already registered
    // keeps its place.
    if (instance == this) instance = nullptr;
}

platform::FacebookSdk* FacebookHandller::Sdk() {
    return FacebookIntegration::SharedInstance ? &FacebookIntegration::SharedInstance->Sdk() : nullptr;
}

void FacebookHandller::Init() {
    platform::LogInfo("Initialising facebook sdk");
    platform::FacebookSdk* sdk = Sdk();
    if (!sdk) return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The callback captures nothing and fetches the SDK again, so it stays valid if this component
    // is destroyed before the initialisation ends.
    sdk->Init(
        [] {
            platform::FacebookSdk* ready = Sdk();
            if (ready && ready->IsInitialized()) {
                ready->ActivateApp();
            } else {
                platform::LogError("Failed to initialize facebook sdk.");
            }
        },
        nullptr);
}

void FacebookHandller::Login() {
    platform::FacebookSdk* sdk = Sdk();
    if (!sdk) {
        platform::LogError("no Facebook SDK runs: the Facebook sign-in cannot start");
        return;
    }
    // An existing session skips the permission request and goes straight to the profile.
    if (sdk->IsLoggedIn()) {
        QueryProfile();
        return;
    }
    // This starts the initialisation but does not resume the sign-in afterwards; Login has to be
    // called again once the SDK is ready.
    if (!sdk->IsInitialized()) {
        Init();
        platform::LogError(NotInitialisedError);
        return;
    }
    sdk->LogInWithReadPermissions({"email"}, [](platform::FacebookLoginResult result) {
        if (!result.ok()) {
            // A result that is not ok and carries no error text ends silently.
            if (!result.error.empty()) platform::LogInfo("Facebook sign-in failed: " + result.error);
            return;
        }
        // The component may have been destroyed while the sign-in was open, hence the static
        // instance instead of a captured pointer.
        if (instance) instance->QueryProfile();
    });
}

void FacebookHandller::QueryProfile() {
    platform::FacebookSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->QueryProfile([](std::optional<platform::FacebookProfile> profile, std::string error) {
        if (!profile) {
            platform::LogInfo("Facebook profile not read: " + error);
            return;
        }
        if (!RegistrationManager::instance) {
            platform::LogError(NoRegistrationError);
            return;
        }
        platform::FacebookSdk* current = Sdk();
        // The session can end while the profile is being read; the registration then receives an
        // empty token text.
        std::optional<platform::FacebookAccessToken> token = current ? current->CurrentAccessToken() : std::nullopt;
        RegistrationManager::instance->OnSocialLoginCompleted(profile->id, profile->name,
                                                              token ? token->tokenString : std::string());
    });
}

void FacebookHandller::LogOut() {
    platform::FacebookSdk* sdk = Sdk();
    if (sdk && sdk->IsLoggedIn()) sdk->LogOut();
}
