/*
 * Starts redis-server on a Unix socket in a temporary folder and waits until it takes connections.
 * The constructor makes the folder once, and the socket's path stays the same through every Stop
 * and Restart. Launch records its outcome in the start error, so after a Restart that text
 * describes the latest attempt.
 */
#include "RedisServer.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace testsupport {

namespace {

bool Accepts(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socket < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field, so the zero from the initializer still ends the
    // path.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool isAccepted = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return isAccepted;
}

// The program as the PATH finds it: the child process runs a path, not a name.
std::string RedisProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // For "/usr/local/bin:/usr/bin" the first folder is characters 0 to 13 and the second starts
    // at 15. The last one has no colon, so end becomes the size, 23, and start = 24 ends the loop.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/redis-server";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    // If nothing is there either, the child exits with 127 and Launch stops waiting early.
    return "/usr/bin/redis-server";
}

}  // namespace

RedisServer::RedisServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-redis-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        startError_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    socketPath_ = folder_ + "/redis.sock";
    Launch();
}

RedisServer::~RedisServer() {
    Stop();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool RedisServer::Launch() {
    ChildProcess::Options options;
    options.arguments = {RedisProgram(), "--port",      "0",  "--unixsocket", socketPath_, "--unixsocketperm",
                         "700",          "--save",      "",   "--appendonly", "no",        "--dir",
                         folder_,        "--daemonize", "no", "--loglevel",   "warning"};
    process_ = std::make_unique<ChildProcess>(options);
    if (!process_->Started()) {
        startError_ = "cannot start redis-server";
        return false;
    }
    // Bounded: a server that never listens fails the test instead of hanging it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (Accepts(socketPath_)) {
            startError_.clear();
            return true;
        }
        // Serves as the pause between attempts, up to 200 times 25 ms or 5 seconds in all, and
        // ends the loop at once when the server has died.
        if (process_->Wait(std::chrono::milliseconds(25))) break;
    }
    startError_ = "redis-server did not accept connections on " + socketPath_;
    return false;
}

void RedisServer::Stop() {
    if (!process_) return;
    process_->Kill(SIGKILL);
    process_->Wait();
    process_.reset();
    // A killed server cannot remove its own socket file.
    std::filesystem::remove(socketPath_);
}

bool RedisServer::Restart() {
    Stop();
    return Launch();
}

}  // namespace testsupport
