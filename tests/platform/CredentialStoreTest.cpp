/*
 * Writes, reads and clears secrets kept one to a file, inside a temporary folder that each test
 * gets anew. Write and Clear return an empty string on success, while Read returns a value and an
 * error, so an absent entry (empty value, no error) differs from one that cannot be read. The
 * tests also look at the file's mode, at what else lies in the folder and at the wording of
 * errors, which must name the file but never the secret.
 */
#include "platform/CredentialStore.h"

#include "platform/Log.h"
#include "tests/platform/ScopedFileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class CredentialStoreTest : public ::testing::Test {
protected:
    std::vector<std::string> FolderListing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        return names;
    }

    // Must stay declared before folder_, which is a reference taken from it during construction.
    TemporaryFolder temporary_{"credential"};
    const fs::path& folder_ = temporary_.Path();
};

// Gives the permission bits without the file type, or 0 when the path cannot be examined, which no
// expected mode here equals.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TEST_F(CredentialStoreTest, EntryIsOwnerOnlyWhateverTheUmaskOrTheFileBefore) {
    struct ModeCase {
        const char* label;
        mode_t umask;
        std::optional<mode_t> existingMode;
    };
    const std::vector<ModeCase> cases = {
        {"new file, open umask", 0, std::nullopt},
        {"new file, usual umask", 022, std::nullopt},
        {"replaces a world-readable file", 022, 0644},
        {"replaces a group-writable file", 0, 0664},
    };
    for (const ModeCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        fs::path file = folder_ / "password";
        // Each case starts without a file, so the mode left by the case before cannot decide the
        // result.
        fs::remove(file);
        if (testCase.existingMode) {
            std::ofstream(file) << "older";
            ::chmod(file.c_str(), *testCase.existingMode);
        }
        CredentialStore store(file);
        // The umask belongs to the whole process. It is put back before the assertions, since a
        // failing ASSERT returns from the test at once.
        mode_t previous = ::umask(testCase.umask);
        std::string error = store.Write("s3cret");
        ::umask(previous);
        ASSERT_EQ(error, "");
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(store.Read().value, "s3cret");
    }
}

TEST_F(CredentialStoreTest, KeepsAnyTextExactly) {
    CredentialStore store(folder_ / "password");
    // The text with the nul needs its length of 10 (3 + 1 + 6), as the constructor would otherwise
    // stop at the nul and leave only "nul".
    for (const std::string& value :
         {std::string("p@ss w0rd"), std::string(""), std::string("line\nbreak\r\n"), std::string("nul\0inside", 10),
          std::string("\xe0\xa4\xb2\xf0\x9f\x8e\xb2"), std::string(10000, 'k')}) {
        SCOPED_TRACE(value.size());
        ASSERT_EQ(store.Write(value), "");
        CredentialReadResult read = store.Read();
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.value, value);
    }
}

TEST_F(CredentialStoreTest, FailedWriteLeavesTheOldEntryWholeAndNoLitter) {
    CredentialStore store(folder_ / "password");
    ASSERT_EQ(store.Write("old-secret"), "");
    // At 11 + 4096 = 4107 bytes this is far over the 64-byte limit set below, so the write cannot
    // complete.
    const std::string newValue = "new-secret-" + std::string(4096, 'n');

    std::vector<std::string> lines;
    std::string error;
    {
        // The log sink and the size limit both end with this block, so the reads and checks that
        // follow run under normal conditions.
        ScopedLogSink sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
        ScopedFileSizeLimit limit(64);
        error = store.Write(newValue);
    }
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(store.File().string()), std::string::npos) << error;
    EXPECT_EQ(store.Read().value, "old-secret");
    // A leftover partial or temporary file would appear here as a second name.
    EXPECT_EQ(FolderListing(), std::vector<std::string>{"password"});
    // Old and new values both contain "secret", so one search over the log lines and the returned
    // error finds a leak of either.
    lines.push_back(error);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST_F(CredentialStoreTest, ClearedOrNeverWrittenEntryReadsEmpty) {
    CredentialStore store(folder_ / "password");
    CredentialReadResult never = store.Read();
    EXPECT_TRUE(never.ok()) << never.error;
    EXPECT_EQ(never.value, "");

    ASSERT_EQ(store.Write("s3cret"), "");
    ASSERT_EQ(store.Clear(), "");
    CredentialReadResult cleared = store.Read();
    EXPECT_TRUE(cleared.ok()) << cleared.error;
    EXPECT_EQ(cleared.value, "");
    EXPECT_FALSE(fs::exists(store.File()));
    // Clearing an entry that is already gone counts as success.
    EXPECT_EQ(store.Clear(), "");
}

TEST_F(CredentialStoreTest, TwoFilesHoldTwoEntries) {
    CredentialStore first(folder_ / "first"), second(folder_ / "second");
    ASSERT_EQ(first.Write("one"), "");
    ASSERT_EQ(second.Write("two"), "");
    ASSERT_EQ(first.Clear(), "");
    EXPECT_EQ(first.Read().value, "");
    EXPECT_EQ(second.Read().value, "two");
}

TEST_F(CredentialStoreTest, UnreachableFileIsAnErrorNamingItButNotTheValue) {
    fs::create_directory(folder_ / "a-folder");
    CredentialStore inMissingFolder(folder_ / "missing" / "password");
    std::string writeError = inMissingFolder.Write("s3cret");
    EXPECT_NE(writeError.find(inMissingFolder.File().string()), std::string::npos) << writeError;
    EXPECT_EQ(writeError.find("s3cret"), std::string::npos) << writeError;

    // A path that exists but is a folder must give an error, unlike a missing file, which reads as
    // empty.
    CredentialReadResult folderRead = CredentialStore(folder_ / "a-folder").Read();
    EXPECT_FALSE(folderRead.ok());
    EXPECT_NE(folderRead.error.find("a-folder"), std::string::npos) << folderRead.error;
}

}  // namespace
}  // namespace platform
