/*
 * Joins the session to its WebSocket: calls from the owner are posted to the connection, and what
 * the connection receives goes to the session, whose answers return through the Output methods as
 * frames or notices. The timer is set again after each step that can move a deadline.
 */
#include "platform/SocketIoWorker.h"

namespace platform {

namespace {

SocketIoSession::TimePoint Now() { return std::chrono::steady_clock::now(); }

}  // namespace

SocketIoWorker::SocketIoWorker(SocketIoSession::Settings settings, Deliver deliver)
    : deliver_(std::move(deliver)), session_(std::move(settings), *this), connection_(*this) {}

void SocketIoWorker::Start(const SocketIoAddress& address) {
    // Posted ahead of connection_.Start, because a session that is still Idle drops the frames it
    // gets.
    connection_.Post([this] {
        session_.Begin(Now());
        RearmTimer();
    });
    connection_.Start(address);
}

void SocketIoWorker::Emit(std::string frame) {
    // The lambda is mutable so that the frame can be moved out of it instead of copied. An emit
    // moves no deadline, so the timer stays as it is.
    connection_.Post([this, frame = std::move(frame)]() mutable { session_.Emit(std::move(frame)); });
}

void SocketIoWorker::Close() {
    // The timer is left armed: if it still fires, the ended session ignores it and RearmTimer then
    // passes on no deadline.
    connection_.Post([this] { session_.Close(); });
}

void SocketIoWorker::OnText(std::string frame) {
    session_.OnFrame(frame, Now());
    RearmTimer();
}

void SocketIoWorker::OnEnded(std::string reason) { session_.OnTransportEnded(reason); }

void SocketIoWorker::OnTimer() {
    session_.OnTimer(Now());
    RearmTimer();
}

void SocketIoWorker::ReportConnected() { deliver_({SocketIoNotice::Kind::Connected, "", ""}); }

void SocketIoWorker::ReportEvent(std::string name, std::string arguments) {
    deliver_({SocketIoNotice::Kind::Event, std::move(name), std::move(arguments)});
}

void SocketIoWorker::ReportConnectFailed(std::string reason) {
    deliver_({SocketIoNotice::Kind::ConnectFailed, "", std::move(reason)});
}

void SocketIoWorker::ReportDisconnected(std::string reason) {
    deliver_({SocketIoNotice::Kind::Disconnected, "", std::move(reason)});
}

}  // namespace platform
