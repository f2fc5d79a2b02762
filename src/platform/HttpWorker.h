#pragma once

#include "platform/HttpMessage.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

// The network thread of the HTTP client: every exchange runs on one libcurl multi handle, so any number
// are in flight at once and connections to the same server are reused. Completions are called on this
// thread; whoever submits hands them over to its own thread. Destroying the worker stops the thread and
// drops unfinished exchanges without calling their completions.
class HttpWorker {
public:
    using Completion = std::function<void(HttpResponse)>;

    explicit HttpWorker(std::size_t defaultMaxAnswerBytes);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Safe from any thread; returns at once.
    void Submit(HttpRequest request, Completion done);
    // Exchanges submitted and not yet completed.
    std::size_t InFlight() const { return inFlight_.load(); }

    // Why an answer was cut off, as the completion reports it.
    static std::string TooLargeError(std::size_t limit);

private:
    struct Transfer;

    void Run();
    void AdoptSubmitted();
    void Start(std::unique_ptr<Transfer> transfer);
    void FinishCompleted();
    void Complete(std::unique_ptr<Transfer> transfer, HttpResponse response);
    void WarnOfPlainHttp(const std::string& host);

    std::size_t defaultMaxAnswerBytes_;
    void* multi_;  // CURLM*, kept out of this header so that game code never sees libcurl
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> submitted_;
    std::unordered_map<void*, std::unique_ptr<Transfer>> running_;  // worker thread only
    std::atomic<std::size_t> inFlight_{0};
    std::atomic<bool> stopping_{false};
    bool warnedPlainHttp_ = false;  // worker thread only
    std::thread thread_;            // started last, stopped first
};

}  // namespace platform
