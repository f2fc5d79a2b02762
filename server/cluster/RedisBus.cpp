/*
 * Runs the bus over hiredis with two threads. Calls such as Put and Get only queue a command; the
 * command thread takes batches from the queue, sends each batch together, reads the replies in
 * order and gives each to its command's answer, which turns it into a plain value and posts the
 * caller's callback. The subscriber thread has its own connection, waits for its channels to be
 * confirmed and posts incoming messages to the listeners. The mutex guards the queue, while
 * atomics carry the stop request and the connection times between threads.
 */
#include "server/cluster/RedisBus.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <charconv>

#include <hiredis/hiredis.h>

namespace server::cluster {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxBatch = 256;
constexpr auto kRetryDelay = std::chrono::milliseconds(200);
constexpr timeval kConnectTimeout{0, 500000};
constexpr timeval kCommandTimeout{2, 0};

// Deletes only the caller's own value: a lease renewed or taken by another node since is left alone.
const char* const kReleaseScript =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) else return 0 end";
// Sets only over the value the caller read; a lifetime of 0 keeps the key until deleted.
const char* const kSwapScript =
    "if redis.call('get', KEYS[1]) ~= ARGV[1] then return 0 end "
    "if ARGV[3] == '0' then redis.call('set', KEYS[1], ARGV[2]) "
    "else redis.call('set', KEYS[1], ARGV[2], 'px', ARGV[3]) end return 1";
// Every key of a prefix with its value, in one call (the key space of the nodes is small).
const char* const kPrefixedScript =
    "local out = {} local cursor = '0' "
    "repeat local page = redis.call('scan', cursor, 'match', ARGV[1], 'count', 1000) cursor = page[1] "
    "for _, key in ipairs(page[2]) do local value = redis.call('get', key) "
    "if value then out[#out + 1] = key out[#out + 1] = value end end "
    "until cursor == '0' return out";

struct ContextDeleter {
    void operator()(redisContext* context) const { redisFree(context); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using ReplyHandle = std::unique_ptr<redisReply, ReplyDeleter>;

std::int64_t NowTicks() { return Clock::now().time_since_epoch().count(); }

// hiredis writes with write(2): to a Redis that went away that raises SIGPIPE, which ends the process. Held
// back in the bus's own threads, it leaves the write failing with EPIPE, and the bus reconnects.
void HoldBackBrokenPipes() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// Returns null on failure. hiredis can return a context that carries an error, so the handle takes
// ownership before err is checked and frees it on the early return.
Context Connect(const RedisAddress& address) {
    redisContext* context = address.socketPath.empty()
                                ? redisConnectWithTimeout(address.host.c_str(), address.port, kConnectTimeout)
                                : redisConnectUnixWithTimeout(address.socketPath.c_str(), kConnectTimeout);
    if (!context) return nullptr;
    Context owned(context);
    if (owned->err || redisSetTimeout(owned.get(), kCommandTimeout) != REDIS_OK) return nullptr;
    return owned;
}

// Only formats the command into the context's output buffer; nothing is sent yet. Explicit lengths
// let keys and values hold zero bytes.
void AppendCommand(redisContext* context, const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    std::vector<std::size_t> lengths;
    for (const auto& argument : arguments) {
        pointers.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    redisAppendCommandArgv(context, static_cast<int>(arguments.size()), pointers.data(), lengths.data());
}

std::string LifetimeText(ClusterBus::Milliseconds lifetime) { return std::to_string(lifetime.count()); }

}  // namespace

// Keeps hiredis types out of the header. The pointer is borrowed: the reply is freed after the
// answer returns, so answers copy what they need.
struct RedisBus::Reply {
    const redisReply* reply;
};

std::optional<RedisAddress> RedisAddress::Parse(const std::string& text) {
    if (text.starts_with("/")) return RedisAddress{"", 0, text};
    // The last colon splits the text, so "cache:6379" gives host cache and port 6379, and a host
    // that itself holds colons stays whole.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data() + colon + 1, end, port);
    // The whole rest must be a number: "cache:63x" stops before the end, "cache:" has no digits
    // and "cache:70000" is out of range, so each gives nothing.
    if (error != std::errc() || rest != end || port <= 0 || port > 65535) return std::nullopt;
    return RedisAddress{text.substr(0, colon), port, ""};
}

std::string RedisAddress::Describe() const {
    return socketPath.empty() ? host + ":" + std::to_string(port) : socketPath;
}

RedisBus::RedisBus(RedisAddress address, Poster post) : address_(std::move(address)), post_(std::move(post)) {}

RedisBus::~RedisBus() { Stop(); }

void RedisBus::Enqueue(Command command) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
    }
    wake_.notify_one();
}

void RedisBus::Put(const std::string& key, const std::string& value, Milliseconds lifetime) {
    if (lifetime.count() > 0) {
        Enqueue(Command{{"SET", key, value, "PX", LifetimeText(lifetime)}, nullptr});
    } else {
        Enqueue(Command{{"SET", key, value}, nullptr});
    }
}

void RedisBus::Get(const std::string& key, ValueDone done) {
    Enqueue(Command{{"GET", key}, [this, done = std::move(done)](const Reply* answer) {
                        std::optional<std::string> value;
                        // A missing key comes back as a nil reply and stays empty, while a stored
                        // empty string is still a value.
                        if (answer && answer->reply->type == REDIS_REPLY_STRING)
                            value = std::string(answer->reply->str, answer->reply->len);
                        post_([done, value = std::move(value)] { done(value); });
                    }});
}

void RedisBus::GetPrefixed(const std::string& prefix, ValuesDone done) {
    Enqueue(Command{{"EVAL", kPrefixedScript, "0", prefix + "*"}, [this, done = std::move(done)](const Reply* answer) {
                        std::map<std::string, std::string> values;
                        if (answer && answer->reply->type == REDIS_REPLY_ARRAY) {
                            const redisReply& array = *answer->reply;
                            // The script returns one flat list of key, value, key, value: four
                            // elements are read at index 0 and 2. A scan may report a key twice;
                            // emplace then keeps the first.
                            for (std::size_t index = 0; index + 1 < array.elements; index += 2) {
                                const redisReply& key = *array.element[index];
                                const redisReply& value = *array.element[index + 1];
                                values.emplace(std::string(key.str, key.len), std::string(value.str, value.len));
                            }
                        }
                        post_([done, values = std::move(values)] { done(values); });
                    }});
}

void RedisBus::Claim(const std::string& key, const std::string& value, Milliseconds lifetime, ClaimDone done) {
    std::vector<std::string> arguments{"SET", key, value, "NX"};
    if (lifetime.count() > 0) {
        arguments.push_back("PX");
        arguments.push_back(LifetimeText(lifetime));
    }
    Enqueue(Command{std::move(arguments), [this, done = std::move(done)](const Reply* answer) {
                        // SET with NX answers a status when it set the key and nil when the key
                        // existed; a failed command counts as not won.
                        const bool isWon = answer && answer->reply->type == REDIS_REPLY_STATUS;
                        post_([done, isWon] { done(isWon); });
                    }});
}

void RedisBus::Release(const std::string& key, const std::string& value) {
    Enqueue(Command{{"EVAL", kReleaseScript, "1", key, value}, nullptr});
}

void RedisBus::Swap(const std::string& key, const std::string& expected, const std::string& value,
                    Milliseconds lifetime, ClaimDone done) {
    const std::string lifetimeText = lifetime.count() > 0 ? LifetimeText(lifetime) : "0";
    Enqueue(Command{{"EVAL", kSwapScript, "1", key, expected, value, lifetimeText},
                    [this, done = std::move(done)](const Reply* answer) {
                        const bool isSet =
                            answer && answer->reply->type == REDIS_REPLY_INTEGER && answer->reply->integer == 1;
                        post_([done, isSet] { done(isSet); });
                    }});
}

void RedisBus::Publish(const std::string& channel, const std::string& message) {
    Enqueue(Command{{"PUBLISH", channel, message}, nullptr});
}

void RedisBus::Subscribe(const std::string& channel, Listener listener) {
    // Takes no lock: the subscriber thread reads this list as it runs, so it must not change after
    // Start.
    listeners_.emplace_back(channel, std::move(listener));
}

void RedisBus::Start() {
    // Cleared so that a stopped bus can start again. Both threads must have been joined before:
    // assigning over a joinable std::thread ends the process.
    stopping_ = false;
    commandThread_ = std::thread([this] {
        HoldBackBrokenPipes();
        CommandLoop();
    });
    subscriberThread_ = std::thread([this] {
        HoldBackBrokenPipes();
        SubscriberLoop();
    });
}

void RedisBus::Stop() {
    stopping_ = true;
    wake_.notify_all();
    if (commandThread_.joinable()) commandThread_.join();
    if (subscriberThread_.joinable()) subscriberThread_.join();
}

std::optional<Clock::time_point> RedisBus::ConnectedSince() const {
    // Both connections must be up, and the later one counts: commands up since 100 and
    // subscriptions since 250 give 250. Each atomic is read once, so the zero test and the result
    // use the same values.
    const std::int64_t commands = commandsSince_;
    const std::int64_t subscriptions = subscriptionsSince_;
    if (commands == 0 || subscriptions == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(std::max(commands, subscriptions)));
}

void RedisBus::FailAll(std::deque<Command>& commands) {
    for (auto& command : commands) {
        if (command.answer) command.answer(nullptr);
    }
    commands.clear();
}

void RedisBus::CommandLoop() {
    Context context;
    std::deque<Command> batch;
    // Stopping still sends what was asked before (a node's last releases), when Redis is there to take it.
    while (true) {
        if (!context) {
            if (stopping_) break;
            context = Connect(address_);
            if (!context) {
                // What waits was asked while Redis was away: it fails, and the loop tries again a little later.
                std::unique_lock lock(mutex_);
                // The answers run with the mutex held. They only hand work to the poster, which
                // must not run it inline: a callback that called the bus again would lock the
                // mutex a second time.
                FailAll(queue_);
                wake_.wait_for(lock, kRetryDelay, [this] { return stopping_.load(); });
                continue;
            }
            commandsSince_ = NowTicks();
        }
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        // The wait above returns with an empty queue only when stopping, so the loop first drains
        // the queue: 300 waiting commands go out as 256, then 44, and then it ends.
        if (batch.empty()) break;
        // The whole batch goes into the output buffer first; the first redisGetReply sends it, so
        // its commands share a round trip.
        for (const auto& command : batch) AppendCommand(context.get(), command.arguments);
        bool isBroken = false;
        // Replies come in command order and carry no name, so one is read even for a command
        // without an answer; skipping it would give that reply to the next command.
        for (auto& command : batch) {
            void* raw = nullptr;
            // After the first failed read nothing more is read, and the rest of the batch gets
            // null. That does not prove that Redis did not run them: the connection may have
            // broken after they arrived.
            if (!isBroken && redisGetReply(context.get(), &raw) != REDIS_OK) isBroken = true;
            ReplyHandle reply(static_cast<redisReply*>(raw));
            if (!command.answer) continue;
            if (isBroken || !reply || reply->type == REDIS_REPLY_ERROR) {
                command.answer(nullptr);
                continue;
            }
            const Reply answer{reply.get()};
            command.answer(&answer);
        }
        batch.clear();
        if (isBroken) {
            context.reset();
            commandsSince_ = 0;
        }
    }
    FailAll(batch);
    std::lock_guard lock(mutex_);
    FailAll(queue_);
}

void RedisBus::SubscriberLoop() {
    while (!stopping_) {
        Context context = Connect(address_);
        if (!context) {
            subscriptionsSince_ = 0;
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kRetryDelay, [this] { return stopping_.load(); });
            continue;
        }
        std::vector<std::string> subscribe{"SUBSCRIBE"};
        for (const auto& [channel, listener] : listeners_) subscribe.push_back(channel);
        // SUBSCRIBE needs at least one channel. The extra name also brings a confirmation, without
        // which a bus with no listeners would never count as connected.
        if (listeners_.empty()) subscribe.push_back("quilla:none");
        AppendCommand(context.get(), subscribe);
        bool isBroken = false;
        int isWritten = 0;
        while (!isBroken && !isWritten) isBroken = redisBufferWrite(context.get(), &isWritten) == REDIS_ERR;
        std::size_t confirmations = 0;
        while (!stopping_ && !isBroken) {
            void* raw = nullptr;
            // Replies already buffered are taken before polling, because one read can bring
            // several; a null one means that more bytes are needed.
            if (redisReaderGetReply(context->reader, &raw) != REDIS_OK) break;
            if (!raw) {
                pollfd ready{context->fd, POLLIN, 0};
                // A timeout returns 0 and goes back to the loop condition, so a quiet connection
                // still notices a stop.
                const int polled = poll(&ready, 1, static_cast<int>(kRetryDelay.count()));
                if (polled < 0 || (polled > 0 && redisBufferRead(context.get()) != REDIS_OK)) isBroken = true;
                continue;
            }
            ReplyHandle reply(static_cast<redisReply*>(raw));
            if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) continue;
            const std::string kind(reply->element[0]->str, reply->element[0]->len);
            // With three channels the command has four words, so the third confirmation marks the
            // connection as up.
            if (kind == "subscribe") {
                // Connected once every channel is confirmed: a message published since then is heard.
                if (++confirmations == subscribe.size() - 1) subscriptionsSince_ = NowTicks();
                continue;
            }
            if (kind != "message") continue;
            const std::string channel(reply->element[1]->str, reply->element[1]->len);
            std::string message(reply->element[2]->str, reply->element[2]->len);
            for (const auto& [subscribed, listener] : listeners_) {
                if (subscribed == channel) post_([listener, message] { listener(message); });
            }
        }
        subscriptionsSince_ = 0;
    }
}

}  // namespace server::cluster
