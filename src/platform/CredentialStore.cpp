#include "platform/CredentialStore.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Writes every byte, going on after partial writes and interruptions; returns 0 or the errno.
int WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Reads to the end of the file; returns 0 or the errno.
int ReadAll(int descriptor, std::string& bytes) {
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

CredentialReadResult CredentialStore::Read() const {
    int descriptor = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) return {};
    if (descriptor < 0) return {{}, Failure("open it", errno)};
    CredentialReadResult result;
    int error = ReadAll(descriptor, result.value);
    ::close(descriptor);
    if (error != 0) return {{}, Failure("read it", error)};
    return result;
}

std::string CredentialStore::Write(std::string_view value) const {
    // The temporary sits in the same folder so that the rename replaces the entry in one step.
    std::string temporary = (Folder() / ("." + file_.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return Failure("create a temporary file beside it", errno);
    if (std::string error = WriteTemporary(temporary, descriptor, value); !error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), file_.c_str()) != 0) {
        std::string error = Failure("replace it", errno);
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncFolder();
}

std::string CredentialStore::Clear() const {
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT) return Failure("remove it", errno);
    return SyncFolder();
}

// Mode 0600 whatever the umask, the value, then the bytes forced to disk; closes the descriptor.
std::string CredentialStore::WriteTemporary(const std::string& temporary, int descriptor,
                                            std::string_view value) const {
    int error = ::fchmod(descriptor, 0600) != 0 ? errno : 0;
    if (error == 0) error = WriteAll(descriptor, value);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0) return {};
    return Failure("write the temporary file " + temporary, error);
}

// Makes the rename itself durable: without it a power cut could bring back the old entry, or none.
std::string CredentialStore::SyncFolder() const {
    int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Failure("open its folder", errno);
    int error = ::fsync(folder) != 0 ? errno : 0;
    ::close(folder);
    return error == 0 ? std::string() : Failure("sync its folder", error);
}

std::filesystem::path CredentialStore::Folder() const {
    std::filesystem::path folder = file_.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string CredentialStore::Failure(std::string_view action, int error) const {
    std::string reason =
        "credential file " + file_.string() + ": cannot " + std::string(action) + ": " + std::strerror(error);
    LogWarning(reason);
    return reason;
}

}  // namespace platform
