#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace server::pay {

struct PhotoResult {
    std::optional<std::string> fileName;  // set when stored
    std::string refusal;                  // why not, otherwise
};

// Document photos as files in the KYC folder beside the database, under random names: the database keeps
// the name, the log never sees the picture, and the address of a photo cannot be guessed.
class KycPhotoStore {
public:
    // Two photos of this size in Base64, with the rest of an Aadhaar submission, still fit the web
    // listener's 10 MiB request, so that the largest photos the server stores can also reach it.
    static constexpr std::size_t kMaxPhotoBytes = 3 * 1024 * 1024;
    static constexpr const char* kMaxPhotoText = "3 MB";
    // Base64 of the largest photo, with room for a "data:image/png;base64," prefix.
    static constexpr std::size_t kMaxEncodedLength = (kMaxPhotoBytes + 2) / 3 * 4 + 64;

    explicit KycPhotoStore(std::string folder) : folder_(std::move(folder)) {}

    // Decodes, checks that it is a PNG of at most kMaxPhotoBytes, and writes it; the file name, or the reason
    // it was refused.
    PhotoResult Save(const std::string& base64) const;
    // Deletes a stored photo, for a submission refused after its first photo was written.
    void Remove(const std::string& fileName) const;
    // The bytes of a stored photo; nullopt for an unknown or malformed name.
    std::optional<std::string> Read(const std::string& fileName) const;
    static bool IsPng(const std::string& bytes);

private:
    std::string folder_;
};

}  // namespace server::pay
