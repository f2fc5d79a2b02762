/*
 * Has mkdtemp create a uniquely named folder, so tests running side by side never share one, and
 * deletes it at destruction.
 */
#include "tests/server/TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace server::testing {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-server-test-XXXXXX").string();
    // Replaces the X characters in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace server::testing
