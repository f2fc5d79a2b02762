/*
 * Checks the typed records of the preference store against real files. A record is kept as JSON
 * text under its PrefsKey, and its getter gives back either the record or an error that says why
 * the text was refused. The password takes a separate path: saving the personal record puts it in
 * a protected entry beside the store, and reading joins the two again. Restart closes and reopens
 * the store between writing and reading, so that values have to come from disk. Failing writes are
 * forced with a file size limit, which shows that unsaved values wait for the next save.
 */
#include "CoreFixture.h"
#include "ScopedFileSizeLimit.h"
#include "platform/CredentialStore.h"
#include "platform/Log.h"

#include <functional>
#include <vector>

namespace {

using PlayerPrefsDataTest = StoreFixture;

TEST_F(PlayerPrefsDataTest, EveryRecordSurvivesARestart) {
    PlayerPersonalDetails details;
    details.userId = "17";
    details.userName = "Asha";
    details.mobileNo = "9876543210";
    details.password = "s3cret!";
    details.coins = "250.00";
    details.loginType = LoginType::facebook;
    details.isMobileVerified = true;
    // The personal record has its own save method because the password must be split off; the
    // other records go in as plain JSON text.
    PlayerPrefsData::SavePlayerPersonalDetails(details);
    PlayerProgressData progress;
    progress.profilePicture = "avatar3";
    // Different counts in two modes, so that a counter written to the wrong place shows when the
    // whole winMatches list is compared below.
    progress.Counter(GameMode::ONLINE, MatchCounters::QuickWin) = 5;
    progress.Counter(GameMode::TOURNAMENT, MatchCounters::ClassicLose) = 2;
    Store(PrefsKey::PlayerProgressData, platform::WriteJson(progress.ToJson()));
    // Music off and effects on: with opposite values, a mix-up of the two switches cannot pass
    // unnoticed.
    Store(PrefsKey::SettingsData, platform::WriteJson(SettingsData{false, true}.ToJson()));
    MatchDetails match;
    match.roomId = "room-4";
    match.numberOfPlayers = 3;
    match.userChoosenColor = BoardColors::GREEN;
    match.gameMode = GameMode::PlAY_WITH_FRIENDS;
    match.isRoomCreator = true;
    Store(PrefsKey::MatchDetails, platform::WriteJson(match.ToJson()));
    Restart();

    auto readDetails = PlayerPrefsData::GetPlayerPersonalDetails();
    ASSERT_TRUE(readDetails.ok()) << readDetails.error;
    EXPECT_EQ(readDetails.record->userId, "17");
    EXPECT_EQ(readDetails.record->userName, "Asha");
    EXPECT_EQ(readDetails.record->password, "s3cret!");
    EXPECT_EQ(readDetails.record->coins, "250.00");
    EXPECT_EQ(readDetails.record->loginType, LoginType::facebook);
    EXPECT_TRUE(readDetails.record->isMobileVerified);
    auto readProgress = PlayerPrefsData::GetPlayerProgressData("");
    ASSERT_TRUE(readProgress.ok()) << readProgress.error;
    EXPECT_EQ(readProgress.record->profilePicture, "avatar3");
    EXPECT_EQ(readProgress.record->winMatches, progress.winMatches);
    auto readSettings = PlayerPrefsData::GetSettingsData();
    EXPECT_FALSE(readSettings.record->isMusicOn);
    EXPECT_TRUE(readSettings.record->isSfxOn);
    auto readMatch = PlayerPrefsData::GetMatchDetails();
    ASSERT_TRUE(readMatch.ok()) << readMatch.error;
    EXPECT_EQ(readMatch.record->roomId, "room-4");
    EXPECT_EQ(readMatch.record->numberOfPlayers, 3);
    EXPECT_EQ(readMatch.record->userChoosenColor, BoardColors::GREEN);
    EXPECT_EQ(readMatch.record->gameMode, GameMode::PlAY_WITH_FRIENDS);
    EXPECT_TRUE(readMatch.record->isRoomCreator);
}

TEST_F(PlayerPrefsDataTest, ThePasswordLivesOnlyInTheProtectedEntry) {
    PlayerPersonalDetails details;
    details.userId = "3";
    details.password = "hunter2";
    PlayerPrefsData::SavePlayerPersonalDetails(details);
    std::string stored = Stored(PrefsKey::PlayerPersonalDetails);
    // The password member stays in the stored text with an empty value; it is not dropped.
    EXPECT_NE(stored.find("\"password\":\"\""), std::string::npos) << stored;
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
    // The entry is opened directly, without PlayerPrefsData, to prove which file holds the
    // password.
    EXPECT_EQ(platform::CredentialStore(folder.Path() / PlayerPrefsData::PasswordFileName).Read().value, "hunter2");
    // Saving a cleared password must also overwrite the entry; if it were skipped, hunter2 would
    // come back with the next read.
    details.password.clear();
    PlayerPrefsData::SavePlayerPersonalDetails(details);
    EXPECT_EQ(platform::CredentialStore(folder.Path() / PlayerPrefsData::PasswordFileName).Read().value, "");
}

TEST_F(PlayerPrefsDataTest, AnOldRecordsPasswordMovesToTheProtectedEntry) {
    // Written as raw text, because SavePlayerPersonalDetails would already take the password out
    // of the record.
    Store(
        PrefsKey::PlayerPersonalDetails,
        R"({"userId":"8","userName":"Ravi","emailId":"","mobileNo":"9000000001","password":"oldpass","referralCode":"",)"
        R"("socialId":"","coins":"000","bonus":"000","winWallet":"000","mainWallet":"000","loginType":0,)"
        R"("isKycApproved":false,"isMobileVerified":true})");
    // The read itself does the move: it returns the password and also rewrites the stored record
    // without it.
    auto read = PlayerPrefsData::GetPlayerPersonalDetails();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.record->password, "oldpass");
    EXPECT_EQ(Stored(PrefsKey::PlayerPersonalDetails).find("oldpass"), std::string::npos);
    Restart();
    // The record no longer holds the password, so after the restart it can only come from the
    // protected entry.
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, "oldpass");
}

TEST_F(PlayerPrefsDataTest, AFailedSaveIsLoggedAndReturnedAndTheNextSaveWritesIt) {
    struct Case {
        const char* name;
        // Kept as a function so that the save runs later, while the size limit is in force, and
        // not when the table is built.
        std::function<std::string()> save;
        // The name that the logged error must give to the value that was not written.
        const char* logged;
    };
    const Case cases[] = {
        {"a text",
         [] { return PlayerPrefsData::SaveData(PrefsKey::SettingsData, R"({"isMusicOn":false,"isSfxOn":true})"); },
         "SettingsData"},
        {"a number", [] { return PlayerPrefsData::SaveData(PrefsKey::AI_Data, 7); }, "AI_Data"},
        {"everything", [] { return PlayerPrefsData::SaveAll(); }, "preferences"},
        {"the personal record",
         [] {
             // This save concerns both the password entry and the record, yet a single error
             // naming the record is expected.
             PlayerPersonalDetails details;
             details.userId = "5";
             details.password = "pw";
             return PlayerPrefsData::SavePlayerPersonalDetails(details);
         },
         "PlayerPersonalDetails"},
        {"an unreadable text kept aside",
         [] { return PlayerPrefsData::KeepUnreadable(PrefsKey::MatchDetails, "not JSON"); }, "MatchDetails.unreadable"},
    };
    // A pending write too large for the file size limit makes every flush fail, as a full disk does.
    const std::string large = "secret-" + std::string(1 << 20, 'v');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        platform::ScopedLogSink sink([&](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Error) errors.emplace_back(line);
        });
        // This only changes the store in memory. The text is a little over 1,048,576 characters,
        // about sixteen times the limit of 65,536 bytes set below, so any save that writes the
        // store out must fail, however small its own value is.
        PlayerPrefsData::Store().SetString("large", large);
        std::string error;
        {
            // The limit ends with this block, because the SaveAll further down has to write the
            // large text in full.
            platform::ScopedFileSizeLimit limit(64 * 1024);
            error = c.save();
        }
        EXPECT_NE(error, "");
        // Stops the test when the count is wrong, since the next checks index the first error. One
        // failed save must log one error, not several.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("the stored " + std::string(c.logged) + " could not be written"), std::string::npos)
            << errors[0];
        // The large value starts with this word, so the check would notice stored contents leaking
        // into the log.
        EXPECT_EQ(errors[0].find("secret"), std::string::npos) << errors[0];

        EXPECT_EQ(PlayerPrefsData::SaveAll(), "") << "the next save writes what the failed one kept";
        // Without the restart the large text could be read from memory, and the check would say
        // nothing about the disk.
        Restart();
        EXPECT_EQ(PlayerPrefsData::Store().GetString("large"), large);
        // The large text is removed and that removal saved, so the next case starts from a small
        // store and makes its own pending write.
        PlayerPrefsData::Store().DeleteKey("large");
        ASSERT_EQ(PlayerPrefsData::SaveAll(), "");
    }
}

TEST_F(PlayerPrefsDataTest, ReadsStoredTextsByTheRulesOfTheStore) {
    // A switch of the wrong type does not fail the read: the number 1 counts as false, not as
    // true, and the other switch keeps its value.
    Store(PrefsKey::SettingsData, R"({"isMusicOn":1,"isSfxOn":true})");
    auto settings = PlayerPrefsData::GetSettingsData();
    EXPECT_FALSE(settings.record->isMusicOn);
    EXPECT_TRUE(settings.record->isSfxOn);

    Store(PrefsKey::MatchDetails,
          R"({"roomId":"r","tableId":"t","playerDetails":[],"userChoosenColor":"","numberOfPlayers":"4",)"
          R"("entryAmount":"10","winnigAmount":"18","winnersList":[],"isQuickMode":true,)"
          R"("isRoomCreator":false,"gameMode":1})");
    // Match details are read leniently in places. The text "4" becomes the number 4, an empty
    // colour becomes BLUE, and the stored entry amount of 10 is not taken over but reads as 0.
    auto match = PlayerPrefsData::GetMatchDetails();
    ASSERT_TRUE(match.ok()) << match.error;
    EXPECT_EQ(match.record->numberOfPlayers, 4);
    EXPECT_EQ(match.record->entryAmount, "0");
    EXPECT_EQ(match.record->gameMode, GameMode::ONLINE);
    EXPECT_EQ(match.record->userChoosenColor, BoardColors::BLUE);
    EXPECT_TRUE(match.record->playerDetails.empty());

    // Here the text is passed in and parsed directly; nothing has been stored under the progress
    // key in this test. A null picture falls back to "user", and null counters are accepted,
    // although a list of the wrong length is refused in the next test.
    auto progress =
        PlayerPrefsData::GetPlayerProgressData(R"({"profilePicture":null,"socialId":"fb1","winMatches":null})");
    ASSERT_TRUE(progress.ok()) << progress.error;
    EXPECT_EQ(progress.record->profilePicture, "user");
    EXPECT_EQ(progress.record->socialId, "fb1");
}

TEST_F(PlayerPrefsDataTest, UnreadableTextsFailTheRead) {
    struct Case {
        PrefsKey key;
        const char* text;
        // A part of the expected error, enough to tell which rule refused the text. For example,
        // three counters fail on the required count of 16, while fifteen numbers and an "x" pass
        // that count and fail on the last element.
        const char* reason;
    } cases[] = {
        {PrefsKey::PlayerPersonalDetails, "{}", "missing"},
        {PrefsKey::PlayerPersonalDetails, "not json", "not JSON"},
        {PrefsKey::PlayerPersonalDetails,
         R"({"userId":"1","userName":"a","emailId":"","mobileNo":"","password":"","referralCode":"","socialId":"",)"
         R"("coins":"0","bonus":"0","winWallet":"0","mainWallet":"0","isKycApproved":false,"isMobileVerified":false})",
         "loginType is missing"},
        {PrefsKey::PlayerProgressData, R"({"profilePicture":"user","socialId":"","winMatches":[1,2,3]})",
         "16 counters"},
        {PrefsKey::PlayerProgressData,
         R"({"profilePicture":"user","socialId":"","winMatches":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,"x"]})",
         "not a whole number"},
        {PrefsKey::MatchDetails,
         R"({"roomId":"","tableId":"","numberOfPlayers":"two","isQuickMode":false,"isRoomCreator":false,)"
         R"("gameMode":0,"userChoosenColor":0})",
         "not a whole number"},
        {PrefsKey::MatchDetails,
         R"({"roomId":"","tableId":"","numberOfPlayers":9,"isQuickMode":false,"isRoomCreator":false,)"
         R"("gameMode":0,"userChoosenColor":0})",
         "2, 3 or 4"},
        {PrefsKey::SettingsData, R"([true, false])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        // Storing does not check the text, so even "not json" is saved without an error; the
        // refusal comes from the getter. Each text replaces the one stored before it under the
        // same key.
        Store(c.key, c.text);
        std::string error;
        // The getters return different record types, so each branch takes out only the error text
        // they have in common.
        switch (c.key) {
            case PrefsKey::PlayerPersonalDetails: error = PlayerPrefsData::GetPlayerPersonalDetails().error; break;
            case PrefsKey::PlayerProgressData: error = PlayerPrefsData::GetPlayerProgressData("").error; break;
            case PrefsKey::MatchDetails: error = PlayerPrefsData::GetMatchDetails().error; break;
            // SettingsData is the one key in the table without a branch of its own.
            default: error = PlayerPrefsData::GetSettingsData().error; break;
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
