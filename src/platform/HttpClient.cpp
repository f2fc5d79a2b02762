/*
 * Passes requests to the network worker and brings their outcomes back through the scheduler.
 * Fetch and FetchPicture return an awaitable result whose resolver the worker's completion calls,
 * while Send posts a plain callback to the scheduler's queue. Picture decoding happens inside the
 * completion, before resolving, which keeps that cost away from the frame.
 */
#include "platform/HttpClient.h"

#include "platform/HttpWorker.h"
#include "platform/ImageCodec.h"

namespace platform {
namespace {

PictureDownload DecodePicture(const HttpResponse& response, std::string name) {
    // A failed exchange keeps its own error text; a body sent with an error status is not decoded.
    if (!response.ok()) return {nullptr, response.error};
    std::vector<std::uint8_t> bytes(response.body.begin(), response.body.end());
    std::optional<DecodedImage> image = DecodeImage(bytes);
    if (!image) return {nullptr, "The answer is not a picture"};
    return {MakePicture(std::move(name), image->width, image->height, std::move(image->rgba)), {}};
}

}  // namespace

HttpClient::HttpClient(Scheduler& scheduler, std::size_t maxAnswerBytes)
    : scheduler_(scheduler), worker_(std::make_unique<HttpWorker>(maxAnswerBytes)) {}

// Defined here because the unique_ptr needs the complete HttpWorker type, which the header only
// declares.
HttpClient::~HttpClient() = default;

AsyncResult<HttpResponse> HttpClient::Fetch(HttpRequest request) {
    auto created = AsyncResult<HttpResponse>::Create(scheduler_);
    worker_->Submit(std::move(request),
                    [resolver = created.second](HttpResponse response) { resolver.Resolve(std::move(response)); });
    return created.first;
}

AsyncResult<PictureDownload> HttpClient::FetchPicture(HttpRequest request, std::string name) {
    auto created = AsyncResult<PictureDownload>::Create(scheduler_);
    worker_->Submit(std::move(request),
                    [resolver = created.second, name = std::move(name)](HttpResponse response) mutable {
                        resolver.Resolve(DecodePicture(response, std::move(name)));
                    });
    return created.first;
}

void HttpClient::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    // The completion holds the queue itself, not this client, and only posts; `done` then runs
    // when the queue is served.
    worker_->Submit(std::move(request),
                    [queue = scheduler_.Queue(), done = std::move(done)](HttpResponse response) mutable {
                        queue->Post([done = std::move(done), response = std::move(response)]() mutable {
                            if (done) done(std::move(response));
                        });
                    });
}

std::size_t HttpClient::InFlight() const { return worker_->InFlight(); }

}  // namespace platform
