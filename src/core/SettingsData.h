/*
 * Holds the two sound switches, both on by default, and writes them as a JSON object.
 */
#pragma once

#include "platform/Json.h"

struct SettingsData {
    bool isMusicOn = true;
    bool isSfxOn = true;

    platform::Json ToJson() const { return platform::Json{{"isMusicOn", isMusicOn}, {"isSfxOn", isSfxOn}}; }
};
