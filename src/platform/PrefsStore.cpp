/*
 * Keeps string and integer preferences in memory, backed by one SQLite table. Opening loads the
 * rows into entries_, and the getters read only from there. Setters change entries_ and note the
 * key in changedKeys_; Flush then writes the noted keys in one transaction and forgets them only
 * once it has committed. During opening, damaged_ separates a broken file, which is put aside and
 * replaced by an empty store, from other failures, which are returned with the file left in place.
 */
#include "platform/PrefsStore.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xFF = 11, which is SQLITE_CORRUPT.
bool IsDamageCode(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// Renames the damaged file (and its write-ahead log, which belongs to it) to the first free
// "<name>.corrupt-<n>"; the shared-memory index is only a cache and goes. Returns the new name, or empty.
fs::path MoveAside(const fs::path& file, std::string& error) {
    std::error_code code;
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = WithSuffix(file, ".corrupt-" + std::to_string(n));
        // A name is also taken if only its log exists, so an earlier rescued log is not
        // overwritten.
        if (fs::exists(aside, code) || fs::exists(WithSuffix(aside, "-wal"), code)) continue;
        fs::rename(file, aside, code);
        if (code) break;
        // The log must not stay behind, where it would lie beside the new database of the same
        // name.
        if (fs::exists(WithSuffix(file, "-wal"), code))
            fs::rename(WithSuffix(file, "-wal"), WithSuffix(aside, "-wal"), code);
        fs::remove(WithSuffix(file, "-shm"), code);
        return aside;
    }
    // The system's reason is added only if there is one; running out of the 999 names leaves none.
    error = "cannot keep the damaged preference store " + file.string() + " aside" +
            (code ? ": " + code.message() : std::string());
    return {};
}

}  // namespace

// What one try at opening gave: a ready store, or an error with a flag saying whether the file
// itself is broken.
struct PrefsStore::Attempt {
    std::unique_ptr<PrefsStore> store;
    std::string error;
    bool damaged = false;
};

// The v2 form lets a connection close before its statements are finalized, so the order in which
// the members are destroyed does not matter.
void PrefsStore::DatabaseCloser::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

void PrefsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {}

PrefsStore::~PrefsStore() {
    if (!database_ || !HasUnflushedWrites()) return;
    // Nobody is left to tell but the log: the writes go with the store.
    if (std::string error = Flush(); !error.empty()) {
        LogError("the last writes to a closing preference store are lost: " + error);
    }
}

PrefsOpenResult PrefsStore::Open(const fs::path& file) {
    Attempt first = TryOpen(file);
    // Only damage leads on to the move. A locked or unreadable file is reported and stays where it
    // is.
    if (first.store || !first.damaged) return {std::move(first.store), std::move(first.error)};

    std::string moveError;
    // The failed try has already closed its handle, so no connection of its own holds the file
    // during the rename.
    fs::path aside = MoveAside(file, moveError);
    if (aside.empty()) return {nullptr, first.error + "; " + moveError};
    LogWarning("preference store " + file.string() + " is damaged (" + first.error + "); kept it as " + aside.string() +
               " and started an empty one");

    // There is no third try: an error here goes straight to the caller.
    Attempt fresh = TryOpen(file);
    return {std::move(fresh.store), std::move(fresh.error)};
}

PrefsStore::Attempt PrefsStore::TryOpen(const fs::path& file) {
    std::unique_ptr<PrefsStore> store(new PrefsStore(file));
    sqlite3* handle = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    store->database_.reset(handle);  // a failed open still hands back a handle that must be closed
    if (code != SQLITE_OK) return {nullptr, store->Failure("open"), false};
    sqlite3_extended_result_codes(handle, 1);
    // Lets SQLite wait up to 2 seconds for another connection's lock before it reports the
    // database as busy.
    sqlite3_busy_timeout(handle, 2000);

    // The order matters: Configure creates the table that the statements name, and preparing them
    // without it would fail. Each step runs only if the ones before it succeeded.
    std::string error = store->Configure();
    if (error.empty()) error = store->PrepareStatements();
    if (error.empty()) error = store->LoadEntries();
    if (!error.empty()) return {nullptr, std::move(error), store->damaged_};
    return {std::move(store), {}, false};
}

std::string PrefsStore::Configure() {
    std::string journalMode;
    if (std::string error = RunOnce("PRAGMA journal_mode=WAL", &journalMode); !error.empty()) return error;
    if (journalMode != "wal") LogWarning("preference store " + file_.string() + " runs in journal mode " + journalMode);
    // FULL makes a committed flush survive a power cut too, not only a killed process; flushes are rare.
    if (std::string error = RunOnce("PRAGMA synchronous=FULL"); !error.empty()) return error;

    std::string verdict;
    if (std::string error = RunOnce("PRAGMA quick_check", &verdict); !error.empty()) return error;
    if (verdict != "ok") {
        // quick_check reports damage as a row of text and not as an error code, so Failure would
        // not notice it and the flag is set here.
        damaged_ = true;
        return "preference store " + file_.string() + " failed its integrity check: " + verdict;
    }
    // No declared type on `value`: each value keeps the storage class it was written with, so the text "12"
    // stays a text and the integer 12 an integer.
    return RunOnce(
        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
}

std::string PrefsStore::PrepareStatements() {
    const std::pair<Statement*, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_,
         "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&remove_, "DELETE FROM preferences WHERE key = ?1"},
        {&removeAll_, "DELETE FROM preferences"},
    };
    for (const auto& [statement, sql] : statements) {
        if (std::string error = Prepare(*statement, sql); !error.empty()) return error;
    }
    return {};
}

std::string PrefsStore::LoadEntries() {
    Statement select;
    if (std::string error = Prepare(select, "SELECT key, value FROM preferences"); !error.empty()) return error;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
        // The length comes from SQLite and not from a closing zero, so a key with a zero byte
        // inside is kept whole.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER:
                entries_.emplace(std::move(key), static_cast<std::int64_t>(sqlite3_column_int64(select.get(), 1)));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
                auto size = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1));
                entries_.emplace(std::move(key), std::string(text, size));
                break;
            }
            // The row stays in the file, and its key reads as absent until it is set.
            default:
                LogWarning("preference store " + file_.string() + ": key " + key +
                           " holds neither text nor integer; ignored");
                break;
        }
    }
    // Any ending but SQLITE_DONE is a failure, and TryOpen then drops the half-filled store.
    return code == SQLITE_DONE ? std::string() : Failure("read its entries");
}

// A key of the other type counts as missing: after SetInt("level", 12), GetString("level", "none")
// gives "none".
std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::string(fallback);
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : std::string(fallback);
}

std::int64_t PrefsStore::GetInt(std::string_view key, std::int64_t fallback) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return fallback;
    const auto* number = std::get_if<std::int64_t>(&found->second);
    return number ? *number : fallback;
}

bool PrefsStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    // Replaces the type along with the value, so a key can turn from integer to text.
    entries_.insert_or_assign(std::string(key), std::string(value));
    MarkChanged(key);
}

void PrefsStore::SetInt(std::string_view key, std::int64_t value) {
    entries_.insert_or_assign(std::string(key), value);
    MarkChanged(key);
}

// Marked even when absent from memory: the file may hold a row of a kind this store does not load.
void PrefsStore::DeleteKey(std::string_view key) {
    if (auto found = entries_.find(key); found != entries_.end()) entries_.erase(found);
    MarkChanged(key);
}

void PrefsStore::DeleteAll() {
    entries_.clear();
    // Earlier marks are not needed once the whole table is to be cleared. Keys set afterwards are
    // marked again: DeleteAll followed by SetInt("b", 1) flushes as a clearing and then one
    // insert.
    changedKeys_.clear();
    clearFileFirst_ = true;
}

void PrefsStore::MarkChanged(std::string_view key) {
    // Only the name is kept and the value is looked up at the flush, so ten changes to one key
    // write one row.
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

std::string PrefsStore::Flush() {
    if (!HasUnflushedWrites()) return {};
    std::string error = WritePending();
    if (!error.empty()) {
        // Autocommit is 0 only while a transaction is open. SQLite ends it by itself after some
        // errors, and a rollback would then fail too.
        if (sqlite3_get_autocommit(database_.get()) == 0) Run(rollback_.get());
        LogWarning(error);
        // The marks stay, so the next Flush tries the same writes again.
        return error;
    }
    changedKeys_.clear();
    clearFileFirst_ = false;
    return {};
}

std::string PrefsStore::WritePending() {
    if (std::string error = Run(begin_.get()); !error.empty()) return error;
    // Clearing comes before the single keys, or it would delete the rows just written.
    if (clearFileFirst_) {
        if (std::string error = Run(removeAll_.get()); !error.empty()) return error;
    }
    for (const std::string& key : changedKeys_) {
        if (std::string error = WriteEntry(key); !error.empty()) return error;
    }
    return Run(commit_.get());
}

std::string PrefsStore::WriteEntry(const std::string& key) {
    auto found = entries_.find(key);
    // A marked key that is no longer in memory was deleted, so its row goes; otherwise the row is
    // inserted or overwritten.
    sqlite3_stmt* statement = found == entries_.end() ? remove_.get() : upsert_.get();
    // The bound texts live in entries_, unchanged until Run has stepped and reset the statement.
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (found != entries_.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            sqlite3_bind_text64(statement, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        } else {
            sqlite3_bind_int64(statement, 2, std::get<std::int64_t>(found->second));
        }
    }
    return Run(statement);
}

std::string PrefsStore::Prepare(Statement& statement, const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    int code = sqlite3_prepare_v2(database_.get(), sql, -1, &prepared, nullptr);
    // Stored before the code is checked, so the holder owns whatever came back.
    statement.reset(prepared);
    return code == SQLITE_OK ? std::string() : Failure("prepare its statements");
}

std::string PrefsStore::Run(sqlite3_stmt* statement) {
    int code = SQLITE_ROW;
    while (code == SQLITE_ROW) code = sqlite3_step(statement);
    // The message is taken before the reset, while the connection still describes this failure.
    std::string error = code == SQLITE_DONE ? std::string() : Failure("write");
    sqlite3_reset(statement);
    // Drops the pointers to the bound texts, which may change or be freed once the caller goes on.
    sqlite3_clear_bindings(statement);
    return error;
}

// For the set-up statements, which run once; `firstColumn` receives the first row's first column.
std::string PrefsStore::RunOnce(const char* sql, std::string* firstColumn) {
    Statement statement;
    if (std::string error = Prepare(statement, sql); !error.empty()) return error;
    int code = sqlite3_step(statement.get());
    // Only the first row is kept; the rest are stepped through so that the statement runs to its
    // end.
    if (code == SQLITE_ROW && firstColumn != nullptr) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        *firstColumn = text ? reinterpret_cast<const char*>(text) : "";
    }
    while (code == SQLITE_ROW) code = sqlite3_step(statement.get());
    return code == SQLITE_DONE ? std::string() : Failure("set up");
}

std::string PrefsStore::Failure(std::string_view action) {
    // SQLite keeps only the latest call's error, so this must run before anything else uses the
    // connection.
    int code = sqlite3_extended_errcode(database_.get());
    // Failed SQLite calls are reported through here, so damage met at any step of opening reaches
    // TryOpen.
    if (IsDamageCode(code)) damaged_ = true;
    return "preference store " + file_.string() + ": cannot " + std::string(action) + ": " +
           sqlite3_errmsg(database_.get());
}

}  // namespace platform
