/*
 * Speaks Socket.IO over a WebSocket with blocking calls. Connect has to come first, since a client
 * that is not open neither sends nor reads. Frames are read in ReadFrame alone, which answers the
 * server's pings, so they are answered only while some call is reading. WaitFor queues the events
 * it was not asked for and looks in that queue first, so a test may ask for events in another
 * order than they came.
 */
#include "tests/gameserver/GameSocketClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace server::game::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

struct GameSocketClient::Impl {
    // Has to stand before the socket, which is built from it and must be destroyed before it.
    asio::io_context context;
    websocket::stream<beast::tcp_stream> socket{context};
    beast::flat_buffer buffer;
    std::uint16_t port = 0;
    bool isOpen = false;
    std::optional<std::uint16_t> closeCode;
};

GameSocketClient::GameSocketClient(std::uint16_t port) : impl_(std::make_unique<Impl>()) { impl_->port = port; }

GameSocketClient::~GameSocketClient() {
    if (!impl_->isOpen) return;
    beast::error_code ignored;
    beast::get_lowest_layer(impl_->socket).expires_after(std::chrono::seconds(2));
    // The error is dropped because the server may be gone already, as after a kill, and a
    // destructor must not throw.
    impl_->socket.close(websocket::close_code::normal, ignored);
}

bool GameSocketClient::IsOpen() const { return impl_->isOpen; }

std::optional<std::uint16_t> GameSocketClient::CloseCode() const { return impl_->closeCode; }

std::string GameSocketClient::Connect(const std::string& token) {
    beast::error_code error;
    auto& stream = beast::get_lowest_layer(impl_->socket);
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), impl_->port), error);
    if (error) return "";
    // Two small frames in a row (a roll, then the move) must not wait for an acknowledgement in between.
    stream.socket().set_option(asio::ip::tcp::no_delay(true), error);
    impl_->socket.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket", error);
    if (error) return "";
    // Set before the first read, because ReadFrame and SendRaw do nothing on a client that is not
    // open.
    impl_->isOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto open = ReadFrame(deadline);
    if (!open || open->front() != '0') return "";
    SendRaw("40" + nlohmann::json{{"token", token}}.dump());
    // Other frames that come before the answer are passed over. An acceptance ("40") and a refusal
    // ("44") are both returned, so the caller has to look at the prefix.
    while (const auto frame = ReadFrame(deadline)) {
        if (frame->rfind("40", 0) == 0 || frame->rfind("44", 0) == 0) return *frame;
    }
    return "";
}

void GameSocketClient::Emit(std::string_view name, const nlohmann::json& argument) {
    // An event is the prefix 42 and an array of name and argument: Emit("x", 1) sends 42["x",1].
    SendRaw("42" + nlohmann::json::array({name, argument}).dump());
}

void GameSocketClient::SendRaw(const std::string& frame, bool isBinary) {
    if (!impl_->isOpen) return;
    beast::error_code error;
    beast::get_lowest_layer(impl_->socket).expires_after(std::chrono::seconds(10));
    impl_->socket.binary(isBinary);
    impl_->socket.write(asio::buffer(frame), error);
    if (error) impl_->isOpen = false;
}

std::optional<std::string> GameSocketClient::ReadFrame(std::chrono::steady_clock::time_point deadline) {
    while (impl_->isOpen) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
        beast::get_lowest_layer(impl_->socket).expires_after(left);
        beast::error_code error;
        // A read appends to the buffer, so the last frame has to go first.
        impl_->buffer.clear();
        impl_->socket.read(impl_->buffer, error);
        if (error) {
            // Only a proper close carries a code. After a connection that just broke, CloseCode()
            // stays empty.
            if (error == websocket::error::closed) impl_->closeCode = impl_->socket.reason().code;
            impl_->isOpen = false;
            return std::nullopt;
        }
        std::string frame = beast::buffers_to_string(impl_->buffer.data());
        // "2" is the ping and "3" the answer to it; callers never see either.
        if (frame == "2") {
            SendRaw("3");
            continue;
        }
        return frame;
    }
    return std::nullopt;
}

std::optional<ReceivedEvent> GameSocketClient::WaitFor(std::string_view name, std::chrono::milliseconds timeout) {
    for (auto kept = received_.begin(); kept != received_.end(); ++kept) {
        if (kept->name != name) continue;
        // Moved out before erase, which destroys the element.
        ReceivedEvent event = std::move(*kept);
        received_.erase(kept);
        return event;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (const auto frame = ReadFrame(deadline)) {
        if (frame->rfind("42", 0) != 0) continue;
        // With exceptions off, broken JSON gives a value that is not an array, so the next line
        // skips it.
        const auto array = nlohmann::json::parse(frame->substr(2), nullptr, false);
        if (!array.is_array() || array.empty() || !array[0].is_string()) continue;
        ReceivedEvent event{array[0].get<std::string>(), array.size() > 1 ? array[1] : nlohmann::json()};
        if (event.name == name) return event;
        received_.push_back(std::move(event));
    }
    return std::nullopt;
}

bool GameSocketClient::WaitForClose(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Throws away what it reads, events included, so nothing from here can be waited for
    // afterwards.
    while (ReadFrame(deadline)) {}
    return !impl_->isOpen;
}

}  // namespace server::game::testing
