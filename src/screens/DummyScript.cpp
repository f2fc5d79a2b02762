/*
 * Empties the preference store on start, if it is open, and flushes it at once so the deletion is
 * stored.
 */
#include "screens/DummyScript.h"

#include "core/PlayerPrefsData.h"
#include "platform/Log.h"

void DummyScript::Start() {
    if (!PlayerPrefsData::IsOpen()) return;
    PlayerPrefsData::Store().DeleteAll();
    std::string problem = PlayerPrefsData::Store().Flush();
    if (!problem.empty()) platform::LogError("the stored preferences could not be deleted: " + problem);
}
