#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace server::cluster {

// For a thread that must have a bus's answer before it goes on (a request thread): starts the call, which
// is given the function to answer through, and waits for that answer until the deadline; nothing when it
// did not come. An answer that comes later fills a promise nobody waits for any more.
template <typename Value, typename Call>
std::optional<Value> WaitedAnswer(Call call, std::chrono::steady_clock::time_point deadline) {
    auto promise = std::make_shared<std::promise<Value>>();
    auto answer = promise->get_future();
    call([promise](Value value) { promise->set_value(std::move(value)); });
    if (answer.wait_until(deadline) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

}  // namespace server::cluster
