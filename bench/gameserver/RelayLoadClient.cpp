/*
 * Plays scripted Socket.IO matches over WebSocket against a relay on loopback and measures its
 * throughput and latency. `Run` spreads the players over worker threads, waits until they are
 * connected, posts the joins and polls shared counters until the players have finished or failed.
 * From then on received frames drive a player: a report that gives it the turn makes it queue a
 * roll and, if a token can go, a move. Players of one table may sit on different workers, so they
 * share send times through atomics, while a player's own fields are used on its worker's thread.
 * Samples are merged once the threads have joined.
 */
#include "bench/gameserver/RelayLoadClient.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace server::bench {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t kSeatsPerTable = 4;

// The steady clock does not jump with the wall clock and is common to all threads, so a stamp
// taken on one worker can be subtracted from a reading on another.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When the roll and the move of a table's current turn left their player, read by the other three.
struct TableClock {
    std::atomic<std::int64_t> rollSentNs{0};
    std::atomic<std::int64_t> moveSentNs{0};
    std::atomic<int> turns{0};
};

struct Shared {
    explicit Shared(const RelayLoadOptions& loadOptions) : options(loadOptions) {}

    // The first player to name a table creates its clock and later ones get the same object. The
    // lock covers the map alone; the clock's fields are atomic and are used without it.
    std::shared_ptr<TableClock> Table(const std::string& tableId) {
        std::lock_guard lock(mutex);
        auto& table = tables[tableId];
        if (!table) table = std::make_shared<TableClock>();
        return table;
    }
    // Counts each failure but keeps the text of the first one, since later errors are often just
    // its consequences.
    void Fail(const std::string& why) {
        failed.fetch_add(1);
        std::lock_guard lock(mutex);
        if (failure.empty()) failure = why;
    }

    const RelayLoadOptions& options;
    std::atomic<std::size_t> connected{0};
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<std::size_t> failed{0};
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::int64_t> lastFinishNs{0};
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<TableClock>> tables;
    std::string failure;
};

// One io_context and its thread; the players on it share its list of latency samples.
struct Worker {
    // The concurrency hint of 1 matches the single thread that runs this context. That thread
    // alone appends to `latencies`, which therefore needs no lock.
    asio::io_context context{1};
    std::vector<std::int64_t> latencies;
    std::thread thread;
};

// One connection and its script. Its handlers run one at a time on the worker's thread, and each
// pending operation holds a `shared_ptr` to the player, so the socket and buffers outlive the
// operation.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(Worker& worker, Shared& shared, std::size_t index)
        : worker_(worker), shared_(shared), index_(index), socket_(worker.context) {}

    void Start(tcp::endpoint endpoint) {
        port_ = endpoint.port();
        beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(socket_).async_connect(endpoint, [self = shared_from_this()](beast::error_code error) {
            if (error) return self->Fail("connect: " + error.message());
            // Without this, small frames could be held back to be merged, and that wait would
            // count as relay latency.
            beast::get_lowest_layer(self->socket_).socket().set_option(tcp::no_delay(true));
            // The 30 seconds cover the connect only. A table may be quiet for longer during play,
            // so from here the deadline of `Run` is the bound.
            beast::get_lowest_layer(self->socket_).expires_never();
            self->socket_.async_handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket",
                                          [self](beast::error_code failed) {
                                              if (failed) return self->Fail("handshake: " + failed.message());
                                              self->Read();
                                          });
        });
    }

    void Join() {
        const nlohmann::json join = {{"userId", UserId()},  {"roomId", shared_.options.roomId},
                                     {"players", "4"},      {"color", "Blue"},
                                     {"type", "Real"},      {"gameMode", "Classic"},
                                     {"value", ""},         {"isFree", "No"},
                                     {"playerType", "Real"}};
        Emit("joinRoom", join);
    }

private:
    const std::string& UserId() const { return shared_.options.userIds[index_]; }

    void Read() {
        socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                if (!self->isFinished_) self->Fail("read: " + error.message());
                return;
            }
            const auto data = self->buffer_.cdata();
            // The view points into `buffer_`, so the frame must be handled completely before
            // `consume` releases its bytes.
            self->OnFrame(std::string_view(static_cast<const char*>(data.data()), data.size()));
            self->buffer_.consume(self->buffer_.size());
            if (!self->isFinished_) self->Read();
        });
    }

    // Dispatches on the Engine.IO and Socket.IO prefix: "2" is a ping answered by "3", "0" opens
    // the session and is answered with the "40" connect carrying the token, "40" accepts it, "44"
    // refuses it and "42" is an event. Only events count as received.
    void OnFrame(std::string_view frame) {
        if (frame == "2") return Send("3");
        if (frame.starts_with("0"))
            return Send("40" + nlohmann::json{{"token", shared_.options.tokens[index_]}}.dump());
        if (frame.starts_with("40")) {
            shared_.connected.fetch_add(1);
            return;
        }
        if (frame.starts_with("44")) return Fail("refused: " + std::string(frame));
        if (!frame.starts_with("42")) return;
        shared_.received.fetch_add(1, std::memory_order_relaxed);
        if (frame.starts_with("42[\"playerObject\"")) return OnReport(frame);
        if (!table_) return;
        if (frame.starts_with("42[\"diceResult\"")) Sample(table_->rollSentNs.load());
        if (frame.starts_with("42[\"moveTokenResult\"")) Sample(table_->moveSentNs.load());
    }

    void Sample(std::int64_t sentNs) {
        // Zero means that no roll or move has been stamped at this table yet, so there is nothing
        // to measure from.
        if (sentNs > 0) worker_.latencies.push_back(NowNs() - sentNs);
    }

    void OnReport(std::string_view frame) {
        // With exceptions turned off, bad JSON gives a discarded value, which fails the `is_array`
        // test below and drops the report. The `substr` removes the "42" so that the array [name,
        // seats] remains.
        const auto event = nlohmann::json::parse(frame.substr(2), nullptr, false);
        if (!event.is_array() || event.size() < 2 || !event[1].is_array() || event[1].empty()) return;
        const auto& seats = event[1];
        // Table ids are unique per relay process, not across the processes of one relay.
        if (!table_ && seats[0].value("isStart", false)) {
            table_ = shared_.Table(std::to_string(port_) + "/" + seats[0].value("tableId", ""));
            // Counted once per player, not per table: a table of four adds 4, which is what
            // `FullLoadWindow` compares with the number of connections.
            shared_.started.fetch_add(1);
        }
        // Winners are looked for before turns, so a report that ends the match cannot trigger
        // another roll.
        for (const auto& seat : seats) {
            if (seat.value("isWin", false)) return Finish();
        }
        for (const auto& seat : seats) {
            if (seat.value("isturn", false) && seat.value("userId", "") == UserId())
                return PlayTurn(seat, seats[0].value("tableId", ""));
        }
    }

    void PlayTurn(const nlohmann::json& seat, const std::string& tableId) {
        if (!table_) return;
        table_->turns.fetch_add(1);
        const int dice = seat.value("nextturndice", 0);
        // Stamped before the frame is queued. The other way round, a fast reply could reach
        // another player while the clock still held the previous turn's time.
        table_->rollSentNs.store(NowNs());
        Emit("diceRoll", {{"isTest", "Yes"},
                          {"diceNumber", dice},
                          {"tableId", tableId},
                          {"userId", UserId()},
                          {"playerType", "Real"}});
        for (const auto& token : seat.at("fourToken")) {
            const int position = token.value("position", 0);
            // A token at 0 needs a 6 to leave, and any other may not pass 57: at 55 a 2 lands on
            // 57 and is played, while a 3 would give 58 and is skipped. If no token qualifies, the
            // turn sends the roll alone.
            if (position == 0 ? dice != 6 : position + dice > 57) continue;
            table_->moveSentNs.store(NowNs());
            Emit("moveToken", {{"status", "active"},
                               {"tokenIndex", token.value("tokenIndex", 0)},
                               {"tableId", tableId},
                               {"userId", UserId()},
                               {"playerType", "Real"}});
            return;
        }
    }

    void Finish() {
        if (isFinished_) return;
        // Set before the socket closes, because closing makes the pending read complete with an
        // error, which must not be reported as a failure.
        isFinished_ = true;
        shared_.lastFinishNs.store(std::max(shared_.lastFinishNs.load(), NowNs()));
        shared_.finished.fetch_add(1);
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().close(ignored);
    }

    // Shares its flag with `Finish`, so a player is counted as finished or failed, never both, and
    // the sum `Run` waits for cannot pass the number of players.
    void Fail(const std::string& why) {
        if (isFinished_) return;
        isFinished_ = true;
        shared_.Fail(why);
    }

    void Emit(const char* name, const nlohmann::json& argument) {
        shared_.sent.fetch_add(1, std::memory_order_relaxed);
        Send("42" + nlohmann::json::array({name, argument}).dump());
    }

    // A WebSocket stream allows one write at a time, so frames queue here and leave in order. A
    // roll followed at once by a move starts one write; its completion starts the next.
    void Send(std::string frame) {
        outbox_.push_back(std::move(frame));
        if (!isWriting_) WriteNext();
    }

    void WriteNext() {
        if (outbox_.empty() || isFinished_) {
            isWriting_ = false;
            return;
        }
        isWriting_ = true;
        socket_.text(true);
        // The buffer refers to the string at the front of the queue, which must stay until the
        // write completes. Adding to the back of a deque does not move it.
        socket_.async_write(asio::buffer(outbox_.front()),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->outbox_.pop_front();
                                if (error) {
                                    self->isWriting_ = false;
                                    if (!self->isFinished_) self->Fail("write: " + error.message());
                                    return;
                                }
                                self->WriteNext();
                            });
    }

    Worker& worker_;
    Shared& shared_;
    std::size_t index_;
    std::uint16_t port_ = 0;
    websocket::stream<beast::tcp_stream> socket_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    bool isWriting_ = false;
    bool isFinished_ = false;
    std::shared_ptr<TableClock> table_;
};

// Takes nanoseconds and returns microseconds, or 0 without samples. The rank is rounded down: with
// 10 samples, 0.99 gives 8.91, so index 8, the ninth smallest. It reorders `samples`, which does
// not disturb a later call.
double Percentile(std::vector<std::int64_t>& samples, double fraction) {
    if (samples.empty()) return 0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return static_cast<double>(samples[at]) / 1000.0;
}

// Watches the counts from the caller's thread and reads the time and the events as the stretch of full load
// begins and ends.
class FullLoadWindow {
public:
    // Both thresholds round up: 42 connections need 38 started (37.8) and 5 finished (4.2).
    FullLoadWindow(const Shared& shared, std::size_t connections, const RelayLoadClient::Hooks& hooks)
        : shared_(shared),
          enoughStarted_((connections * 9 + 9) / 10),
          enoughFinished_((connections + 9) / 10),
          hooks_(hooks) {}

    void Check() {
        if (isOver_) return;
        const bool isLate = shared_.finished.load() >= enoughFinished_;
        // Enough matches ended before the window could open, so it stays shut for good and both
        // figures remain 0.
        if (!isOpen_ && isLate) {
            isOver_ = true;
            return;
        }
        if (!isOpen_ && shared_.started.load() >= enoughStarted_) {
            isOpen_ = true;
            // The hook runs before the clock and events are read, and the closing hook after them,
            // so neither hook's own time falls inside the stretch.
            if (hooks_.atFullLoad) hooks_.atFullLoad();
            openedNs_ = NowNs();
            eventsAtOpen_ = Events();
            return;
        }
        if (!isOpen_ || !isLate) return;
        isOver_ = true;
        seconds_ = static_cast<double>(NowNs() - openedNs_) / 1e9;
        events_ = Events() - eventsAtOpen_;
        if (hooks_.afterFullLoad) hooks_.afterFullLoad();
    }
    double Seconds() const { return seconds_; }
    std::uint64_t EventsSeen() const { return events_; }

private:
    std::uint64_t Events() const { return shared_.sent.load() + shared_.received.load(); }

    const Shared& shared_;
    std::size_t enoughStarted_;
    std::size_t enoughFinished_;
    const RelayLoadClient::Hooks& hooks_;
    bool isOpen_ = false;
    bool isOver_ = false;
    std::int64_t openedNs_ = 0;
    std::uint64_t eventsAtOpen_ = 0;
    double seconds_ = 0;
    std::uint64_t events_ = 0;
};

// Tests the condition before the deadline, so a condition already met succeeds even when time is
// up. `meanwhile` is not called after the condition turns true.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline,
               const std::function<void()>& meanwhile) {
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (meanwhile) meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

RelayLoadResult RelayLoadClient::Run(const RelayLoadOptions& options, const Hooks& hooks) {
    Shared shared(options);
    const std::size_t count = options.tokens.size();
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < std::max(1, options.threads); ++i) workers.push_back(std::make_unique<Worker>());
    std::vector<std::shared_ptr<Player>> players;
    const auto loopback = asio::ip::make_address("127.0.0.1");
    for (std::size_t i = 0; i < count; ++i) {
        // Needs at least one port. With two ports, connection 6 belongs to table 1 and takes the
        // second port, and connection 9 belongs to table 2 and takes the first again.
        const std::uint16_t port = options.ports[(i / kSeatsPerTable) % options.ports.size()];
        players.push_back(std::make_shared<Player>(*workers[i % workers.size()], shared, i));
        players.back()->Start(tcp::endpoint(loopback, port));
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& worker : workers) {
        // Keeps `run` from returning when a context has no pending work, until `stop` is called
        // below.
        guards.push_back(asio::make_work_guard(worker->context));
        worker->thread = std::thread([&context = worker->context] { context.run(); });
    }
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    RelayLoadResult result;
    result.connections = count;
    const auto isSettled = [&] { return shared.connected.load() + shared.failed.load() >= count; };
    if (WaitUntil(isSettled, deadline, nullptr) && shared.failed.load() == 0) {
        if (hooks.atPlayStart) hooks.atPlayStart();
        const std::int64_t startNs = NowNs();
        // Posted rather than called, because a player's queue and socket belong to its worker's
        // thread, which is already running.
        for (std::size_t i = 0; i < count; ++i)
            asio::post(workers[i % workers.size()]->context, [player = players[i]] { player->Join(); });
        FullLoadWindow window(shared, count, hooks);
        WaitUntil([&] { return shared.finished.load() + shared.failed.load() >= count; }, deadline,
                  [&] {
                      window.Check();
                      if (hooks.whilePlaying) hooks.whilePlaying();
                  });
        // The wait can end without a last `meanwhile`, so this call closes a window whose end fell
        // in the final 50 ms.
        window.Check();
        result.fullLoadSeconds = window.Seconds();
        result.fullLoadEvents = window.EventsSeen();
        result.playSeconds = static_cast<double>(shared.lastFinishNs.load() - startNs) / 1e9;
    }
    for (auto& worker : workers) worker->context.stop();
    // After the joins no handler runs, so the latencies and the failure text can be read without a
    // lock.
    for (auto& worker : workers) worker->thread.join();
    players.clear();
    std::vector<std::int64_t> latencies;
    for (auto& worker : workers) latencies.insert(latencies.end(), worker->latencies.begin(), worker->latencies.end());
    result.finishedConnections = shared.finished.load();
    result.isComplete = result.finishedConnections == count;
    result.failure = shared.failure;
    if (!result.isComplete && result.failure.empty()) result.failure = "the matches did not end before the deadline";
    result.eventsSent = shared.sent.load();
    result.eventsReceived = shared.received.load();
    double turns = 0;
    for (const auto& [tableId, table] : shared.tables) turns += table->turns.load();
    result.turnsPerMatch = shared.tables.empty() ? 0 : turns / static_cast<double>(shared.tables.size());
    result.latencySamples = latencies.size();
    result.p50Microseconds = Percentile(latencies, 0.50);
    result.p99Microseconds = Percentile(latencies, 0.99);
    return result;
}

}  // namespace server::bench
