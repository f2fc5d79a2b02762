/*
 * Keeps the shared keys and subscriptions in maps under one mutex, so that bus objects made with
 * the same Space behave like nodes of one cluster. A command locks the Space, drops expired
 * entries, works on the rest and posts its result through the calling bus's own poster once the
 * lock is released. Publishing copies the channel's subscribers under the lock, then posts the
 * message through the poster of each. Stopping a bus removes its subscriptions but leaves its keys
 * in place.
 */
#include "server/cluster/InProcessBus.h"

namespace server::cluster {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

class InProcessBus::Space {
public:
    struct Entry {
        std::string value;
        std::optional<Clock::time_point> expiry;
    };
    struct Subscriber {
        // Only compared with the stopping bus, to tell whose subscription this is.
        const InProcessBus* owner;
        Poster post;
        Listener listener;
    };

    // Called with the mutex held.
    std::unordered_map<std::string, Entry>& Live() {
        // Expiry has no timer: each access to the keys sweeps all entries first, so callers never
        // see a lapsed one. An entry whose expiry equals now is already gone.
        const auto now = Clock::now();
        std::erase_if(entries, [now](const auto& entry) { return entry.second.expiry && *entry.second.expiry <= now; });
        return entries;
    }

    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_map<std::string, std::vector<Subscriber>> subscribers;
};

namespace {

std::optional<Clock::time_point> ExpiryOf(ClusterBus::Milliseconds lifetime) {
    // Zero or less means no expiry, so the sweep leaves the entry until it is released or
    // overwritten.
    if (lifetime.count() <= 0) return std::nullopt;
    return Clock::now() + lifetime;
}

}  // namespace

InProcessBus::InProcessBus(std::shared_ptr<Space> space, Poster post)
    : space_(std::move(space)), post_(std::move(post)) {}

std::shared_ptr<InProcessBus::Space> InProcessBus::NewSpace() { return std::make_shared<Space>(); }

void InProcessBus::Put(const std::string& key, const std::string& value, Milliseconds lifetime) {
    std::lock_guard lock(space_->mutex);
    space_->Live()[key] = Space::Entry{value, ExpiryOf(lifetime)};
}

void InProcessBus::Get(const std::string& key, ValueDone done) {
    // Copied out under the lock and posted after it, so a poster that runs work inline can call
    // the bus again without locking the mutex twice.
    std::optional<std::string> value;
    {
        std::lock_guard lock(space_->mutex);
        auto& live = space_->Live();
        if (const auto found = live.find(key); found != live.end()) value = found->second.value;
    }
    post_([done = std::move(done), value = std::move(value)] { done(value); });
}

void InProcessBus::GetPrefixed(const std::string& prefix, ValuesDone done) {
    std::map<std::string, std::string> values;
    {
        std::lock_guard lock(space_->mutex);
        for (const auto& [key, entry] : space_->Live()) {
            if (key.starts_with(prefix)) values.emplace(key, entry.value);
        }
    }
    post_([done = std::move(done), values = std::move(values)] { done(values); });
}

void InProcessBus::Claim(const std::string& key, const std::string& value, Milliseconds lifetime, ClaimDone done) {
    bool isWon = false;
    {
        std::lock_guard lock(space_->mutex);
        // emplace leaves an existing entry and its lifetime untouched and reports false. A lapsed
        // claim was swept just before, so it can be won again.
        isWon = space_->Live().emplace(key, Space::Entry{value, ExpiryOf(lifetime)}).second;
    }
    post_([done = std::move(done), isWon] { done(isWon); });
}

void InProcessBus::Release(const std::string& key, const std::string& value) {
    std::lock_guard lock(space_->mutex);
    auto& live = space_->Live();
    if (const auto found = live.find(key); found != live.end() && found->second.value == value) live.erase(found);
}

void InProcessBus::Swap(const std::string& key, const std::string& expected, const std::string& value,
                        Milliseconds lifetime, ClaimDone done) {
    bool isSet = false;
    {
        std::lock_guard lock(space_->mutex);
        auto& live = space_->Live();
        if (const auto found = live.find(key); found != live.end() && found->second.value == expected) {
            // Replaces the lifetime along with the value; the old expiry does not carry over.
            found->second = Space::Entry{value, ExpiryOf(lifetime)};
            isSet = true;
        }
    }
    post_([done = std::move(done), isSet] { done(isSet); });
}

void InProcessBus::Publish(const std::string& channel, const std::string& message) {
    // A copy, so listeners may subscribe or stop while the message is being handed out.
    std::vector<Space::Subscriber> receivers;
    {
        std::lock_guard lock(space_->mutex);
        if (const auto found = space_->subscribers.find(channel); found != space_->subscribers.end())
            receivers = found->second;
    }
    for (const auto& receiver : receivers) {
        receiver.post([listener = receiver.listener, message] { listener(message); });
    }
}

void InProcessBus::Subscribe(const std::string& channel, Listener listener) {
    std::lock_guard lock(space_->mutex);
    space_->subscribers[channel].push_back(Space::Subscriber{this, post_, std::move(listener)});
}

void InProcessBus::Start() {
    startedAt_ = Clock::now();
    isStarted_ = true;
}

void InProcessBus::Stop() {
    isStarted_ = false;
    // A stopped node hears nothing more: its poster may outlive nothing it posts to.
    std::lock_guard lock(space_->mutex);
    // The subscriptions are erased, not paused: a bus started again hears nothing until it
    // subscribes again.
    for (auto& [channel, subscribers] : space_->subscribers)
        std::erase_if(subscribers, [this](const Space::Subscriber& subscriber) { return subscriber.owner == this; });
}

std::optional<Clock::time_point> InProcessBus::ConnectedSince() const {
    if (!isStarted_) return std::nullopt;
    return startedAt_;
}

}  // namespace server::cluster
