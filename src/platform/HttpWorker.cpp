/*
 * Runs HTTP exchanges on one thread around a libcurl multi handle. Submit puts a Transfer in a
 * locked list and wakes the thread, which starts it, drives it and reports its outcome through
 * Complete. Between start and finish the Transfer lives in running_, keyed by its easy handle, and
 * owns the memory libcurl points into. Only the submitted list, the counter and the stop flag are
 * shared between threads while the loop runs.
 */
#include "platform/HttpWorker.h"

#include "platform/Log.h"
#include "platform/WebAddress.h"

#include <curl/curl.h>

#include <algorithm>

namespace platform {
namespace {

constexpr long MaxRedirects = 5;
constexpr int IdlePollMilliseconds = 1000;

bool InitialiseCurlOnce() {
    // Before any handle and before a second thread could race it.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

const char* ReasonPhrase(long status) {
    switch (status) {
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return status >= 500 ? "Server Error" : "Error";
    }
}

std::string StatusError(long status) { return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status); }

}  // namespace

// State of one exchange. It is held by unique_ptr so its address stays fixed: libcurl keeps
// pointers to the object, its error buffer and its request body.
struct HttpWorker::Transfer {
    HttpRequest request;
    Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
    std::size_t maxAnswerBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* context) {
        auto* transfer = static_cast<Transfer*>(context);
        std::size_t bytes = size * count;
        // Tested before appending, so the stored answer never exceeds the limit: with 8 bytes held
        // and a limit of 10, a block of 4 is refused whole. The flag lets FinishCompleted tell
        // this case from other write errors.
        if (transfer->answer.size() + bytes > transfer->maxAnswerBytes) {
            transfer->tooLarge = true;
            return 0;  // libcurl ends the exchange with a write error
        }
        transfer->answer.append(data, bytes);
        return bytes;
    }
};

HttpWorker::HttpWorker(std::size_t defaultMaxAnswerBytes)
    : defaultMaxAnswerBytes_(defaultMaxAnswerBytes), multi_(InitialiseCurlOnce() ? curl_multi_init() : nullptr) {
    if (!multi_) LogError("HTTP: libcurl could not be started; every request will fail");
    thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    // The flag is set before the wakeup, so the thread sees it when its poll returns. Joining
    // comes next, since running_ may be touched here only once the thread has ended; easy handles
    // then leave the multi handle before either is cleaned up.
    stopping_ = true;
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    for (auto& [easy, transfer] : running_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    running_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string HttpWorker::TooLargeError(std::size_t limit) {
    return "Answer too large: more than " + std::to_string(limit) + " bytes";
}

void HttpWorker::Submit(HttpRequest request, Completion done) {
    // Without a multi handle the thread exits at once, so the failure is reported here, on the
    // caller's own thread and before Submit returns.
    if (!multi_) {
        if (done) done(HttpResponse{0, {}, "The HTTP client could not be started"});
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    // Counted before the worker can see the transfer; otherwise a quick Complete could lower the
    // unsigned counter below zero.
    ++inFlight_;
    {
        std::lock_guard lock(mutex_);
        submitted_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpWorker::Run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    if (!multi) return;
    while (!stopping_) {
        AdoptSubmitted();
        int running = 0;
        curl_multi_perform(multi, &running);
        FinishCompleted();
        // A completion may have taken a while, so the flag is tested again before a wait of up to
        // a second.
        if (stopping_) break;
        // Returns early on socket activity or curl_multi_wakeup. A wakeup sent while no poll is
        // running makes the next one return at once, so a submission made just before this line is
        // not left waiting.
        curl_multi_poll(multi, nullptr, 0, IdlePollMilliseconds, nullptr);
    }
}

void HttpWorker::AdoptSubmitted() {
    std::vector<std::unique_ptr<Transfer>> taken;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short: Start may call a completion, and that completion may call
        // Submit, which takes the same mutex.
        taken.swap(submitted_);
    }
    for (auto& transfer : taken) Start(std::move(transfer));
}

// Sets up the easy handle and moves the transfer into running_. An address that cannot be parsed
// or is not a web address completes at once with an error and never reaches libcurl.
void HttpWorker::Start(std::unique_ptr<Transfer> transfer) {
    const HttpRequest& request = transfer->request;
    std::optional<WebAddress> address = WebAddress::Parse(request.url);
    if (!address || !address->IsWeb()) {
        Complete(std::move(transfer),
                 HttpResponse{0, {}, "Unsupported address: only http and https addresses are fetched"});
        return;
    }
    if (address->scheme == "http" && !address->IsLoopback()) WarnOfPlainHttp(address->host);

    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    transfer->maxAnswerBytes = request.maxAnswerBytes ? request.maxAnswerBytes : defaultMaxAnswerBytes_;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same restriction, because the check above sees only the first address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
    // Keeps libcurl from using signals, which are unsuitable for timeouts in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (request.timeLimitSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeLimitSeconds * 1000));
    }
    for (const auto& [name, value] : request.headers) {
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    }
    if (request.method == HttpMethod::Post) {
        // Large bodies (KYC photos) go at once instead of waiting a second for "100 Continue".
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. libcurl does not copy the data given
        // by POSTFIELDS, so the request must stay in the transfer until the exchange ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    running_.emplace(easy, std::move(transfer));
}

void HttpWorker::FinishCompleted() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied first, because removing the handle invalidates the message.
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto found = running_.find(easy);
        if (found == running_.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        running_.erase(found);

        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        // Comes before the general error test: a refused block also makes the result a write
        // error, whose text would hide the real reason.
        if (transfer->tooLarge) {
            response.error = TooLargeError(transfer->maxAnswerBytes);
        } else if (result != CURLE_OK) {
            response.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
        } else {
            response.body = std::move(transfer->answer);
            if (response.status < 200 || response.status > 299) response.error = StatusError(response.status);
        }
        Complete(std::move(transfer), std::move(response));
    }
}

void HttpWorker::Complete(std::unique_ptr<Transfer> transfer, HttpResponse response) {
    // The callback is taken out first so the handle and buffers can be freed and the counter
    // lowered before it runs; a callback reading InFlight no longer counts its own exchange.
    Completion done = std::move(transfer->done);
    transfer.reset();
    --inFlight_;
    if (done) done(std::move(response));
}

void HttpWorker::WarnOfPlainHttp(const std::string& host) {
    if (warnedPlainHttp_) return;
    warnedPlainHttp_ = true;
    LogWarning("HTTP: plain http to " + host +
               " is not encrypted; use an https address for any server beyond this machine");
}

}  // namespace platform
