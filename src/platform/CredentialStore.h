#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The entry's text, or why it could not be read. A missing entry reads as the empty text, without error.
struct CredentialReadResult {
    std::string value;
    std::string error;

    bool ok() const { return error.empty(); }
};

// One protected text entry (the account password) in a file only its owner may read or write (mode 0600).
// Each write replaces the file atomically: the old entry stays whole until the new one is on disk. The
// entry's text never appears in a log line or an error text; errors name the file only.
class CredentialStore {
public:
    explicit CredentialStore(std::filesystem::path file) : file_(std::move(file)) {}

    CredentialReadResult Read() const;

    // Both return an empty text on success, else the reason.
    [[nodiscard]] std::string Write(std::string_view value) const;
    [[nodiscard]] std::string Clear() const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path Folder() const;
    std::string Failure(std::string_view action, int error) const;
    std::string SyncFolder() const;
    std::string WriteTemporary(const std::string& temporary, int descriptor, std::string_view value) const;

    std::filesystem::path file_;
};

}  // namespace platform
