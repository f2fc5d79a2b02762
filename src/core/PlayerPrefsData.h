#pragma once

#include "core/MatchDetails.h"
#include "core/PlayerPersonalDetails.h"
#include "core/PlayerProgressData.h"
#include "core/SettingsData.h"
#include "platform/CredentialStore.h"
#include "platform/PrefsStore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The stored records, each under the name of its key.
enum class PrefsKey {
    AI_Data = 0,
    PlayerPersonalDetails = 1,
    PlayerProgressData = 2,
    MatchDetails = 3,
    SettingsData = 4
};
std::string_view PrefsKeyName(PrefsKey key);

// A record read back from its stored text, or why the text could not be read.
template <typename Record>
struct StoredRecord {
    std::optional<Record> record;
    std::string error;
    bool ok() const { return record.has_value(); }
};

// The one place that names the stored keys and turns stored texts back into records. The game's whole
// local state is a handful of JSON texts in the preference store; the account password alone lives in the
// protected credential entry, and never in the store. The store is the process's one preference store,
// opened at start-up in the data folder.
class PlayerPrefsData {
public:
    static constexpr std::string_view StoreFileName = "preferences.sqlite";
    static constexpr std::string_view PasswordFileName = "password.credential";

    // Returns an error text when the store cannot be opened.
    [[nodiscard]] static std::string Open(const std::filesystem::path& dataFolder);
    static void Close();
    static bool IsOpen();
    // The store itself, for the keys other parts keep directly ("firstTimeLoad", "firsttime4", ...).
    static platform::PrefsStore& Store();
    static const std::filesystem::path& DataFolder();

    // The saves below flush the store. A failed flush is logged here, and its writes stay pending (and
    // readable) for the next flush; its reason is returned for a caller that can do more, empty on success.
    // They are not [[nodiscard]]: the failure is already in the log, and a record setter can do no more.

    // Stores under the key's name, then flushes.
    static std::string SaveData(PrefsKey key, std::string_view text);
    static std::string SaveData(PrefsKey key, std::int64_t value);
    static std::string GetString(PrefsKey key, std::string_view fallback = {});
    static std::int64_t GetInt(PrefsKey key, std::int64_t fallback = 0);
    static bool HasKey(PrefsKey key);
    static std::string SaveAll();

    static StoredRecord<PlayerPersonalDetails> GetPlayerPersonalDetails();
    // Reads `text`, or the stored text when `text` is empty.
    static StoredRecord<PlayerProgressData> GetPlayerProgressData(std::string_view text);
    static StoredRecord<SettingsData> GetSettingsData();
    static StoredRecord<MatchDetails> GetMatchDetails();

    // The personal record goes in two parts: its password into the protected entry (an empty password
    // empties the entry), the rest as JSON text with an empty password member.
    static std::string SavePlayerPersonalDetails(const PlayerPersonalDetails& details);
    static void ClearPassword();
    // Keeps an unreadable stored text under "<key>.unreadable" (so nothing is lost) and logs it once.
    static std::string KeepUnreadable(PrefsKey key, const std::string& reason);

private:
    // Flushes the store; logs a failure, naming what was being saved (never a stored value).
    static std::string FlushSaving(std::string_view what);

    struct Storage;
    static Storage* storage_;
};
