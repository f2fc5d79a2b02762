#include "server/game/AsioGameLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <optional>
#include <unordered_map>

namespace server::game {

namespace asio = boost::asio;

struct AsioGameLoop::Impl {
    asio::io_context context{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning{context.get_executor()};
    std::unordered_map<TimerId, std::unique_ptr<asio::steady_timer>> timers;
    TimerId nextTimer = 1;
};

AsioGameLoop::AsioGameLoop() : impl_(std::make_unique<Impl>()) {}

AsioGameLoop::~AsioGameLoop() { StopThread(); }

void AsioGameLoop::StartThread() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { impl_->context.run(); });
}

void AsioGameLoop::StopThread() {
    if (!thread_.joinable()) return;
    asio::post(impl_->context, [this] {
        // Pending timers would keep the context running; they belong to objects that are going away.
        for (auto& [id, timer] : impl_->timers) {
            if (timer) timer->cancel();
        }
        impl_->timers.clear();
        impl_->keepRunning.reset();
        // The owner closed every connection before; reads still unwinding are dropped with the context.
        impl_->context.stop();
    });
    thread_.join();
}

GameLoop::TimerId AsioGameLoop::Schedule(Milliseconds delay, std::function<void()> work) {
    const TimerId id = impl_->nextTimer++;
    if (delay <= Milliseconds::zero()) {
        // Work due at once is posted: arming the system timer for it would cost two system calls a time.
        impl_->timers.emplace(id, nullptr);
        asio::post(impl_->context, [this, id, work = std::move(work)] {
            if (impl_->timers.erase(id) == 0) return;
            work();
        });
        return id;
    }
    auto timer = std::make_unique<asio::steady_timer>(impl_->context, delay);
    timer->async_wait([this, id, work = std::move(work)](const boost::system::error_code& error) {
        if (error) return;
        // The entry goes before the work runs, so the work may schedule or cancel freely.
        if (impl_->timers.erase(id) == 0) return;
        work();
    });
    impl_->timers.emplace(id, std::move(timer));
    return id;
}

void AsioGameLoop::Cancel(TimerId timer) {
    const auto found = impl_->timers.find(timer);
    if (found == impl_->timers.end()) return;
    if (found->second) found->second->cancel();
    impl_->timers.erase(found);
}

void AsioGameLoop::Post(std::function<void()> work) { asio::post(impl_->context, std::move(work)); }

}  // namespace server::game
