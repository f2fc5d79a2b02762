// Password hashing on threads of its own: a bounded queue that refuses at once when full, and a web API
// whose other requests are answered while every hashing thread is taken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "server/auth/HashingPool.h"
#include "server/http/PasswordRouter.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// Waits (at most 20 s) until the pool has started that many jobs.
bool WaitForStarted(const auth::HashingPool& pool, std::uint64_t jobs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls the pool's count of started jobs, since a job still in the queue is not in it. On a
    // timeout the caller's assertion fails, where an endless wait would hang the whole run.
    while (pool.JobsStarted() < jobs) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(HashingPoolTest, AFullQueueRefusesAtOnceAndStopRunsWhatWasQueued) {
    // One thread and two places in the queue: three blocked jobs fill the pool and the fourth must
    // be refused.
    auth::HashingPool pool(1, 2);
    std::promise<void> release;
    // A shared future lets several jobs wait for the same promise, so a single set_value lets them
    // all go.
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran = 0;
    const auto blocked = [&] {
        released.wait();
        ++ran;
    };
    ASSERT_TRUE(pool.Submit(blocked));
    // Until the thread has taken the first job, that job still fills one of the two places, and
    // the second of the next two could be refused.
    ASSERT_TRUE(WaitForStarted(pool, 1));
    EXPECT_TRUE(pool.Submit(blocked));
    EXPECT_TRUE(pool.Submit(blocked));
    EXPECT_FALSE(pool.Submit(blocked)) << "a third waiting job is past the queue's two";

    // The promise has to be kept before Stop, which runs the queued jobs to their end: they wait
    // for it and would never finish.
    release.set_value();
    pool.Stop();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_FALSE(pool.Submit(blocked));
    // Still the one job that was running and the two that waited: neither refused call to Submit
    // ran its job.
    EXPECT_EQ(ran.load(), 3);
}

// The mobile number goes in as the login name under "email", and the device id follows from it, so
// repeated logins come from the same device.
nlohmann::json LoginBody(const TestAccount& account, const std::string& password) {
    return {{"email", account.mobile},
            {"password", password},
            {"LoginType", "custom"},
            {"deviceId", "device-" + account.mobile}};
}

// One hashing thread and room for one waiting job, both taken by jobs that wait for the test.
class BusyHashingTest : public ::testing::Test {
protected:
    void SetUp() override {
        account_ = server_.CreateAccount("9000000601");
        // Taken after the account is made, so that jobs started until then do not count. Later
        // waits add 1 or 2 to this number.
        startedBefore_ = server_.Hashing().JobsStarted();
        // The job holds its own copy of the shared future and so does not refer to the fixture.
        const auto blocked = [released = released_] { released.wait(); };
        ASSERT_TRUE(server_.Hashing().Submit(blocked));
        // The queue has one place, so the second job fits only after the thread has taken the
        // first.
        ASSERT_TRUE(WaitForStarted(server_.Hashing(), startedBefore_ + 1));
        ASSERT_TRUE(server_.Hashing().Submit(blocked));
    }
    // Frees the hashing thread before server_ is destroyed, also when an assertion ended the test
    // early.
    void TearDown() override { Release(); }

    void Release() {
        // A promise can be kept only once, and a second set_value would throw. One test releases
        // the jobs itself and TearDown then calls this again.
        if (isReleased_) return;
        isReleased_ = true;
        release_.set_value();
    }

    TestServer server_{[](ServerConfig& config) {
        config.accounts.hashThreads = 1;
        config.accounts.hashQueue = 1;
    }};
    TestAccount account_;
    std::uint64_t startedBefore_ = 0;
    std::promise<void> release_;
    // Must stay below release_: members are initialised in the order of their declaration, and
    // this one takes its future from that promise.
    std::shared_future<void> released_ = release_.get_future().share();
    bool isReleased_ = false;
};

struct PasswordRequest {
    const char* name;
    const char* path;
    std::function<nlohmann::json(const TestAccount&)> body;
    bool withToken;
};

TEST_F(BusyHashingTest, RequestsThatHashAreRefusedAtOnceAndTheOthersAnswered) {
    const PasswordRequest hashing[] = {
        {"Login", "/api/login", [](const TestAccount& a) { return LoginBody(a, a.password); }, false},
        {"DeviceMove", "/api/updateDevice",
         [](const TestAccount& a) {
             // The right password from another device: a login that would move the account to
             // "new-phone".
             auto body = LoginBody(a, a.password);
             body["deviceId"] = "new-phone";
             return body;
         },
         false},
        {"SignUp", "/api/signUp",
         [](const TestAccount&) { return TestServer::RegistrationBody("9000000602", "another-secret"); }, false},
        {"PasswordChange", "/api/changePassword",
         [](const TestAccount& a) {
             return nlohmann::json{{"userId", a.userId},
                                   {"oldPassword", a.password},
                                   {"newPassword", "another-secret"},
                                   {"confirmPassword", "another-secret"}};
         },
         true},
    };
    for (const auto& request : hashing) {
        const auto answer = server_.Post(request.path, request.body(account_), request.withToken ? account_.token : "");
        EXPECT_EQ(answer.httpStatus, 200) << request.name << ": " << answer.body;
        // The default is the opposite of what is expected, so an answer without the member fails
        // the check too.
        EXPECT_EQ(answer.json.value("status", true), false) << request.name;
        EXPECT_EQ(answer.json.value("message", ""), http::PasswordRouter::kBusy) << request.name;
        EXPECT_EQ(answer.json.value("response", ""), http::PasswordRouter::kBusy) << request.name;
    }

    EXPECT_EQ(server_.Post("/api/getGameVersion", nlohmann::json::object()).json.value("status", false), true);
    EXPECT_EQ(server_.Post("/api/getplayerProgress", {{"userId", account_.userId}}, account_.token).httpStatus, 200);
    // A login with the account's token and an empty password succeeds although no hashing thread
    // is free.
    const auto refresh = server_.Post("/api/login", LoginBody(account_, ""), account_.token);
    EXPECT_EQ(refresh.json.value("status", false), true) << refresh.body;
    EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9999999999"}}).json.value("message", ""), "Invalid User");
    // A temporary password is random and kept as a keyed digest: sending one hashes nothing.
    EXPECT_EQ(server_.Post("/api/forgotPassword", {{"mobile", account_.mobile}}).json.value("success", 0), 1);
}

TEST_F(BusyHashingTest, LoginsGoThroughAgainOnceTheHashingThreadIsFree) {
    // After this both blocked jobs can end. The wait below for the second start makes sure that
    // the queue's only place is free for the login.
    Release();
    // The waiting job leaves the queue only when the freed thread takes it.
    ASSERT_TRUE(WaitForStarted(server_.Hashing(), startedBefore_ + 2));
    const auto login = server_.Post("/api/login", LoginBody(account_, account_.password));
    EXPECT_EQ(login.json.value("status", false), true) << login.body;
    // The answer is about the password again and no longer that the server is busy, so this
    // password really was checked.
    const auto wrong = server_.Post("/api/login", LoginBody(account_, "not-the-password"));
    EXPECT_EQ(wrong.json.value("message", ""), "Incorrect email or password");
}

}  // namespace
}  // namespace server::testing
