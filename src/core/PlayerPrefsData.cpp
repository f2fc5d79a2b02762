/*
 * Keeps the game's records as JSON texts in a key-value store, and the player's password apart
 * from them in a credential entry. Open must succeed before anything is read from or written to
 * the store. A read fetches the text, ReadRecord parses it, and a MemberReader copies its members
 * into a fresh record, so a failure returns a reason and no half-filled record. A save changes the
 * store in memory and flushes it at once, returning an error text that is empty on success.
 */
#include "core/PlayerPrefsData.h"

#include "platform/Log.h"

namespace {

using platform::Json;

// A member of a stored object: missing ends the reading; null leaves the default.
class MemberReader {
public:
    // Keeps only a reference, so the parsed object must outlive the reader; ReadRecord holds both
    // in the same scope.
    explicit MemberReader(const Json& object) : object_(object) {}

    bool Text(std::string_view name, std::string& field) {
        const Json* member = Find(name);
        // Two cases in one: a missing member gives false, Find having noted the error, and a null
        // one gives true with the field untouched.
        if (!member || member->is_null()) return member != nullptr;
        std::optional<std::string> text = platform::JsonText(*member);
        if (!text) return Fail(std::string("member ") + std::string(name) + " is not a text");
        field = *text;
        return true;
    }
    bool Flag(std::string_view name, bool& field) {
        const Json* member = Find(name);
        if (!member || member->is_null()) return member != nullptr;
        // A value of the wrong type is no error here: whatever IsJsonTrue does not accept reads as
        // false, and the reading goes on.
        field = platform::IsJsonTrue(*member);
        return true;
    }
    // An integer written as a number or as text; an empty text leaves the default.
    bool Integer(std::string_view name, std::optional<std::int64_t>& field, bool emptyIsDefault) {
        // The field is an optional so that the caller can tell a default from a number: true with
        // the field still empty means that the record's own value stays.
        const Json* member = Find(name);
        if (!member || member->is_null()) return member != nullptr;
        std::optional<std::string> text = platform::JsonText(*member);
        if (emptyIsDefault && text && text->empty()) return true;
        field = platform::JsonInteger(*member);
        if (!field) return Fail(std::string("member ") + std::string(name) + " is not a whole number");
        return true;
    }
    const Json* Find(std::string_view name) {
        const Json* member = platform::FindMember(object_, name);
        if (!member) Fail(std::string("member ") + std::string(name) + " is missing");
        return member;
    }
    bool Fail(std::string reason) {
        // The first reason wins, so a later failure does not hide the one that came before it.
        if (error_.empty()) error_ = std::move(reason);
        return false;
    }
    const std::string& Error() const { return error_; }

private:
    const Json& object_;
    std::string error_;
};

template <typename Record>
StoredRecord<Record> Failed(std::string reason) {
    // The record stays unset, so a caller cannot use a half-read one by mistake.
    return StoredRecord<Record>{std::nullopt, std::move(reason)};
}

// Parses a stored text into an object, or says why not.
std::optional<Json> ParseObject(const std::string& text, std::string& error) {
    platform::JsonResult parsed = platform::ParseJson(text);
    if (!parsed.ok()) {
        error = "not JSON (" + parsed.error + ")";
        return std::nullopt;
    }
    // Valid JSON can also be an array or a bare number such as 12, which has no members to look
    // up.
    if (!parsed.value.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return std::move(parsed.value);
}

// Reads a stored record: an empty text gives the defaults; otherwise the text must be a JSON object whose
// members `fill` reads into the record, returning why it could not (empty when it could).
template <typename Record, typename Fill>
StoredRecord<Record> ReadRecord(const std::string& text, Fill fill) {
    Record record;
    if (text.empty()) return {record, {}};
    std::string error;
    std::optional<Json> object = ParseObject(text, error);
    if (!object) return Failed<Record>(error);
    MemberReader read(*object);
    // fill returns its own text for a value out of range and read.Error() for a missing or
    // ill-typed member; either way the partly filled record is dropped.
    error = fill(read, record);
    if (!error.empty()) return Failed<Record>(error);
    return {record, {}};
}

}  // namespace

// Everything that exists only while the preferences are open, so one pointer tells the state. Open
// fills the members by position, so their order matters.
struct PlayerPrefsData::Storage {
    std::filesystem::path folder;
    std::unique_ptr<platform::PrefsStore> store;
    platform::CredentialStore password;
};

PlayerPrefsData::Storage* PlayerPrefsData::storage_ = nullptr;

// These names are the keys in the store: changing one would leave the data saved under the old
// name unread.
std::string_view PrefsKeyName(PrefsKey key) {
    switch (key) {
        case PrefsKey::AI_Data: return "AI_Data";
        case PrefsKey::PlayerPersonalDetails: return "PlayerPersonalDetails";
        case PrefsKey::PlayerProgressData: return "PlayerProgressData";
        case PrefsKey::MatchDetails: return "MatchDetails";
        case PrefsKey::SettingsData: return "SettingsData";
    }
    return "AI_Data";
}

std::string PlayerPrefsData::Open(const std::filesystem::path& dataFolder) {
    // The old store goes first, so a failed Open leaves the preferences closed rather than still
    // on the former folder.
    Close();
    platform::PrefsOpenResult opened = platform::PrefsStore::Open(dataFolder / StoreFileName);
    if (!opened.ok()) return opened.error;
    storage_ =
        new Storage{dataFolder, std::move(opened.store), platform::CredentialStore(dataFolder / PasswordFileName)};
    return {};
}

void PlayerPrefsData::Close() {
    delete storage_;
    storage_ = nullptr;
}

bool PlayerPrefsData::IsOpen() { return storage_ != nullptr; }

platform::PrefsStore& PlayerPrefsData::Store() { return *storage_->store; }

const std::filesystem::path& PlayerPrefsData::DataFolder() { return storage_->folder; }

std::string PlayerPrefsData::FlushSaving(std::string_view what) {
    // The error is both logged and returned, so callers that ignore the result, as
    // GlobalGameManager's setters do, still leave a trace of the failure.
    std::string error = Store().Flush();
    if (!error.empty()) {
        platform::LogError("the stored " + std::string(what) + " could not be written (" + error +
                           "); it is kept in memory for the next save");
    }
    return error;
}

std::string PlayerPrefsData::SaveData(PrefsKey key, std::string_view text) {
    Store().SetString(PrefsKeyName(key), text);
    return FlushSaving(PrefsKeyName(key));
}

std::string PlayerPrefsData::SaveData(PrefsKey key, std::int64_t value) {
    Store().SetInt(PrefsKeyName(key), value);
    return FlushSaving(PrefsKeyName(key));
}

std::string PlayerPrefsData::GetString(PrefsKey key, std::string_view fallback) {
    return Store().GetString(PrefsKeyName(key), fallback);
}

std::int64_t PlayerPrefsData::GetInt(PrefsKey key, std::int64_t fallback) {
    return Store().GetInt(PrefsKeyName(key), fallback);
}

bool PlayerPrefsData::HasKey(PrefsKey key) { return Store().HasKey(PrefsKeyName(key)); }

std::string PlayerPrefsData::SaveAll() { return FlushSaving("preferences"); }

StoredRecord<PlayerPersonalDetails> PlayerPrefsData::GetPlayerPersonalDetails() {
    StoredRecord<PlayerPersonalDetails> stored = ReadRecord<PlayerPersonalDetails>(
        GetString(PrefsKey::PlayerPersonalDetails),
        [](MemberReader& read, PlayerPersonalDetails& details) -> std::string {
            // Held as a number until it is checked, because the record's field is an enumeration;
            // 3, for one, names no login type and rejects the record.
            std::optional<std::int64_t> loginType;
            bool ok =
                read.Text("userId", details.userId) && read.Text("userName", details.userName) &&
                read.Text("emailId", details.emailId) && read.Text("mobileNo", details.mobileNo) &&
                read.Text("password", details.password) && read.Text("referralCode", details.referralCode) &&
                read.Text("socialId", details.socialId) && read.Text("coins", details.coins) &&
                read.Text("bonus", details.bonus) && read.Text("winWallet", details.winWallet) &&
                read.Text("mainWallet", details.mainWallet) && read.Flag("isKycApproved", details.isKycApproved) &&
                read.Flag("isMobileVerified", details.isMobileVerified) && read.Integer("loginType", loginType, true);
            if (!ok) return read.Error();
            if (!loginType) return {};
            std::optional<LoginType> known = LoginTypeFromNumber(*loginType);
            if (!known) return "member loginType names no login type";
            details.loginType = *known;
            return {};
        });
    // The password entry is consulted only for a record that was stored and could be read; a first
    // run or an unreadable record returns here.
    if (!stored.ok() || GetString(PrefsKey::PlayerPersonalDetails).empty()) return stored;
    PlayerPersonalDetails& details = *stored.record;
    if (!details.password.empty()) {
        // A record from before the password moved to protected storage: move it there now.
        SavePlayerPersonalDetails(details);
    } else {
        // The live record needs the password back, because SavePlayerPersonalDetails takes an
        // empty field as an order to clear the credential entry.
        details.password = storage_->password.Read().value;
    }
    return stored;
}

StoredRecord<PlayerProgressData> PlayerPrefsData::GetPlayerProgressData(std::string_view given) {
    // A text passed in takes precedence over the stored one and goes through the same checks.
    std::string text = given.empty() ? GetString(PrefsKey::PlayerProgressData) : std::string(given);
    return ReadRecord<PlayerProgressData>(text, [](MemberReader& read, PlayerProgressData& progress) -> std::string {
        if (!read.Text("profilePicture", progress.profilePicture) || !read.Text("socialId", progress.socialId))
            return read.Error();
        const Json* counters = read.Find("winMatches");
        if (!counters) return read.Error();
        if (counters->is_null()) return {};
        // 4 modes times 4 counters makes 16. A longer array is accepted and its surplus ignored.
        if (!counters->is_array() || counters->size() < GameModeCount * MatchCounterCount) {
            return "member winMatches does not hold 16 counters";
        }
        for (int i = 0; i < GameModeCount; ++i) {
            for (int j = 0; j < MatchCounterCount; ++j) {
                // The counters lie flat, mode by mode: i = 2 and j = 3 read element 2 * 4 + 3 = 11
                // into winMatches[2][3].
                std::optional<std::int64_t> count = platform::JsonInteger((*counters)[i * MatchCounterCount + j]);
                if (!count) return "member winMatches holds a counter that is not a whole number";
                progress.winMatches[i][j] = static_cast<int>(*count);
            }
        }
        return {};
    });
}

StoredRecord<SettingsData> PlayerPrefsData::GetSettingsData() {
    return ReadRecord<SettingsData>(
        GetString(PrefsKey::SettingsData), [](MemberReader& read, SettingsData& settings) -> std::string {
            if (!read.Flag("isMusicOn", settings.isMusicOn) || !read.Flag("isSfxOn", settings.isSfxOn))
                return read.Error();
            return {};
        });
}

StoredRecord<MatchDetails> PlayerPrefsData::GetMatchDetails() {
    return ReadRecord<MatchDetails>(
        GetString(PrefsKey::MatchDetails), [](MemberReader& read, MatchDetails& match) -> std::string {
            // Seven members are read back; the players, amounts and winners keep their defaults.
            std::optional<std::int64_t> players, mode, color;
            bool ok = read.Text("roomId", match.roomId) && read.Text("tableId", match.tableId) &&
                      read.Integer("numberOfPlayers", players, false) && read.Flag("isQuickMode", match.isQuickMode) &&
                      read.Flag("isRoomCreator", match.isRoomCreator) && read.Integer("gameMode", mode, true) &&
                      read.Integer("userChoosenColor", color, true);
            if (!ok) return read.Error();
            // Tested as a 64-bit number, before the cast to int. A count of 5 rejects the whole
            // record, while null leaves the default of 2.
            if (players && (*players < 2 || *players > 4)) return "member numberOfPlayers is not 2, 3 or 4";
            if (players) match.numberOfPlayers = static_cast<int>(*players);
            if (mode) {
                std::optional<GameMode> known = GameModeFromNumber(*mode);
                if (!known) return "member gameMode names no game mode";
                match.gameMode = *known;
            }
            if (color) {
                std::optional<BoardColors> known = BoardColorFromNumber(*color);
                if (!known) return "member userChoosenColor names no colour";
                match.userChoosenColor = *known;
            }
            return {};
        });
}

std::string PlayerPrefsData::SavePlayerPersonalDetails(const PlayerPersonalDetails& details) {
    // An empty password clears the entry, so a caller must pass the record with its password
    // filled in if the password is to survive the save.
    std::string problem =
        details.password.empty() ? storage_->password.Clear() : storage_->password.Write(details.password);
    if (!problem.empty()) platform::LogError("the password could not be kept: " + problem);
    // A password that could not be kept does not hold back the record. Its error is the one
    // returned; a failed flush has been logged by then.
    std::string saved = SaveData(PrefsKey::PlayerPersonalDetails, platform::WriteJson(details.ToStoredJson()));
    if (!problem.empty()) return "the password could not be kept: " + problem;
    return saved;
}

void PlayerPrefsData::ClearPassword() {
    std::string problem = storage_->password.Clear();
    if (!problem.empty()) platform::LogError("the password entry could not be cleared: " + problem);
}

std::string PlayerPrefsData::KeepUnreadable(PrefsKey key, const std::string& reason) {
    std::string name(PrefsKeyName(key));
    std::string text = Store().GetString(name);
    // Copies rather than moves: the text stays under its own key until the caller overwrites it.
    // MatchDetails, for example, is copied to MatchDetails.unreadable, and a later unreadable text
    // replaces that copy.
    Store().SetString(name + ".unreadable", text);
    platform::LogWarning("the stored " + name + " could not be read (" + reason +
                         "); its defaults are used and the old text is kept as " + name + ".unreadable");
    return FlushSaving(name + ".unreadable");
}
