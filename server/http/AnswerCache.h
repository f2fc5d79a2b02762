#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace server::http {

// Keeps the text of answers that every player asks for and that change only by operator action (rooms,
// items, version, maintenance, support numbers) for one second: the operator's change shows within a
// second, and the database and JSON writer are spared the same work thousands of times a second.
class AnswerCache {
public:
    explicit AnswerCache(std::chrono::milliseconds lifetime = std::chrono::seconds(1)) : lifetime_(lifetime) {}

    std::string Get(const std::string& key, const std::function<std::string()>& produce);

private:
    struct Entry {
        std::string text;
        std::chrono::steady_clock::time_point madeAt;
    };

    std::chrono::milliseconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace server::http
