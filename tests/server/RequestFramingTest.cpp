// Where a request's body ends must be beyond doubt: a body that one reader takes for the start of the
// next request lets its bytes run as a request nobody sent through the front door. Only a Content-Length
// alone or one Transfer-Encoding of exactly "chunked" is read; every other framing is refused with 400 and
// the connection closed, so the bytes after the header never run.
#include <gtest/gtest.h>

#include <mutex>

#include "server/net/HttpServer.h"
#include "tests/server/RawConnection.h"

namespace server::net {
namespace {

using server::testing::RawConnection;

// A request that must never run: if it does, the handler sees its path.
const std::string kSmuggled = "GET /smuggled HTTP/1.1\r\nHost: a\r\n\r\n";
// The request after a well-framed first one, which must run.
const std::string kNext = "GET /next HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
// "{}" as one chunk, then the last chunk.
const std::string kChunkedBody = "2\r\n{}\r\n0\r\n\r\n";

struct FramingCase {
    const char* name;
    std::string version;
    std::string framing;               // the header lines that say how long the body is
    std::string after;                 // the bytes sent after the header
    std::vector<std::string> handled;  // what the handler must see, "path body" in order
    std::vector<int> statuses;         // the answers, in order
};

void PrintTo(const FramingCase& framing, std::ostream* out) { *out << framing.name; }

const std::vector<std::string> kNothingHandled;
const std::vector<std::string> kBothHandled = {"/first {}", "/next "};

const FramingCase kCases[] = {
    {"ContentLengthAlone", "HTTP/1.1", "Content-Length: 2\r\n", "{}" + kNext, kBothHandled, {200, 200}},
    {"Chunked", "HTTP/1.1", "Transfer-Encoding: chunked\r\n", kChunkedBody + kNext, kBothHandled, {200, 200}},
    {"ChunkedAmidSpaces",
     "HTTP/1.1",
     "Transfer-Encoding: \t chunked  \r\n",
     kChunkedBody + kNext,
     kBothHandled,
     {200, 200}},
    {"ChunkedThenIdentity", "HTTP/1.1", "Transfer-Encoding: chunked, identity\r\n", kSmuggled, kNothingHandled, {400}},
    {"IdentityAlone", "HTTP/1.1", "Transfer-Encoding: identity\r\n", kSmuggled, kNothingHandled, {400}},
    {"GzipThenChunked",
     "HTTP/1.1",
     "Transfer-Encoding: gzip, chunked\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"CapitalChunked", "HTTP/1.1", "Transfer-Encoding: Chunked\r\n", kChunkedBody + kSmuggled, kNothingHandled, {400}},
    {"ShoutedChunked", "HTTP/1.1", "Transfer-Encoding: CHUNKED\r\n", kChunkedBody + kSmuggled, kNothingHandled, {400}},
    {"ChunkedTwiceInOneField",
     "HTTP/1.1",
     "Transfer-Encoding: chunked, chunked\r\n",
     kSmuggled,
     kNothingHandled,
     {400}},
    {"ChunkedWithAnEmptyElement",
     "HTTP/1.1",
     "Transfer-Encoding: chunked,\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"ChunkedWithAParameter",
     "HTTP/1.1",
     "Transfer-Encoding: chunked;q=1\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"ChunkedSpelledApart", "HTTP/1.1", "Transfer-Encoding: chun ked\r\n", kSmuggled, kNothingHandled, {400}},
    {"SplitOverTwoFields",
     "HTTP/1.1",
     "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"ContentLengthThenChunked",
     "HTTP/1.1",
     "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"ChunkedThenContentLength",
     "HTTP/1.1",
     "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
    {"IdentityThenContentLength",
     "HTTP/1.1",
     "Transfer-Encoding: identity\r\nContent-Length: 2\r\n",
     "{}" + kSmuggled,
     kNothingHandled,
     {400}},
    {"ChunkedInHttp10",
     "HTTP/1.0",
     "Connection: keep-alive\r\nTransfer-Encoding: chunked\r\n",
     kChunkedBody + kSmuggled,
     kNothingHandled,
     {400}},
};

// The status codes of the answers in what the server sent, each answer skipped by its Content-Length.
std::vector<int> Statuses(const std::string& reply) {
    std::vector<int> statuses;
    std::size_t at = 0;
    while (at < reply.size()) {
        if (reply.compare(at, 9, "HTTP/1.1 ") != 0 || reply.size() < at + 12) break;
        statuses.push_back(std::stoi(reply.substr(at + 9, 3)));
        const auto headerEnd = reply.find("\r\n\r\n", at);
        if (headerEnd == std::string::npos) break;
        const auto length = reply.find("Content-Length: ", at);
        const std::size_t bodySize = length < headerEnd ? std::stoul(reply.substr(length + 16)) : 0;
        at = headerEnd + 4 + bodySize;
    }
    return statuses;
}

class RequestFramingTest : public ::testing::TestWithParam<FramingCase> {
protected:
    void SetUp() override {
        server_ = std::make_unique<HttpServer>(
            HttpServerOptions{},
            [this](HttpRequest request, Responder respond) {
                {
                    std::lock_guard lock(mutex_);
                    handled_.push_back(request.path + " " + request.body);
                }
                respond(HttpResponse::Json(200, "{}"));
            },
            nullptr);
        ASSERT_FALSE(server_->Start());
    }

    std::vector<std::string> Handled() {
        std::lock_guard lock(mutex_);
        return handled_;
    }

    std::mutex mutex_;
    std::vector<std::string> handled_;
    std::unique_ptr<HttpServer> server_;
};

TEST_P(RequestFramingTest, RunsOnlyWhatAnUnambiguousFramingSays) {
    const FramingCase& framing = GetParam();
    RawConnection connection(server_->Port());
    ASSERT_TRUE(connection.IsConnected());
    ASSERT_TRUE(connection.Send("POST /first " + framing.version + "\r\nHost: a\r\n" + framing.framing + "\r\n" +
                                framing.after));
    const auto reply = connection.ReadUntilClosed(std::chrono::seconds(5));
    EXPECT_TRUE(reply.closed) << reply.bytes;
    EXPECT_EQ(Statuses(reply.bytes), framing.statuses) << reply.bytes;
    EXPECT_EQ(Handled(), framing.handled);
}

INSTANTIATE_TEST_SUITE_P(Framings, RequestFramingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::net
