// /metrics as an operator's scraper reads it: the text format parsed back by its rules, the counts after a
// known set of requests, a series set that random paths cannot grow, database faults counted once where
// they fail a request, and the metrics kept from everyone but loopback and the holder of the token.
#include <gtest/gtest.h>

#include <httplib.h>

#include "server/auth/Secrets.h"
#include "server/http/MetricsApi.h"
#include "server/metrics/ExpositionWriter.h"
#include "server/metrics/Histogram.h"
#include "server/metrics/ServerMetrics.h"
#include "server/store/Connection.h"
#include "tests/server/PrometheusText.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

constexpr const char* kOperatorToken = "operator-token-0123456789abcdef";
constexpr const char* kRequests = "quilla_http_requests_total";
constexpr const char* kLatency = "quilla_http_request_duration_seconds";

// A status of 0 means that no HTTP answer came at all.
struct Scrape {
    int status = 0;
    std::string body;
};

// A failed connection gives the default Scrape instead of an error, so callers have to check the
// status before they read the body.
Scrape GetMetrics(std::uint16_t port, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Get("/metrics", headers);
    if (!answer) return {};
    return {answer->status, answer->body};
}

// Throws rather than asserts because it must return a value. The body goes into the message so
// that a format error can be read from the test output.
PrometheusText Parsed(const Scrape& scrape) {
    std::string error;
    auto parsed = PrometheusText::Parse(scrape.body, error);
    if (!parsed) throw std::runtime_error("not the text format: " + error + "\n" + scrape.body);
    return *parsed;
}

// A scrape is itself a request, counted after its answer is made. It is missing from its own
// figures and shows up in those of the next scrape.
PrometheusText ScrapeOf(TestServer& server) {
    const Scrape scrape = GetMetrics(server.Port());
    if (scrape.status != 200) throw std::runtime_error("/metrics answered " + std::to_string(scrape.status));
    return Parsed(scrape);
}

// A path and status pair that was never answered reads as zero, so a wrong label fails as a wrong
// count.
double Requests(const PrometheusText& metrics, const std::string& path, int status) {
    return metrics.ValueOrZero(kRequests, {{"path", path}, {"status", std::to_string(status)}});
}

struct CountedRequest {
    const char* method;
    const char* target;
    const char* label;  // the path label it is counted under
    int status;
};

TEST(Metrics, CountEachRequestUnderItsRouteAndStatusInTheTextFormat) {
    TestServer server;
    // The repeats matter: three POSTs and one GET of the room details must add up to 4 in one
    // series, while the two login requests differ in status and must land in two. The query string
    // must not reach the label, and the two unknown paths must share the label other.
    const CountedRequest requests[] = {
        {"POST", "/api/getRoomDetails", "/api/getRoomDetails", 200},
        {"POST", "/api/getRoomDetails", "/api/getRoomDetails", 200},
        {"POST", "/api/getRoomDetails", "/api/getRoomDetails", 200},
        {"GET", "/api/getRoomDetails", "/api/getRoomDetails", 200},
        {"GET", "/api/login", "/api/login", 405},
        {"POST", "/api/getGameVersion?x=1", "/api/getGameVersion", 200},
        {"POST", "/api/login", "/api/login", 400},
        {"GET", "/chat/919876543210", "/chat/*", 200},
        {"GET", "/quilla/uploads/kyc/0123456789abcdef0123456789abcdef.png", "/quilla/uploads/kyc/*", 404},
        {"POST", "/api/noSuchRequest", "other", 404},
        {"GET", "/wp-login.php", "other", 404},
    };
    httplib::Client client("127.0.0.1", server.Port());
    std::map<std::pair<std::string, int>, int> expected;
    for (const auto& request : requests) {
        SCOPED_TRACE(request.target);
        const auto answer = std::string(request.method) == "GET"
                                ? client.Get(request.target)
                                : client.Post(request.target, "{}", "application/json");
        ASSERT_TRUE(answer);
        // The status is checked before it is counted, so an unexpected answer stops the test here
        // instead of appearing later as a wrong metric.
        ASSERT_EQ(answer->status, request.status) << answer->body;
        ++expected[{request.label, request.status}];
    }

    // The raw scrape is kept beside the parsed one because the search for the photo's name needs
    // the whole text, not just known labels.
    const auto scrape = GetMetrics(server.Port());
    ASSERT_EQ(scrape.status, 200);
    const PrometheusText metrics = Parsed(scrape);
    for (const auto& [series, count] : expected)
        EXPECT_EQ(Requests(metrics, series.first, series.second), count) << series.first << " " << series.second;
    EXPECT_EQ(metrics.TypeOf(kRequests), "counter");
    EXPECT_EQ(metrics.TypeOf(kLatency), "histogram");
    // Every route's latency counts all its answers, whatever their status.
    EXPECT_EQ(metrics.ValueOrZero(std::string(kLatency) + "_count", {{"path", "/api/getRoomDetails"}}), 4);
    // The latency series has no status label, so the 405 and the 400 are counted together.
    EXPECT_EQ(metrics.ValueOrZero(std::string(kLatency) + "_count", {{"path", "/api/login"}}), 2);
    EXPECT_EQ(metrics.ValueOrZero(std::string(kLatency) + "_count", {{"path", "other"}}), 2);
    EXPECT_GT(metrics.ValueOrZero(std::string(kLatency) + "_sum", {{"path", "/api/getRoomDetails"}}), 0);
    // Routes nobody asked for are there too, at zero, so a dashboard sees them before their first request.
    EXPECT_EQ(metrics.Value(std::string(kLatency) + "_count", {{"path", "/api/signUp"}}), 0);
    EXPECT_EQ(metrics.Value("quilla_game_connections"), 0);
    EXPECT_EQ(metrics.Value("quilla_store_errors_total"), 0);
    // The photo's name is a capability: no label carries it.
    EXPECT_EQ(scrape.body.find("0123456789abcdef0123456789abcdef"), std::string::npos);
    // The scrape counts itself once it is answered.
    EXPECT_EQ(Requests(ScrapeOf(server), "/metrics", 200), 1);
}

// Compares the set of series before and after 900 requests to paths never seen before. If a path
// leaked into a label, each round would add series and memory would grow with the probes.
TEST(Metrics, PathsOutsideTheRouteTableShareOneSeries) {
    TestServer server;
    httplib::Client client("127.0.0.1", server.Port());
    // One request of each kind comes before the first snapshot, so that the 404 series of other
    // and of the chat pages already exist and do not show up as added.
    ASSERT_TRUE(client.Get("/first-probe"));
    ASSERT_TRUE(client.Get("/chat/first"));
    const std::set<std::string> before = ScrapeOf(server).Series();
    constexpr int kProbes = 300;
    for (int i = 0; i < kProbes; ++i) {
        // The round number at the end makes every path different. The largest product, 299 times
        // 7919, is about 2.4 million and fits an int.
        const std::string random = std::to_string(i * 7919) + "-" + std::to_string(i);
        ASSERT_TRUE(client.Get("/probe/" + random));
        ASSERT_TRUE(client.Post("/api/" + random, "{}", "application/json"));
        ASSERT_TRUE(client.Get("/chat/" + random));
    }
    const PrometheusText after = ScrapeOf(server);
    const std::set<std::string> afterSeries = after.Series();
    std::set<std::string> added;
    // set_difference needs both ranges sorted, which a std::set gives by its own order.
    std::set_difference(afterSeries.begin(), afterSeries.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    // Only the first scrape's own series is new.
    EXPECT_EQ(added, (std::set<std::string>{std::string(kRequests) + "|path=/metrics|status=200"}));
    // Each round sends two requests that fall under other, one GET and one POST, so 300 rounds and
    // the first probe make 601.
    EXPECT_EQ(Requests(after, "other", 404), 1 + 2 * kProbes);
    EXPECT_EQ(Requests(after, "/chat/*", 404), 1 + kProbes) << "not a number to chat with";
}

TEST(Metrics, ADatabaseFaultIsCountedOnceWhereItFailsTheRequest) {
    TestServer server;
    const TestAccount account = server.CreateAccount("9000000701");
    ASSERT_EQ(server.Admin({"credit", account.userId, "win", "500"}), 0);
    // The account and its credit may already have moved this counter, so later checks compare with
    // the value taken here.
    const double commitsBefore = ScrapeOf(server).ValueOrZero("quilla_ledger_commits_total");
    // Each call names a new order, so the second withdrawal is a request of its own and not a
    // repeat of the first.
    const auto withdrawal = [&](const std::string& orderId) {
        return server.Post("/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                           {{"userId", account.userId},
                            {"withdrawAmount", "100"},
                            {"paymentType", "paytm"},
                            {"userMobileNo", "9123456789"},
                            {"orderId", orderId}},
                           account.token);
    };
    ASSERT_EQ(withdrawal("W1abcdefghijkl").json.value("success", 0), 1);
    // The commit counter and the count of the duration histogram must both rise by one, so a
    // commit that was counted but not timed would show.
    const PrometheusText committed = ScrapeOf(server);
    EXPECT_EQ(committed.ValueOrZero("quilla_ledger_commits_total"), commitsBefore + 1);
    EXPECT_EQ(committed.ValueOrZero("quilla_ledger_commit_duration_seconds_count"), commitsBefore + 1);

    {
        // Renaming the tables makes every statement that names them fail while the server keeps
        // running. The scope hands the connection back before the next request.
        auto connection = server.Pool().Acquire();
        connection->Execute("ALTER TABLE withdrawals RENAME TO withdrawals_gone");
        connection->Execute("ALTER TABLE support_reports RENAME TO support_reports_gone");
    }
    // One through the money writer, whose fault the request border sees again; one on a request thread.
    EXPECT_EQ(withdrawal("W2abcdefghijkl").httpStatus, 500);
    EXPECT_EQ(server.Post("/api/support", {{"userId", account.userId}, {"title", "t"}, {"message", "m"}}, account.token)
                  .httpStatus,
              500);
    const PrometheusText failed = ScrapeOf(server);
    // Two failed requests give two errors. Counting the withdrawal's fault both in the money
    // writer and at the request border would give three.
    EXPECT_EQ(failed.Value("quilla_store_errors_total"), 2);
    EXPECT_EQ(failed.ValueOrZero("quilla_ledger_commits_total"), commitsBefore + 1) << "a failed write commits nothing";
    EXPECT_EQ(Requests(failed, "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount", 500), 1);
}

// One caller and the answer it should get. The strings are plain pointers, so whatever they point
// to must live as long as the test cases.
struct AccessCase {
    const char* name;
    const char* configuredToken;
    bool isLoopback;
    const char* authorization;  // "" for none
    const char* forwardedFor;   // "" for none
    bool mayRead;
};

// Found by GoogleTest, so a failing case prints its name instead of its bytes.
void PrintTo(const AccessCase& access, std::ostream* out) { *out << access.name; }

class MetricsAccess : public ::testing::TestWithParam<AccessCase> {};

// Asks the access rule directly with a hand-made request, because a client in this test could only
// connect over loopback and never play the remote peer.
TEST_P(MetricsAccess, OnlyLoopbackUnforwardedOrTheOperatorTokenReads) {
    ASSERT_TRUE(auth::Secrets::Initialise());
    const metrics::ServerMetrics metrics;
    const http::MetricsApi page(metrics, GetParam().configuredToken);
    net::HttpRequest request;
    request.method = "GET";
    request.path = "/metrics";
    request.peerAddress = GetParam().isLoopback ? "127.0.0.1" : "192.0.2.7";
    request.peerIsLoopback = GetParam().isLoopback;
    // An empty text leaves the header out altogether, which is not the same request as one with an
    // empty header.
    if (*GetParam().authorization) request.headers.emplace_back("authorization", GetParam().authorization);
    if (*GetParam().forwardedFor) request.headers.emplace_back("x-forwarded-for", GetParam().forwardedFor);
    EXPECT_EQ(page.MayRead(request), GetParam().mayRead);
}

// Named strings rather than temporaries, because the cases keep their c_str pointers. They stand
// above the cases in the file, so they are initialised first.
const std::string kBearer = std::string("Bearer ") + kOperatorToken;
// One character too many and one too few: a comparison that stops at the end of the shorter text
// would let one of them in.
const std::string kLonger = kBearer + "x";
const std::string kShorter = kBearer.substr(0, kBearer.size() - 1);

// The address alone is not enough: loopback with a forwarded header speaks for someone else and
// needs the token, while plain loopback reads even when a token is set. With no token configured,
// an empty bearer value must not count as a match.
INSTANTIATE_TEST_SUITE_P(
    Peers, MetricsAccess,
    ::testing::Values(AccessCase{"LoopbackWithoutToken", "", true, "", "", true},
                      AccessCase{"RemoteWithoutToken", "", false, "", "", false},
                      AccessCase{"RemoteGuessingWhenNoTokenIsSet", "", false, "Bearer ", "", false},
                      AccessCase{"RemoteWithTheToken", kOperatorToken, false, kBearer.c_str(), "", true},
                      AccessCase{"RemoteWithAnotherToken", kOperatorToken, false,
                                 "Bearer operator-token-0123456789abcdeF", "", false},
                      AccessCase{"RemoteWithALongerToken", kOperatorToken, false, kLonger.c_str(), "", false},
                      AccessCase{"RemoteWithAShorterToken", kOperatorToken, false, kShorter.c_str(), "", false},
                      AccessCase{"RemoteWithTheTokenNotAsBearer", kOperatorToken, false, kOperatorToken, "", false},
                      AccessCase{"LoopbackWhenATokenIsSet", kOperatorToken, true, "", "", true},
                      AccessCase{"ForwardedByAProxyOnThisMachine", "", true, "", "198.51.100.4", false},
                      AccessCase{"ForwardedWithTheToken", kOperatorToken, true, kBearer.c_str(), "198.51.100.4", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Metrics, ARequestAProxyForwardedIsRefusedUnlessItCarriesTheTokenWhichIsNeverLogged) {
    TestServer server([](ServerConfig& config) { config.metricsToken = kOperatorToken; });
    // The test connects over loopback, so without this header it would be let in and the refusal
    // could not be seen.
    const httplib::Headers forwarded = {{"X-Forwarded-For", "198.51.100.4"}};
    const Scrape refused = GetMetrics(server.Port(), forwarded);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body.find("quilla_"), std::string::npos);
    // The copy keeps the forwarded header, so only the token makes the difference between the two
    // answers.
    httplib::Headers withToken = forwarded;
    withToken.emplace("Authorization", std::string("Bearer ") + kOperatorToken);
    const Scrape allowed = GetMetrics(server.Port(), withToken);
    EXPECT_EQ(allowed.status, 200);
    // The refused request was counted as well, under its own status.
    EXPECT_EQ(Parsed(allowed).Value(kRequests, {{"path", "/metrics"}, {"status", "403"}}), 1);
    // Read after both requests, so the lines of the one that carried the token are among them.
    for (const auto& line : server.LogLines()) EXPECT_EQ(line.find(kOperatorToken), std::string::npos) << line;
}

TEST(MetricsText, LabelValuesAndHelpAreEscapedSoTheyReadBackAsWritten) {
    // Holds each character that needs escaping, then a closing brace and something that looks like
    // another label. Written raw, the quote would end the value and the line feed would end the
    // sample.
    const std::string hostile = "a\"b\\c\nd} x=\"1\"";
    metrics::ExpositionWriter writer;
    writer.Family("test_events_total", "counter", "Help with a \\ backslash,\na line feed and \"quotes\".");
    writer.Sample("test_events_total", {{"path", hostile}, {"status", "200"}}, std::uint64_t{3});
    std::string error;
    const auto parsed = PrometheusText::Parse(writer.Take(), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->Value("test_events_total", {{"path", hostile}, {"status", "200"}}), 3);
    // One sample in means one sample out: no part of the label or the help text may read as a line
    // of its own.
    EXPECT_EQ(parsed->Samples().size(), 1u);
}

struct BucketCase {
    std::chrono::nanoseconds duration;
    // The smallest bound whose bucket counts it; +Inf (kBucketCount) past every bound.
    std::size_t firstBucket;
};

TEST(MetricsText, ADurationCountsInEveryBucketFromTheFirstBoundNotBelowIt) {
    using std::chrono::microseconds;
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    // Bounds are inclusive: 100 microseconds stays in bucket 0 and one nanosecond more moves to
    // bucket 1. In the same way 10 seconds still fits bucket 15, and one nanosecond more is past
    // every bound. A negative duration counts as the shortest.
    const BucketCase cases[] = {
        {nanoseconds(-5), 0},
        {nanoseconds(0), 0},
        {microseconds(100), 0},
        {nanoseconds(100'001), 1},
        {microseconds(250), 1},
        {std::chrono::milliseconds(3), 5},
        {seconds(10), 15},
        {nanoseconds(10'000'000'001), metrics::Histogram::kBucketCount},
        {std::chrono::hours(1), metrics::Histogram::kBucketCount},
    };
    for (const auto& bucketCase : cases) {
        SCOPED_TRACE(bucketCase.duration.count());
        metrics::Histogram histogram;
        histogram.Observe(bucketCase.duration);
        const auto snapshot = histogram.Read();
        // Buckets are cumulative, so for 3 milliseconds buckets 0 to 4 stay at zero and every one
        // from 5 on holds the one observation.
        for (std::size_t i = 0; i < snapshot.cumulative.size(); ++i)
            EXPECT_EQ(snapshot.cumulative[i], i >= bucketCase.firstBucket ? 1u : 0u) << "bucket " << i;
        // The total includes a duration past every bound, which would otherwise be lost.
        EXPECT_EQ(snapshot.Count(), 1u);
    }
}

}  // namespace
}  // namespace server::testing
