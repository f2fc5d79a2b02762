/*
 * Plays the part of the Facebook SDK on the desktop, with an identity page in place of Facebook's
 * own login. LogInWithReadPermissions opens a panel over the stage, SubmitSignIn sends the name
 * and address to that page, and OnIdentity turns the answer into a token and profile. Success and
 * cancelling both end in ClosePanel, which runs the login callback; a failed request leaves the
 * panel open for another try. Posted jobs and HTTP answers carry a weak reference to alive_, so
 * they do nothing once this object is gone.
 */
#include "platform/DevIdentityFacebookSdk.h"

#include "platform/Engine.h"
#include "platform/FacebookSignInPanel.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/ToastOverlay.h"
#include "platform/WebAddress.h"

namespace platform {
namespace {

constexpr double IdentityTimeLimitSeconds = 15;

// Strips blanks and line ends from both sides and keeps inner ones: " a b\n" becomes "a b". Text
// made of blanks alone becomes empty, which SubmitSignIn then refuses.
std::string Trim(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

}  // namespace

DevIdentityFacebookSdk::DevIdentityFacebookSdk(Engine& engine, HttpClient& http, std::string identityAddress,
                                               std::filesystem::path dataFolder)
    : engine_(engine),
      http_(http),
      identityAddress_(std::move(identityAddress)),
      share_(engine, std::move(dataFolder)) {}

DevIdentityFacebookSdk::~DevIdentityFacebookSdk() {
    // The panel belongs to the stage and its callbacks hold a bare this, so it must not outlive
    // this object. A login still pending is dropped without an answer.
    if (Node* panel = panel_.Get()) panel->Destroy();
}

// Hands a callback to the scheduler instead of running it inside the caller's own call.
void DevIdentityFacebookSdk::Later(std::function<void()> job) {
    engine_.GetScheduler().Post([alive = std::weak_ptr<bool>(alive_), job = std::move(job)] {
        if (alive.lock()) job();
    });
}

void DevIdentityFacebookSdk::Init(InitCallback onInitComplete, HideCallback onHideUnity) {
    initialized_ = true;
    // Kept for the sign-in panel: it is called with false when the panel opens and with true when
    // it closes.
    onHide_ = std::move(onHideUnity);
    if (onInitComplete) Later(std::move(onInitComplete));
}

void DevIdentityFacebookSdk::ActivateApp() {
    LogInfo("Facebook: app activation (the desktop has no Facebook to tell)");
}

void DevIdentityFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>&, LoginCallback done) {
    // A waiting callback marks a sign-in as open. The second caller gets an error of its own and
    // the first sign-in goes on undisturbed.
    if (pendingLogin_) {
        Later([done = std::move(done)] {
            FacebookLoginResult busy;
            busy.error = "A Facebook sign-in is already open";
            if (done) done(busy);
        });
        return;
    }
    TemplateResult built = engine_.Templates().Instantiate(FacebookSignInPanel::TemplateName);
    if (!built.ok()) {
        LogError("cannot show the Facebook sign-in: " + built.error);
        Later([done = std::move(done)] {
            FacebookLoginResult failed;
            failed.error = "The Facebook sign-in cannot be shown";
            if (done) done(failed);
        });
        return;
    }
    // Set only once the template is built, so a failed build does not leave a sign-in pending and
    // block the next one.
    pendingLogin_ = std::move(done);
    built.node->SetName(FacebookSignInPanel::NodeName);
    // The component must be added before AddChild, which takes built.node away; after that the
    // panel is reached through panel_.
    built.node->AddComponent<FacebookSignInPanel>(
        [this](const std::string& name, const std::string& email) { SubmitSignIn(name, email); },
        [this] { CancelSignIn(); });
    Node& panel = engine_.GetStage().Overlay().AddChild(std::move(built.node));
    panel_ = NodeRef(panel);
    if (onHide_) onHide_(false);
}

// Gives null also while the panel is being destroyed, so a late answer does not write to a panel
// on its way out.
FacebookSignInPanel* DevIdentityFacebookSdk::Panel() const {
    Node* panel = panel_.Get();
    return panel && !panel->IsDestroying() ? panel->GetComponent<FacebookSignInPanel>() : nullptr;
}

void DevIdentityFacebookSdk::SubmitSignIn(const std::string& name, const std::string& email) {
    FacebookSignInPanel* panel = Panel();
    // asking_ stops a second press from sending another request while one is running. It is set
    // after the input checks, so a refused entry can be corrected at once.
    if (!panel || asking_) return;
    std::string trimmedName = Trim(name);
    std::string trimmedEmail = Trim(email);
    if (trimmedName.empty() || trimmedEmail.find('@') == std::string::npos) {
        panel->SetStatus("Please enter your name and e-mail address.");
        return;
    }
    panel->SetStatus("Signing in...");
    asking_ = true;
    HttpRequest request;
    // Both values are encoded because a raw "&" in a name would start a new query field.
    request.url = identityAddress_ + "?name=" + WebAddress::EncodeQueryValue(trimmedName) +
                  "&email=" + WebAddress::EncodeQueryValue(trimmedEmail) + "&provider=facebook";
    request.timeLimitSeconds = IdentityTimeLimitSeconds;
    http_.Send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_)](HttpResponse response) {
        if (alive.lock()) OnIdentity(response.body, response.error);
    });
}

void DevIdentityFacebookSdk::OnIdentity(const std::string& answerText, const std::string& error) {
    // Cleared before anything can fail, so that each error below leaves the panel ready for
    // another try.
    asking_ = false;
    FacebookSignInPanel* panel = Panel();
    if (!panel) return;
    if (!error.empty()) {
        panel->SetStatus("Sign-in failed: " + error);
        return;
    }
    JsonResult answer = ParseJson(answerText);
    // Bad JSON, a missing result and a missing member all come out as null or nullopt, so the
    // single check below covers them. The id and assertion are required; a missing name or address
    // just becomes empty.
    const Json* result = answer.ok() ? FindMember(answer.value, "result") : nullptr;
    std::optional<std::string> id = result ? MemberText(*result, "id") : std::nullopt;
    std::optional<std::string> assertion = result ? MemberText(*result, "assertion") : std::nullopt;
    if (!id || !assertion || id->empty() || assertion->empty()) {
        panel->SetStatus("Sign-in failed: the identity page gave no identity");
        return;
    }
    FacebookLoginResult signedIn;
    signedIn.profile = {*id, MemberText(*result, "name").value_or(""), MemberText(*result, "email").value_or(""), ""};
    std::optional<std::string> expires = MemberText(*result, "expiresIn");
    // The assertion serves as the access token. expiresIn is read as text: "3600" gives 3600, and
    // a missing or non-numeric value gives 0.
    signedIn.token = FacebookAccessToken{*id, *assertion, expires ? std::atof(expires->c_str()) : 0};
    // Stored before ClosePanel, since that runs the login callback, which may expect to be logged
    // in already.
    token_ = signedIn.token;
    profile_ = signedIn.profile;
    ClosePanel(std::move(signedIn));
}

void DevIdentityFacebookSdk::CancelSignIn() {
    FacebookLoginResult cancelled;
    // The token and profile of an earlier login are left as they are.
    cancelled.cancelled = true;
    ClosePanel(std::move(cancelled));
}

void DevIdentityFacebookSdk::ClosePanel(FacebookLoginResult result) {
    if (Node* panel = panel_.Get()) panel->Destroy();
    panel_ = NodeRef();
    asking_ = false;
    // All sign-in state is reset before the callbacks run, so a callback may start a new sign-in
    // without being told that one is open. The explicit null is needed because a moved-from
    // std::function has no guaranteed state.
    LoginCallback done = std::move(pendingLogin_);
    pendingLogin_ = nullptr;
    if (onHide_) onHide_(true);
    if (done) done(std::move(result));
}

void DevIdentityFacebookSdk::QueryProfile(ProfileCallback done) {
    Later([this, done = std::move(done)] {
        if (!done) return;
        // Checked when the job runs, not when the profile was asked for, so a LogOut in between is
        // noticed.
        if (!profile_ || !token_) return done(std::nullopt, "Not logged in to Facebook");
        done(profile_, {});
    });
}

void DevIdentityFacebookSdk::ShareLink(const std::string& url, ShareCallback done) {
    ShareOutcome outcome = share_.Share(url);
    ToastOverlay::Show(engine_, outcome.Summary());
    Later([outcome, done = std::move(done)] {
        // The error speaks of the picture, not the copy, so a true may come with an error text.
        if (done) done(outcome.copied, outcome.error);
    });
}

void DevIdentityFacebookSdk::LogOut() {
    // Forgets the login held here; an open sign-in panel is not affected.
    token_.reset();
    profile_.reset();
}

}  // namespace platform
