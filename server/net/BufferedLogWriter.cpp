#include "server/net/BufferedLogWriter.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace server::net {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// A signal handler has no argument to find its writer by: the one that holds the fatal signals is here,
// with the handlers that were there before it.
std::atomic<BufferedLogWriter*> fatalSignalWriter{nullptr};
struct sigaction previousHandlers[kFatalSignalCount];

}  // namespace

BufferedLogWriter::BufferedLogWriter(Options options) : options_(options), thread_([this] { Run(); }) {}

BufferedLogWriter::~BufferedLogWriter() {
    {
        std::lock_guard lock(mutex_);
        isStopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (!holdsFatalSignals_) return;
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &previousHandlers[i], nullptr);
    fatalSignalWriter.store(nullptr);
}

void BufferedLogWriter::Append(std::string_view text) {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return pending_.size() < options_.maxPendingBytes || isStopping_; });
    const bool wasEmpty = pending_.empty();
    const bool wasBelowFlush = pending_.size() < options_.flushBytes;
    pending_.append(text);
    if (wasEmpty) ++appendedBatches_;
    // The writer waits for the first line of a batch and for a full batch; any other line needs no wake-up.
    if (wasEmpty || (wasBelowFlush && pending_.size() >= options_.flushBytes)) wake_.notify_one();
}

void BufferedLogWriter::Flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = appendedBatches_;
    isFlushWanted_ = true;
    wake_.notify_one();
    written_.wait(lock, [&] { return writtenBatches_ >= target; });
}

void BufferedLogWriter::Run() {
    std::string batch;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return isStopping_ || !pending_.empty(); });
        wake_.wait_for(lock, options_.flushInterval,
                       [&] { return isStopping_ || isFlushWanted_ || pending_.size() >= options_.flushBytes; });
        if (pending_.empty()) {
            if (isStopping_) return;
            continue;
        }
        batch.swap(pending_);
        isFlushWanted_ = false;
        isWriting_ = true;
        const std::uint64_t batchNumber = appendedBatches_;
        lock.unlock();
        WriteAll(batch);
        batch.clear();
        lock.lock();
        isWriting_ = false;
        writtenBatches_ = batchNumber;
        written_.notify_all();
    }
}

void BufferedLogWriter::WriteAll(const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(options_.descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A log that cannot be written (a closed or full descriptor) must not stop the server.
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

void BufferedLogWriter::FlushOnFatalSignals() {
    BufferedLogWriter* expected = nullptr;
    if (!fatalSignalWriter.compare_exchange_strong(expected, this)) return;
    holdsFatalSignals_ = true;
    struct sigaction action {};
    action.sa_handler = &BufferedLogWriter::OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &action, &previousHandlers[i]);
}

void BufferedLogWriter::OnFatalSignal(int signal) {
    if (BufferedLogWriter* writer = fatalSignalWriter.exchange(nullptr)) writer->WritePendingFromSignal();
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
        if (kFatalSignals[i] == signal) sigaction(signal, &previousHandlers[i], nullptr);
    }
    raise(signal);
}

// The process is dying: no waiting on condition variables, only a bounded wait for a batch that the writer
// thread is sending (it goes on while this thread handles the signal), then the rest in place. The lock is
// taken when free; a thread that died holding it left at worst a torn last line.
void BufferedLogWriter::WritePendingFromSignal() {
    const timespec pause{0, 1'000'000};
    for (int waited = 0; waited < 200; ++waited) {
        if (mutex_.try_lock()) {
            if (!isWriting_) break;
            mutex_.unlock();
        }
        nanosleep(&pause, nullptr);
    }
    WriteAll(pending_);
}

}  // namespace server::net
