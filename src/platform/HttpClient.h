#pragma once

#include "platform/AsyncResult.h"
#include "platform/HttpMessage.h"
#include "platform/Scheduler.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class HttpWorker;

// The game's HTTP client. Exchanges run on a network thread of their own; their outcome comes back on the
// main thread through the scheduler's queue, so the frame never waits on the network:
//
//     HttpResponse answer = co_await http.Fetch(request);     // in a routine
//     http.Send(request, [](HttpResponse answer) { ... });     // from anywhere on the main thread
//
// An exchange cannot be cancelled; one whose awaiting routine is gone simply has its outcome dropped.
class HttpClient {
public:
    static constexpr std::size_t DefaultMaxAnswerBytes = 16 * 1024 * 1024;

    explicit HttpClient(Scheduler& scheduler, std::size_t maxAnswerBytes = DefaultMaxAnswerBytes);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    AsyncResult<HttpResponse> Fetch(HttpRequest request);
    // Fetches and decodes a picture (PNG, JPEG, ...) off the main thread; a body that is not a picture
    // comes back as an error.
    AsyncResult<PictureDownload> FetchPicture(HttpRequest request, std::string name);
    // The outcome goes to `done` on the main thread.
    void Send(HttpRequest request, std::function<void(HttpResponse)> done);

    std::size_t InFlight() const;

private:
    Scheduler& scheduler_;
    std::unique_ptr<HttpWorker> worker_;
};

}  // namespace platform
