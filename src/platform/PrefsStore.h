#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PrefsStore;

// The opened store, or why it could not be opened.
struct PrefsOpenResult {
    std::unique_ptr<PrefsStore> store;
    std::string error;

    bool ok() const { return store != nullptr; }
};

// The key-value preference store: texts and integers by key, in an SQLite file. Like a phone's preference
// store it holds every entry in memory; writes change the memory at once (reads see them) and reach the file
// together, in one transaction, at Flush(). A key holds a text or an integer: reading it as the other kind
// gives the default. Main thread only.
class PrefsStore {
public:
    // Opens or creates the store file. A file that is not a sound database is kept aside under a
    // "<name>.corrupt-<n>" name, logged, and replaced by an empty store; other failures are an error value.
    static PrefsOpenResult Open(const std::filesystem::path& file);

    // Flushes what is still unflushed, as a phone's store does when the app quits.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    bool HasKey(std::string_view key) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int64_t value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Makes every write so far durable. Returns an empty text on success, else the reason (which never
    // carries a stored value); the writes then stay pending, and readable, for the next flush.
    [[nodiscard]] std::string Flush();
    bool HasUnflushedWrites() const { return clearFileFirst_ || !changedKeys_.empty(); }

    const std::filesystem::path& File() const { return file_; }

private:
    struct DatabaseCloser {
        void operator()(sqlite3* database) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    using Value = std::variant<std::string, std::int64_t>;

    struct Attempt;
    static Attempt TryOpen(const std::filesystem::path& file);

    explicit PrefsStore(std::filesystem::path file);
    std::string Prepare(Statement& statement, const char* sql);
    std::string Configure();
    std::string PrepareStatements();
    std::string LoadEntries();
    std::string WritePending();
    std::string WriteEntry(const std::string& key);
    std::string Run(sqlite3_stmt* statement);
    std::string RunOnce(const char* sql, std::string* firstColumn = nullptr);
    std::string Failure(std::string_view action);
    void MarkChanged(std::string_view key);

    std::filesystem::path file_;
    Database database_;
    Statement begin_, commit_, rollback_, upsert_, remove_, removeAll_;
    std::map<std::string, Value, std::less<>> entries_;
    std::set<std::string, std::less<>> changedKeys_;
    bool clearFileFirst_ = false;  // DeleteAll since the last flush: the file's rows go before the changed keys
    bool damaged_ = false;         // the file itself is unsound, as opposed to unreachable or busy
};

}  // namespace platform
