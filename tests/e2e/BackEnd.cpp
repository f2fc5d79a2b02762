#include "BackEnd.h"

#include <csignal>

namespace {

// The port in a log line such as "... listening on http://127.0.0.1:41234 ...", or 0.
std::uint16_t PortAfter(const std::string& line, const std::string& marker) {
    std::size_t at = line.find(marker);
    if (at == std::string::npos) return 0;
    std::size_t start = at + marker.size();
    std::size_t end = start;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    return end > start ? static_cast<std::uint16_t>(std::stoi(line.substr(start, end - start))) : 0;
}

}  // namespace

BackEnd::BackEnd(const std::filesystem::path& folder) {
    process_ = std::make_unique<testsupport::ChildProcess>(testsupport::ChildProcess::Options{
        {QUILLA_SERVER_PROGRAM, "--db", (folder / "quilla.db").string(), "--http-port", "0", "--game-port", "0"}, {}, {}, false, true});
    while (httpPort_ == 0 || gamePort_ == 0) {
        std::optional<std::string> line = process_->ReadLine(std::chrono::seconds(20));
        if (!line) {
            failure_ = "quilla-server did not say where it listens";
            httpPort_ = 0;
            return;
        }
        if (line->find("game server") != std::string::npos) {
            gamePort_ = PortAfter(*line, "127.0.0.1:");
        } else if (std::uint16_t port = PortAfter(*line, "listening on http://127.0.0.1:")) {
            httpPort_ = port;
        }
    }
}

BackEnd::~BackEnd() {
    process_->Kill(SIGTERM);
    process_->Wait(std::chrono::seconds(10));
}
