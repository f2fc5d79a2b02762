/*
 * Prepares the program's data folder and checks which path is chosen, what gets created and with
 * which modes. A path given by the caller comes first, then an absolute XDG_DATA_HOME, then a
 * default below HOME; with none of these the result is an error. The environment is passed in as a
 * lookup function, so the tests never change the real variables. Umask and current folder do
 * belong to the process, so tests that change them restore them before asserting.
 */
#include "platform/DataFolder.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and drops the file type; a path that cannot be examined gives 0.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class DataFolderTest : public ::testing::Test {
protected:
    // The returned function owns its copy of the map, so it stays usable after the argument is
    // gone. An unset name gives nullopt, which is distinct from a variable set to an empty string.
    EnvironmentLookup Environment(std::map<std::string, std::string> variables) const {
        return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
            auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
    }

    TemporaryFolder temporary_{"datafolder"};
    const fs::path& root_ = temporary_.Path();
};

struct LocationCase {
    const char* label;
    std::map<std::string, std::string> variables;  // values starting with '/' are placed under the test root
    const char* expectedBelowRoot;                 // empty when no folder can be chosen
};

TEST_F(DataFolderTest, ChoosesTheFolderFromTheEnvironment) {
    const std::vector<LocationCase> cases = {
        {"data home set", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home"}}, "xdg/quilla-ludo"},
        {"data home empty", {{"XDG_DATA_HOME", ""}, {"HOME", "/home"}}, "home/.local/share/quilla-ludo"},
        {"data home relative", {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home"}}, "home/.local/share/quilla-ludo"},
        {"only home", {{"HOME", "/home"}}, "home/.local/share/quilla-ludo"},
        {"home empty", {{"HOME", ""}}, ""},
        {"nothing set", {}, ""},
    };
    for (const LocationCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        std::map<std::string, std::string> variables;
        for (const auto& [name, value] : testCase.variables) {
            // The leading slash is cut off because joining an absolute path would replace root_
            // altogether: "/xdg" becomes "xdg" below the root. Empty and relative values pass
            // unchanged, since those cases test exactly that form.
            variables[name] = !value.empty() && value[0] == '/' ? (root_ / value.substr(1)).string() : value;
        }
        DataFolderResult result = DataFolder::Prepare({}, Environment(variables));
        // With no usable variable the error must point the user to the --data-dir option.
        if (*testCase.expectedBelowRoot == '\0') {
            EXPECT_FALSE(result.ok());
            EXPECT_NE(result.error.find("--data-dir"), std::string::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.path, root_ / testCase.expectedBelowRoot);
        EXPECT_TRUE(fs::is_directory(result.path));
    }
}

TEST_F(DataFolderTest, GivenPathWinsAndIsMadeAbsolute) {
    auto environment = Environment({{"XDG_DATA_HOME", (root_ / "xdg").string()}});
    // Joining an empty part adds a trailing separator, which the returned path must not have:
    // ".../custom/" comes back as ".../custom".
    DataFolderResult given = DataFolder::Prepare(root_ / "custom" / "", environment);
    ASSERT_TRUE(given.ok()) << given.error;
    EXPECT_EQ(given.path, root_ / "custom");
    // The folder that lost the choice must not be created as a side effect.
    EXPECT_FALSE(fs::exists(root_ / "xdg"));

    fs::path previous = fs::current_path();
    fs::current_path(root_);
    DataFolderResult relative = DataFolder::Prepare("relative/data", environment);
    fs::current_path(previous);
    ASSERT_TRUE(relative.ok()) << relative.error;
    EXPECT_EQ(relative.path, root_ / "relative" / "data");
    EXPECT_TRUE(fs::is_directory(relative.path));
}

TEST_F(DataFolderTest, CreatesMissingFoldersOwnerOnlyWhateverTheUmask) {
    // The name uses the mask in decimal, so 0, 022 and 077 give home-0, home-18 and home-63. Each
    // pass therefore starts with nothing created.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        fs::path home = root_ / ("home-" + std::to_string(mask));
        mode_t previous = ::umask(mask);
        DataFolderResult result = DataFolder::Prepare({}, Environment({{"HOME", home.string()}}));
        ::umask(previous);
        ASSERT_TRUE(result.ok()) << result.error;
        // Parents count too: a plain mkdir with mode 0777 under umask 022 would leave them at
        // 0755, readable by others.
        for (const fs::path& created : {home, home / ".local", home / ".local" / "share", result.path}) {
            EXPECT_EQ(ModeOf(created), 0700u) << created;
        }
    }
}

TEST_F(DataFolderTest, LeavesTheModeOfAnExistingFolder) {
    fs::path existing = root_ / "existing";
    fs::create_directory(existing);
    ::chmod(existing.c_str(), 0755);
    // The folder has mode 0755 here, and Prepare must accept it without tightening it to 0700.
    DataFolderResult result = DataFolder::Prepare(existing);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(ModeOf(existing), 0755u);
}

TEST_F(DataFolderTest, FailsWithTheFolderNamedWhenItCannotBeAFolder) {
    fs::path file = root_ / "plain-file";
    std::ofstream(file) << "not a folder";
    // Fails once at the target itself and once at a parent of the target; the error must contain
    // the plain file's path in both cases.
    for (const fs::path& target : {file, file / "below"}) {
        SCOPED_TRACE(target.string());
        DataFolderResult result = DataFolder::Prepare(target);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.path.empty());
        EXPECT_NE(result.error.find(file.string()), std::string::npos) << result.error;
    }
    EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
}  // namespace platform
