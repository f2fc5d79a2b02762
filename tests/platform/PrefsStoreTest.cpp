/*
 * Tests a preference store kept in an SQLite file, with most cases following the same path: open,
 * change, flush, then open the file again to see what really arrived. Writes are pending in memory
 * until Flush or until the store is destroyed, so the scopes and reset() calls here are part of
 * the tests and not tidying. Failures are provoked for real, by limiting the file size, by
 * damaging the file and by killing a child process in the middle of its writes. Error and log
 * texts are also checked for not revealing stored values.
 */
#include "platform/PrefsStore.h"

#include "platform/Log.h"
#include "tests/platform/ScopedFileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that damaged files can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Asks SQLite itself, on a connection of its own, whether the file is sound.
std::string IntegrityVerdict(const fs::path& file) {
    // The verdict is "ok" for a sound file, otherwise the first problem SQLite lists. "cannot
    // open" also remains when the statement cannot be prepared or yields no row.
    sqlite3* database = nullptr;
    std::string verdict = "cannot open";
    // Without the create flag a missing file is an error, instead of becoming a new, empty and
    // perfectly sound database.
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after finalize, so it is copied into
            // the string here.
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    // Runs after a failed open too, because SQLite usually hands out a connection even then, and
    // it has to be released.
    sqlite3_close_v2(database);
    return verdict;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder and no store file.
class PrefsStoreTest : public ::testing::Test {
protected:
    // The failure is recorded with EXPECT because ASSERT cannot be used in a function that returns
    // a value. The test goes on and may get a null pointer, which is why callers assert on the
    // store before using it.
    std::unique_ptr<PrefsStore> OpenStore() {
        PrefsOpenResult opened = PrefsStore::Open(file_);
        EXPECT_TRUE(opened.ok()) << opened.error;
        return std::move(opened.store);
    }

    // Lists the files that a damaged store was moved to, recognised by the prefix of their name.
    std::vector<fs::path> FilesAside() const {
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) aside.push_back(entry.path());
        }
        return aside;
    }

    TemporaryFolder temporary_{"prefs"};
    // Refers to the path inside temporary_, and file_ is built from it. Members are initialised in
    // order of declaration, so these three must stay in this order.
    const fs::path& folder_ = temporary_.Path();
    const fs::path file_ = folder_ / "prefs.db";
};

// Keys and values are stored by length and by kind: NUL bytes survive in both, and the extremes of
// int64 come back unchanged.
TEST_F(PrefsStoreTest, KeepsTextsAndIntegersExactlyAcrossReopening) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"digits stay text", "12"},
        {"balance", "000"},
        {"record", R"({"isMusicOn":true,"isSfxOn":false})"},
        {"unicode", "\xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b \xf0\x9f\x8e\xb2"},
        {"nul inside", std::string("a\0b", 3)},
        {"long", std::string(200000, 'x')},
        {std::string("key\0with nul", 12), "v"},
    };
    const std::vector<std::pair<std::string, std::int64_t>> integers = {
        {"zero", 0},
        {"minus one", -1},
        {"largest", INT64_MAX},
        {"smallest", INT64_MIN},
    };
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const auto& [key, value] : texts) store->SetString(key, value);
        for (const auto& [key, value] : integers) store->SetInt(key, value);
        // Flushing here makes an error visible to the test. The flush at the end of the scope has
        // no way to return one.
        ASSERT_EQ(store->Flush(), "");
    }
    auto reopened = OpenStore();
    ASSERT_TRUE(reopened);
    for (const auto& [key, value] : texts) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reopened->GetString(key, "default"), value);
        // Reading with the wrong kind gives the caller's default. Nothing is converted, not even
        // the text "12".
        EXPECT_EQ(reopened->GetInt(key, 99), 99);
    }
    for (const auto& [key, value] : integers) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reopened->GetInt(key, 99), value);
        EXPECT_EQ(reopened->GetString(key, "default"), "default");
    }
    EXPECT_FALSE(reopened->HasKey("never written"));
    EXPECT_EQ(reopened->GetString("never written"), "");
    EXPECT_EQ(reopened->GetInt("never written"), 0);
}

// Every scenario starts from a flushed store holding the text "a" = "1" and the integer "n" = 5.
struct ChangeScenario {
    const char* label;
    std::function<void(PrefsStore&)> change;
    // The complete contents after the change, with the kind of each value. A key left out is
    // expected to be missing.
    std::map<std::string, std::variant<std::string, std::int64_t>> expected;
};

// Two views are compared for each change: the store that made it sees the result at once, while a
// second store opened on the same file still sees the old contents until the first one flushes.
TEST_F(PrefsStoreTest, ReadsSeeWritesAtOnceAndTheFileOnlyAfterFlush) {
    using Contents = std::map<std::string, std::variant<std::string, std::int64_t>>;
    const std::vector<ChangeScenario> scenarios = {
        {"add both kinds",
         [](PrefsStore& s) {
             s.SetString("b", "two");
             s.SetInt("c", 3);
         },
         Contents{{"a", "1"}, {"n", std::int64_t{5}}, {"b", "two"}, {"c", std::int64_t{3}}}},
        {"overwrite changes the kind",
         [](PrefsStore& s) {
             // The two keys swap kinds, so the old value must not remain readable under its former
             // kind.
             s.SetInt("a", 7);
             s.SetString("n", "five");
         },
         Contents{{"a", std::int64_t{7}}, {"n", "five"}}},
        {"delete one key", [](PrefsStore& s) { s.DeleteKey("a"); }, Contents{{"n", std::int64_t{5}}}},
        {"delete a missing key", [](PrefsStore& s) { s.DeleteKey("b"); }, Contents{{"a", "1"}, {"n", std::int64_t{5}}}},
        {"write then delete before flushing",
         [](PrefsStore& s) {
             // The later delete must cancel the pending write; otherwise the flush would bring "b"
             // into the file.
             s.SetString("b", "x");
             s.DeleteKey("b");
         },
         Contents{{"a", "1"}, {"n", std::int64_t{5}}}},
        {"delete all", [](PrefsStore& s) { s.DeleteAll(); }, Contents{}},
        {"delete all then write",
         [](PrefsStore& s) {
             s.SetString("b", "x");
             // The order matters: DeleteAll drops the pending "b" as well as the stored rows, but
             // not what is set after it.
             s.DeleteAll();
             s.SetInt("firsttime4", 1);
         },
         Contents{{"firsttime4", std::int64_t{1}}}},
    };
    // The comparison asks for these keys and nothing else, so a scenario that uses a new key has
    // to add it here or leftovers would go unnoticed.
    const std::vector<std::string> keysToLook = {"a", "n", "b", "c", "firsttime4"};
    auto expectContents = [&](const PrefsStore& store, const Contents& expected) {
        for (const std::string& key : keysToLook) {
            SCOPED_TRACE(key);
            auto found = expected.find(key);
            // An assertion inside a lambda leaves the lambda, not the test, so the remaining
            // checks of the scenario still run.
            ASSERT_EQ(store.HasKey(key), found != expected.end());
            if (found == expected.end()) continue;
            if (const auto* text = std::get_if<std::string>(&found->second))
                EXPECT_EQ(store.GetString(key, "?"), *text);
            else
                EXPECT_EQ(store.GetInt(key, -99), std::get<std::int64_t>(found->second));
        }
    };
    for (const ChangeScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        // SQLite may keep recent changes in the -wal file beside the database. All three go
        // together, so that nothing from the previous scenario reaches the new store.
        fs::remove(file_);
        fs::remove(fs::path(file_) += "-wal");
        fs::remove(fs::path(file_) += "-shm");
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetString("a", "1");
        store->SetInt("n", 5);
        ASSERT_EQ(store->Flush(), "");

        scenario.change(*store);
        expectContents(*store, scenario.expected);
        auto beforeFlush = OpenStore();
        ASSERT_TRUE(beforeFlush);
        expectContents(*beforeFlush, Contents{{"a", "1"}, {"n", std::int64_t{5}}});
        // The second store is closed before the first one writes, so its connection plays no part
        // in the flush.
        beforeFlush.reset();

        ASSERT_EQ(store->Flush(), "");
        EXPECT_FALSE(store->HasUnflushedWrites());
        auto afterFlush = OpenStore();
        ASSERT_TRUE(afterFlush);
        expectContents(*afterFlush, scenario.expected);
    }
}

// No Flush is called; the destructor at the end of the scope has to write the value.
TEST_F(PrefsStoreTest, ClosingTheStoreFlushesWhatIsPending) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("firstTimeLoad", 1);
    }
    auto reopened = OpenStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetInt("firstTimeLoad"), 1);
}

// A flush applies as a whole or not at all, and after a failure the pending changes stay in
// memory, so a later flush can succeed without the caller repeating them.
TEST_F(PrefsStoreTest, FailedFlushKeepsTheWritesForTheNextFlush) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetString("kept", "before");
    ASSERT_EQ(store->Flush(), "");

    // One MiB of value cannot fit under the 64 KiB limit set below, so the flush fails. The
    // "secret-" prefix makes a leak into the error text easy to find.
    const std::string large = "secret-" + std::string(1 << 20, 'v');
    store->SetString("large", large);
    // Joins the failing flush with a change that would fit by itself. If the store wrote its
    // changes one by one, "kept" could vanish from the file although Flush reported an error.
    store->DeleteKey("kept");
    std::string error;
    {
        // The limit ends with this block; the retry further down relies on that.
        ScopedFileSizeLimit limit(64 * 1024);
        error = store->Flush();
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    EXPECT_TRUE(store->HasUnflushedWrites());
    EXPECT_EQ(store->GetString("large"), large);
    // A separate store reads the file, because the first one already answers from its pending
    // changes, where "kept" is deleted.
    EXPECT_EQ(OpenStore()->GetString("kept"), "before");

    ASSERT_EQ(store->Flush(), "");
    // Closing first lets the integrity check look at a file with no other connection on it.
    store.reset();
    EXPECT_EQ(IntegrityVerdict(file_), "ok");
    auto reopened = OpenStore();
    EXPECT_EQ(reopened->GetString("large"), large);
    EXPECT_FALSE(reopened->HasKey("kept"));
}

// A destructor cannot return an error, so the log is the one place where the loss is seen. Exactly
// one error line is expected, and it must not contain the value.
TEST_F(PrefsStoreTest, ALastFlushThatFailsAtCloseIsAnErrorInTheLogWithoutTheValue) {
    std::vector<std::string> errors;
    // The sink writes to errors through a reference, so the vector is declared before it and
    // outlives it.
    ScopedLogSink sink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetString("large", "secret-" + std::string(1 << 20, 'v'));
    {
        ScopedFileSizeLimit limit(64 * 1024);
        // Destroying the store inside the limited block makes its final flush fail.
        store.reset();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("last writes to a closing preference store are lost"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("secret"), std::string::npos) << errors[0];
    EXPECT_FALSE(OpenStore()->HasKey("large"));
}

TEST_F(PrefsStoreTest, RowsOfAnotherKindAreNotReadButCanBeDeleted) {
    // Opening and closing once creates the file with its table, so that rows can be inserted into
    // it from outside.
    OpenStore().reset();
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A fraction and a blob are kinds that the store's own setters do not write, so they are put
    // in with plain SQL.
    ASSERT_EQ(sqlite3_exec(database, "INSERT INTO preferences VALUES ('ratio', 0.5), ('blob', x'00ff')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(database);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Such a row counts as missing and reads give the default, yet DeleteKey must still remove it
    // from the file.
    EXPECT_FALSE(store->HasKey("ratio"));
    EXPECT_EQ(store->GetString("blob", "default"), "default");
    store->DeleteKey("ratio");
    store->DeleteKey("blob");
    ASSERT_EQ(store->Flush(), "");
    store.reset();

    std::vector<std::string> warnings;
    // Lines of any level are collected, so reopening after the deletes has to be completely
    // silent.
    ScopedLogSink sink([&](LogLevel, std::string_view line) { warnings.emplace_back(line); });
    EXPECT_TRUE(OpenStore());
    // front() is evaluated only when the expectation fails, which means the vector has an element
    // by then.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

struct Damage {
    const char* label;
    // Receives the path of the store file, in an empty folder, and leaves a broken file there.
    std::function<void(const fs::path&)> inflict;
};

// A damaged file must not block the program or be thrown away: it is renamed with its bytes
// intact, a warning says where it went, and an empty, working store takes its place.
TEST_F(PrefsStoreTest, DamagedFileIsKeptAsideAndReplacedByAnEmptyStore) {
    auto writeManyPages = [&] {
        auto store = OpenStore();
        // 400 values of 100 bytes are at least 40,000 bytes, about ten pages of 4096, so the file
        // is long enough for both kinds of damage below.
        for (int i = 0; i < 400; ++i) store->SetString("key " + std::to_string(i), std::string(100, 'v'));
        ASSERT_EQ(store->Flush(), "");
    };
    const std::vector<Damage> damages = {
        {"not a database",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << "these are not the bytes of a database";
         }},
        {"overwritten table page",
         [&](const fs::path& file) {
             writeManyPages();
             // Opening for reading and writing keeps the existing content; an output stream alone
             // would truncate the file to nothing.
             std::fstream page(file, std::ios::binary | std::ios::in | std::ios::out);
             // With pages of 4096 bytes this skips the first page, so the file still starts with a
             // valid database header and the damage lies behind it.
             page.seekp(4096);
             page << std::string(4096, '\x5a');
         }},
        {"cut short",
         [&](const fs::path& file) {
             writeManyPages();
             // Keeps 12,288 bytes, less than the values alone need, so the header describes more
             // pages than the file has.
             fs::resize_file(file, 4096 * 3);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        temporary_.Empty();
        damage.inflict(file_);
        // Taken before the store is opened, since afterwards the path holds the new database.
        std::string damagedBytes = ReadFile(file_);

        std::vector<std::string> warnings;
        PrefsOpenResult opened;
        {
            // The sink lives just for the call to Open, so the warnings checked below come from
            // the recovery and not from later use.
            ScopedLogSink sink([&](LogLevel level, std::string_view line) {
                if (level >= LogLevel::Warning) warnings.emplace_back(line);
            });
            opened = PrefsStore::Open(file_);
        }
        ASSERT_TRUE(opened.ok()) << opened.error;
        EXPECT_FALSE(opened.store->HasKey("key 1"));
        ASSERT_EQ(FilesAside().size(), 1u);
        EXPECT_EQ(ReadFile(FilesAside()[0]), damagedBytes);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings[0].find(FilesAside()[0].string()), std::string::npos) << warnings[0];

        opened.store->SetString("after", "works");
        ASSERT_EQ(opened.store->Flush(), "");
        // The store is closed before the file is examined and opened again.
        opened.store.reset();
        EXPECT_EQ(IntegrityVerdict(file_), "ok");
        EXPECT_EQ(OpenStore()->GetString("after"), "works");
    }
}

// Neither a missing parent folder nor a folder in place of the file counts as damage: the open
// fails with the path in its message, and nothing is moved aside or replaced.
TEST_F(PrefsStoreTest, OpenFailureIsAnErrorNamingTheFile) {
    fs::create_directories(folder_ / "a-folder");
    for (const fs::path& target : {folder_ / "missing" / "prefs.db", folder_ / "a-folder"}) {
        SCOPED_TRACE(target.string());
        PrefsOpenResult opened = PrefsStore::Open(target);
        EXPECT_FALSE(opened.ok());
        EXPECT_NE(opened.error.find(target.string()), std::string::npos) << opened.error;
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "a-folder"));
    EXPECT_TRUE(FilesAside().empty());
}

// A child process writes key i = i, flushing every few writes and telling the parent each index it has
// flushed; the parent kills it mid-stream. Whatever was reported flushed must be in the reopened store.
std::optional<int> ReadReport(int pipe, int timeoutMs) {
    pollfd ready{pipe, POLLIN, 0};
    // Zero means the time ran out and a negative result means an error; both count as no report.
    if (::poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
    int index = 0;
    // Once the writing end is closed everywhere, poll returns at once and read gives 0 bytes, so
    // the end of the stream is nullopt as well.
    if (::read(pipe, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) return std::nullopt;
    return index;
}

// Runs in the forked child and leaves through _exit, so the test framework's state and exit
// handlers copied from the parent are not run a second time. The codes 2, 3 and 4 tell a failed
// open, flush and report apart.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int reportPipe) {
    PrefsOpenResult opened = PrefsStore::Open(file);
    if (!opened.ok()) ::_exit(2);
    for (int i = 0; i < 1000000; ++i) {
        opened.store->SetInt("key " + std::to_string(i), i);
        // Flushes after the indexes 4, 9, 14 and so on, so that each flush covers five keys.
        if (i % 5 != 4) continue;
        if (!opened.store->Flush().empty()) ::_exit(3);
        // The report must follow the flush. Sent earlier, it could promise keys that the kill then
        // prevents from being written.
        if (::write(reportPipe, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
    }
    ::_exit(0);
}

// The different numbers of reports move the kill to different stages of the file's growth. This
// covers the death of the process, not a loss of power.
TEST_F(PrefsStoreTest, FlushedWritesSurviveTheProcessBeingKilled) {
    for (int reportsBeforeKill : {3, 20, 60}) {
        SCOPED_TRACE(reportsBeforeKill);
        temporary_.Empty();
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            WriteUntilKilled(file_, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);

        // Holds the highest index known to be flushed. Reports still in the pipe after the kill
        // are read as well, until the end of the stream; that end can come only because the parent
        // has closed its own copy of the writing end.
        int lastFlushed = -1;
        for (int reports = 0; reports < reportsBeforeKill; ++reports) {
            std::optional<int> index = ReadReport(pipeEnds[0], 10000);
            if (!index) break;
            lastFlushed = *index;
        }
        ::kill(child, SIGKILL);
        while (std::optional<int> index = ReadReport(pipeEnds[0], 10000)) lastFlushed = *index;
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself was not interrupted, so the run would prove nothing; its
        // status then carries the exit code.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;
        // Three reports are 4, 9 and 14, so the last index is at least 5 * 3 - 1 = 14. It may be
        // higher, since the child goes on writing until the signal arrives.
        ASSERT_GE(lastFlushed, 5 * reportsBeforeKill - 1);

        EXPECT_EQ(IntegrityVerdict(file_), "ok");
        auto reopened = OpenStore();
        ASSERT_TRUE(reopened);
        // Checks up to the last report and no further: a later flush may or may not have finished
        // before the kill, and both are correct.
        for (int i = 0; i <= lastFlushed; ++i) {
            ASSERT_EQ(reopened->GetInt("key " + std::to_string(i), -1), i) << "key " << i;
        }
        // An interrupted write must be recovered in place and not mistaken for a damaged file.
        EXPECT_TRUE(FilesAside().empty());
    }
}

}  // namespace
}  // namespace platform
