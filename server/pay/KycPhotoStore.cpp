/*
 * Keeps pictures as files named by 32 random hex digits and ".png". Save turns Base64 text into
 * such a file and returns the name, while Read and Remove accept only names of that form. Nothing
 * is held in memory between calls but the folder.
 */
#include "server/pay/KycPhotoStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "server/auth/Secrets.h"
#include "server/http/InputRules.h"

namespace server::pay {

namespace {

constexpr std::string_view kDataPrefix = "data:image/png;base64,";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The first character that is not lower-case hex must be the dot at index 32. A slash can
// therefore not occur, and the path built from the name stays in the folder.
bool IsPhotoName(const std::string& name) {
    constexpr std::string_view suffix = ".png";
    if (name.size() != 32 + suffix.size() || name.substr(32) != suffix) return false;
    return name.find_first_not_of("0123456789abcdef") == 32;
}

}  // namespace

// The signature takes bytes 0 to 7 and the chunk length 8 to 11, so the type is at 12. Signature
// and IHDR chunk make 8 + 4 + 4 + 13 + 4 = 33 bytes, and something must follow them.
bool KycPhotoStore::IsPng(const std::string& bytes) {
    // The signature, then the IHDR chunk that every PNG starts with.
    return bytes.size() > 33 && std::string_view(bytes).substr(0, 8) == kPngSignature &&
           std::string_view(bytes).substr(12, 4) == "IHDR";
}

PhotoResult KycPhotoStore::Save(const std::string& base64) const {
    std::string_view text = base64;
    if (text.substr(0, kDataPrefix.size()) == kDataPrefix) text.remove_prefix(kDataPrefix.size());
    if (text.empty()) return PhotoResult{std::nullopt, "Please choose a photo of the document"};
    const std::string tooLarge = std::string("The photo is larger than ") + kMaxPhotoText;
    // Bounds the work before decoding. The limit has 64 characters to spare for the prefix, so
    // text without one can still decode to slightly too much; hence the second check on the bytes.
    if (text.size() > kMaxEncodedLength) return PhotoResult{std::nullopt, tooLarge};
    const auto bytes = auth::Secrets::FromBase64(text);
    if (!bytes) return PhotoResult{std::nullopt, "The photo is not valid Base64"};
    if (bytes->size() > kMaxPhotoBytes) return PhotoResult{std::nullopt, tooLarge};
    if (!IsPng(*bytes)) return PhotoResult{std::nullopt, "The photo must be a PNG picture"};
    const std::string name = auth::Secrets::Hex(auth::Secrets::RandomBytes(16)) + ".png";
    const std::string path = folder_ + "/" + name;
    // O_EXCL makes a name that already exists fail instead of overwriting another photo.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file < 0) return PhotoResult{std::nullopt, "The photo could not be stored, please try again"};
    const bool written =
        ::write(file, bytes->data(), bytes->size()) == static_cast<ssize_t>(bytes->size()) && ::fsync(file) == 0;
    ::close(file);
    // A short write or a failed fsync counts as failure, and the partial file is removed so that
    // no name is returned for it.
    if (!written) {
        ::unlink(path.c_str());
        return PhotoResult{std::nullopt, "The photo could not be stored, please try again"};
    }
    return PhotoResult{name, ""};
}

void KycPhotoStore::Remove(const std::string& fileName) const {
    if (IsPhotoName(fileName)) ::unlink((folder_ + "/" + fileName).c_str());
}

std::optional<std::string> KycPhotoStore::Read(const std::string& fileName) const {
    if (!IsPhotoName(fileName)) return std::nullopt;
    std::ifstream file(folder_ + "/" + fileName, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace server::pay
