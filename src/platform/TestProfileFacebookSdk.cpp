/*
 * Answers each Facebook call from the profile and token given at construction. Callbacks go
 * through Later to the scheduler instead of being called directly, and loggedIn_ decides whether
 * the profile and token are handed out.
 */
#include "platform/TestProfileFacebookSdk.h"

namespace platform {

TestProfileFacebookSdk::TestProfileFacebookSdk(Scheduler& scheduler, FacebookProfile profile, FacebookAccessToken token)
    : scheduler_(scheduler), profile_(std::move(profile)), token_(std::move(token)) {}

void TestProfileFacebookSdk::Later(std::function<void()> job) {
    // The job holds only a weak reference to alive_, so once this object is destroyed a job still
    // queued does nothing and never touches `this`.
    scheduler_.Post([alive = std::weak_ptr<bool>(alive_), job = std::move(job)] {
        if (alive.lock()) job();
    });
}

void TestProfileFacebookSdk::Init(InitCallback onInitComplete, HideCallback) {
    // Set at once, while the callback waits for the scheduler.
    initialized_ = true;
    if (onInitComplete) Later(std::move(onInitComplete));
}

void TestProfileFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback done) {
    askedPermissions_ = permissions;
    Later([this, done = std::move(done)] {
        // Changes when the job runs, not when login is requested; until then CurrentAccessToken
        // stays empty.
        loggedIn_ = true;
        FacebookLoginResult result;
        result.token = token_;
        result.profile = profile_;
        if (done) done(result);
    });
}

void TestProfileFacebookSdk::QueryProfile(ProfileCallback done) {
    Later([this, done = std::move(done)] {
        if (!done) return;
        // Checked when the job runs, so a LogOut made after the query but before the job still
        // leads to the error.
        if (!loggedIn_) return done(std::nullopt, "Not logged in to Facebook");
        done(profile_, {});
    });
}

void TestProfileFacebookSdk::ShareLink(const std::string& url, ShareCallback done) {
    sharedLinks_.push_back(url);
    Later([done = std::move(done)] {
        if (done) done(true, {});
    });
}

std::optional<FacebookAccessToken> TestProfileFacebookSdk::CurrentAccessToken() const {
    if (!loggedIn_) return std::nullopt;
    return token_;
}

}  // namespace platform
