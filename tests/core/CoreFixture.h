#pragma once

#include "TemporaryFolder.h"
#include "core/PlayerPrefsData.h"

#include <gtest/gtest.h>

// A fresh data folder with the preference store opened in it, closed and removed after the test.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), ""); }
    void TearDown() override { PlayerPrefsData::Close(); }
    // Closes and reopens the store, as a restart of the game would.
    void Restart() {
        PlayerPrefsData::Close();
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
    }
    void Store(PrefsKey key, const std::string& text) { EXPECT_EQ(PlayerPrefsData::SaveData(key, text), ""); }
    std::string Stored(PrefsKey key) { return PlayerPrefsData::GetString(key); }

    platform::TemporaryFolder folder{"core"};
};
