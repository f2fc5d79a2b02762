/*
 * Sends the game's web requests and keeps the session that their answers bring. SendRequest fills
 * one shared APIRequests, and StartAttempt runs AttemptTask for it, with TimeOutTask beside it as
 * a rival: whichever finishes first stops the other, and a time-out leads back to StartAttempt
 * until the attempts are used up. A good answer passes through the session code before the
 * callback sees it. Pictures, analytics and the log-out go to the HTTP client directly and are
 * tried once.
 */
#include "services/WebServices.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/InterfaceReachability.h"
#include "platform/Log.h"
#include "text/Utf8.h"
#include "platform/WebAddress.h"

WebServices* WebServices::instance = nullptr;

namespace {

// An abandoned attempt is not cancelled, but it does not run for ever either: it may still answer a while
// after its own time-out (and is then ignored), until this many attempt lengths have passed.
constexpr double AbandonedAttemptLifetime = 3;

// KeepSessionOf stores a token only from answers to these requests, so a sign-up's token cannot
// replace a stored session.
bool CarriesSession(RequestType request) {
    return request == RequestType::Login || request == RequestType::UpdateDeviceId ||
           request == RequestType::ChangePassword;
}

// A sign-up answers with a token that only confirms the new number: it opens these requests and no other.
bool TakesPendingToken(RequestType request) {
    return request == RequestType::OtpVerification || request == RequestType::ResendOtp ||
           request == RequestType::UpdateProfile;
}

bool IsLoopbackAddress(const std::string& url) {
    std::optional<platform::WebAddress> address = platform::WebAddress::Parse(url);
    return address && address->IsLoopback();
}

}  // namespace

// The argument `settings` is moved from early in this list, so the later initialisers read
// settings_, which is declared before http_ and browser_ and is therefore ready for them. The key
// generator's 64-bit seed is joined from two draws.
WebServices::WebServices(platform::Engine& engine, ServiceSettings settings,
                         std::unique_ptr<platform::NetworkReachability> reachability,
                         const std::filesystem::path& dataFolder)
    : engine_(engine),
      settings_(std::move(settings)),
      reachability_(std::move(reachability)),
      session_(dataFolder / SessionFileName),
      keyBits_(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32)),
      http_(std::make_unique<platform::HttpClient>(engine.GetScheduler(), settings_.maxAnswerBytes)),
      browser_(settings_.browserProgram),
      owner_(std::make_unique<platform::Node>("WebServices", &engine)) {
    session_.Load();
    platform::DeviceResult device = platform::Device::Load(dataFolder);
    if (!device.ok()) platform::LogWarning("the device identifier is not kept: " + device.error);
    // The details are taken over after a failure too, since the failure is only logged and the
    // client goes on working.
    device_ = std::move(device.details);
    instance = this;
    if (GlobalGameManager::instance) {
        // The hooks look up `instance` when they are called and do not capture `this`, so they
        // reach whichever client is live then and do nothing when there is none.
        GlobalGameManager::instance->hooks.uploadProgress = [](const std::string& body) {
            if (!instance) return;
            // A guest's (or a still unconfirmed account's) progress stays on the device; the first upload
            // after a login takes it along.
            if (!instance->HasAccountSession()) {
                platform::LogDebug("the progress stays on this device until the player logs in");
                return;
            }
            // There is no callback, so a failed upload shows only in the debug log.
            instance->SendRequest(RequestType::UpdatePlayerProgressData, body, true, true, nullptr);
        };
        GlobalGameManager::instance->hooks.forgetSession = [] {
            if (instance) instance->ForgetSession();
        };
    }
}

WebServices::~WebServices() {
    // Only the live client's hooks are taken away: a client replaced by a newer one leaves the newer one's.
    if (instance == this) {
        instance = nullptr;
        if (GlobalGameManager::instance) {
            GlobalGameManager::instance->hooks.uploadProgress = nullptr;
            GlobalGameManager::instance->hooks.forgetSession = nullptr;
        }
    }
    // The routines of owner_ use http_, so their node goes first and the client after it.
    owner_.reset();
    http_.reset();
}

std::unique_ptr<platform::NetworkReachability> WebServices::DefaultReachability() {
    // Both addresses must be loopback: with one API elsewhere, this machine's loopback alone does
    // not make it reachable.
    bool local = IsLoopbackAddress(GameConstant::BASE_URL) && IsLoopbackAddress(GameConstant::PAYMENT_BASE_URL);
    return std::make_unique<platform::InterfaceReachability>(local);
}

std::string WebServices::EncodeBody(std::string_view text) {
    std::string body;
    body.reserve(text.size());
    // Each decoded character gives one byte, so the body is never longer than the text: a
    // four-byte emoji shrinks to a single "?".
    for (char32_t character : text::DecodeUtf8(text)) body += character < 0x80 ? static_cast<char>(character) : '?';
    return body;
}

// A client built without a reachability object counts as offline.
bool WebServices::IsInternetAvailable() const { return reachability_ && reachability_->IsReachable(); }

double WebServices::GetAPIDelayTime(RequestType requestType) const {
    bool kyc = requestType == RequestType::GetKycDetails || requestType == RequestType::SetKycDetails;
    return kyc ? settings_.kycApiTimeOutSeconds : settings_.apiTimeOutSeconds;
}

void WebServices::SendRequest(RequestType requestCode, const std::string& requestData, bool isShowErrorMessage,
                              bool isRetry, ResponseCallback callbackMethod, const FormData* formData) {
    auto request = std::make_shared<APIRequests>();
    // A form takes precedence over requestData. With neither, pdata is not set here, and
    // BuildHttpRequest makes a POST only when it is.
    if (formData) {
        request->pdata = formData->Encode();
        request->contentType = FormData::ContentType;
    } else if (!requestData.empty()) {
        request->pdata = EncodeBody(requestData);
    }
    request->url = GameConstant::GAME_URLS(requestCode);
    request->isShowErrorMessage = isShowErrorMessage;
    request->requestCode = requestCode;
    // retryCount holds the attempts already used, so a request without retry starts with one
    // spent. With a limit of 2, counting from 0 allows two attempts and counting from 1 allows
    // one.
    request->retryCount = isRetry ? 0 : 1;
    request->callbackMethod = std::move(callbackMethod);
    // The key is made once per request and not per attempt. An attempt that timed out may still
    // have reached the back end, and only an unchanged key marks the next one as a repeat.
    request->idempotencyKey = NewIdempotencyKey();
    StartAttempt(request);
}

void WebServices::StartAttempt(const std::shared_ptr<APIRequests>& request) {
    if (request->retryCount < GameConstant::API_RETRY_LIMIT) {
        ++request->retryCount;
        // The handle is kept so that TimeOutTask can stop this attempt.
        request->requestMethod = owner_->StartRoutine(AttemptTask(request));
        return;
    }
    platform::LogDebug("web request " + std::string(RequestTypeName(request->requestCode)) +
                       ": no answer to any attempt");
    if (request->callbackMethod)
        request->callbackMethod(request->requestCode, "", request->isShowErrorMessage, NotReachableText);
}

// The request is taken by value, so the routine's own shared pointer keeps it alive across each
// wait; TimeOutTask does the same.
platform::Routine WebServices::AttemptTask(std::shared_ptr<APIRequests> request) {
    // No time-out has been started yet, so an offline request ends here and is not tried again.
    // With isShowErrorMessage false the callback is not called at all, and such a caller must not
    // wait for it.
    if (!IsInternetAvailable()) {
        co_await platform::Wait(settings_.networkCheckDelaySeconds);
        if (request->isShowErrorMessage && request->callbackMethod)
            request->callbackMethod(request->requestCode, "", true, NoInternetText);
        co_return;
    }
    request->timerMethod = owner_->StartRoutine(TimeOutTask(request));
    platform::HttpResponse response = co_await http_->Fetch(BuildHttpRequest(*request));
    // The time-out is stopped before the answer is handled; left running, it would start another
    // attempt for a request that is already answered.
    owner_->StopRoutine(request->timerMethod);
    // Tokens are stored before the callback runs, so a request sent from inside the callback
    // already carries the new one.
    if (response.ok()) KeepSessionOf(request->requestCode, response.body);
    if (response.ok() && request->requestCode == RequestType::Registration) KeepPendingTokenOf(response.body);
    if (!response.ok()) {
        platform::LogDebug("web request " + std::string(RequestTypeName(request->requestCode)) +
                           " failed: " + response.error);
    }
    if (!request->callbackMethod) co_return;
    // A transfer that fails before its time-out is reported at once; only a time-out leads to
    // another attempt.
    if (!response.ok()) {
        request->callbackMethod(request->requestCode, "", request->isShowErrorMessage, response.error);
    } else {
        request->callbackMethod(request->requestCode, response.body, request->isShowErrorMessage, "");
    }
}

platform::Routine WebServices::TimeOutTask(std::shared_ptr<APIRequests> request) {
    co_await platform::Wait(GetAPIDelayTime(request->requestCode));
    // The old attempt must be stopped before StartAttempt overwrites requestMethod with the handle
    // of the next one. Otherwise a late answer could still reach the callback beside the new
    // attempt's.
    owner_->StopRoutine(request->requestMethod);
    StartAttempt(request);
}

platform::HttpRequest WebServices::BuildHttpRequest(const APIRequests& request) const {
    platform::HttpRequest http;
    http.url = request.url;
    // With a time-out of 10 seconds the transfer itself may last 30, although the request has
    // moved on after the first 10.
    http.timeLimitSeconds = GetAPIDelayTime(request.requestCode) * AbandonedAttemptLifetime;
    http.headers.emplace_back("Content-Type", request.contentType);
    if (request.pdata) {
        http.method = platform::HttpMethod::Post;
        http.body = *request.pdata;
        http.headers.emplace_back("Idempotency-Key", request.idempotencyKey);
    }
    AddSessionHeader(http, request.requestCode);
    return http;
}

std::string WebServices::SessionTokenOfLiveAccount() const {
    // The token speaks only for the account it was issued to: after a log-out or for a guest it stays home.
    if (!session_.HasToken() || session_.OwnerUserId() != LiveUserId()) return {};
    return session_.Token();
}

void WebServices::AddSessionHeader(platform::HttpRequest& request, std::optional<RequestType> requestType) const {
    std::string token = SessionTokenOfLiveAccount();
    // The account's own token comes first, and the sign-up token fills in only for the requests
    // that take it. A caller that names no request type, such as PostAnalytics, can therefore send
    // only the account's token.
    if (token.empty() && requestType && TakesPendingToken(*requestType)) token = pendingToken_;
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
}

void WebServices::KeepPendingTokenOf(const std::string& answer) {
    platform::JsonResult parsed = platform::ParseJson(answer);
    const platform::Json* result = parsed.ok() ? platform::FindMember(parsed.value, "result") : nullptr;
    std::optional<std::string> token = result ? platform::MemberText(*result, "token") : std::nullopt;
    // An answer without a usable token leaves the pending one as it was.
    if (token && !token->empty()) pendingToken_ = *token;
}

std::string WebServices::LiveUserId() {
    return GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().userId : std::string();
}

void WebServices::KeepSessionOf(RequestType requestType, const std::string& answer) {
    if (!CarriesSession(requestType)) return;
    platform::JsonResult parsed = platform::ParseJson(answer);
    const platform::Json* result = parsed.ok() ? platform::FindMember(parsed.value, "result") : nullptr;
    std::optional<std::string> token = result ? platform::MemberText(*result, "token") : std::nullopt;
    if (!token || token->empty()) return;
    std::optional<std::string> owner = platform::MemberText(*result, "userId");
    // The owner named in the answer wins. If it names none, a stored session keeps its owner, as
    // when a password change returns only a new token; without a stored session the live player
    // becomes the owner.
    std::string ownerUserId = owner ? *owner : (session_.HasToken() ? session_.OwnerUserId() : LiveUserId());
    // Keep has updated memory before it writes, so a failed write costs only the session's
    // survival of a restart.
    if (std::string error = session_.Keep(ownerUserId, *token); !error.empty()) {
        platform::LogWarning("the web session is kept for this run only: " + error);
    }
}

std::string WebServices::NewIdempotencyKey() {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string key;
    // Two 64-bit words give 32 hexadecimal digits, each word written from its lowest four bits
    // upwards.
    for (int word = 0; word < 2; ++word) {
        std::uint64_t bits = keyBits_();
        for (int i = 0; i < 16; ++i, bits >>= 4) key += Digits[bits & 0xF];
    }
    return key;
}

void WebServices::DownloadImage(const std::string& imageUrl, const std::string& imageName, PictureCallback callback) {
    if (!IsInternetAvailable()) {
        // Offline, the callback runs before DownloadImage returns; otherwise it runs from the
        // routine once the download has ended. Callers must cope with both orders.
        if (callback) callback(nullptr, imageName);
        return;
    }
    platform::HttpRequest request;
    request.url = imageUrl;
    request.timeLimitSeconds = settings_.pictureTimeLimitSeconds;
    owner_->StartRoutine(DownloadTask(std::move(request), imageName, std::move(callback)));
}

// All parameters are taken by value because the routine outlives the call that started it, and
// references to the caller's strings could dangle after the wait.
platform::Routine WebServices::DownloadTask(platform::HttpRequest request, std::string imageName,
                                            PictureCallback callback) {
    platform::PictureDownload download = co_await http_->FetchPicture(std::move(request), imageName);
    if (!download.error.empty()) platform::LogDebug("picture " + imageName + " not downloaded: " + download.error);
    if (callback) callback(download.picture, imageName);
}

void WebServices::PostAnalytics(const platform::Json& record) {
    // A record made while offline is dropped, not queued for later.
    if (!IsInternetAvailable()) return;
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.url = GameConstant::BASE_URL + "/analytics";
    request.body = platform::WriteJson(record);
    request.timeLimitSeconds = settings_.apiTimeOutSeconds;
    request.headers.emplace_back("Content-Type", "application/json");
    AddSessionHeader(request);
    http_->Send(std::move(request), [](platform::HttpResponse response) {
        if (!response.ok()) platform::LogDebug("analytics not delivered to the back end: " + response.error);
    });
}

void WebServices::ForgetSession() {
    // The request is built before Forget below empties the token. It takes the token straight from
    // session_ and not through AddSessionHeader, which would leave it out when the live player is
    // no longer its owner.
    if (session_.HasToken() && IsInternetAvailable()) {
        platform::HttpRequest request;
        request.method = platform::HttpMethod::Post;
        request.url = GameConstant::BASE_URL + "/logout";
        request.body = "{}";
        request.timeLimitSeconds = settings_.apiTimeOutSeconds;
        request.headers.emplace_back("Content-Type", "application/json");
        request.headers.emplace_back("Authorization", "Bearer " + session_.Token());
        http_->Send(std::move(request), [](platform::HttpResponse response) {
            if (!response.ok()) platform::LogDebug("the back end did not hear of the log-out: " + response.error);
        });
    }
    // This runs whatever becomes of the request above, so the session ends here even when the
    // network is down.
    if (std::string error = session_.Forget(); !error.empty())
        platform::LogWarning("the web session could not be removed: " + error);
}
