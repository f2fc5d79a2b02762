/*
 * Closes the pop-up through the main-menu manager when one exists.
 */
#include "screens/MessageScriptOld.h"

#include "screens/MainMenuController.h"

void MessageScriptOld::DestroyScreen() {
    if (MainMenuController::instance) MainMenuController::instance->DestroyScreen(MainMenuScreens::Message);
}
