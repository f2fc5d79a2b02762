/*
 * Gives the component registry a way to build each of three components by name.
 */
#include "services/ServiceComponents.h"

#include "platform/ComponentRegistry.h"
#include "platform/FieldReader.h"
#include "services/FacebookHandller.h"
#include "services/MainMenuStartUp.h"
#include "services/RegistrationManager.h"

#include <memory>

void RegisterServiceComponents(platform::ComponentRegistry& registry) {
    registry.RegisterPlain<MainMenuStartUp>("MainMenuStartUp");
    // Needs its own factory because the constructor takes the layer's path, which is read from the
    // fields.
    registry.Register("RegistrationManager", [](platform::FieldReader& fields) {
        return std::make_unique<RegistrationManager>(fields.Text("layer", "SubScreens"));
    });
    registry.RegisterPlain<FacebookHandller>("FacebookHandller");
}
