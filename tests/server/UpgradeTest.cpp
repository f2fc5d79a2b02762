// The listener hands a WebSocket upgrade over to its taker with the bytes already read, and answers every
// other request as usual; the real-time game server builds on this.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/websocket.hpp>

#include "server/net/HttpServer.h"
#include "server/net/UpgradedConnection.h"

namespace server::net {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<HttpServer>(
            HttpServerOptions{},
            [](HttpRequest request, Responder respond) {
                respond(HttpResponse::Json(200, R"({"path":")" + request.path + "\"}"));
            },
            nullptr);
        // The echo runs on the listener's thread: blocking one of its threads is fine for one connection.
        server_->OnUpgrade([](std::unique_ptr<UpgradedConnection> connection) { Echo(*connection); });
        ASSERT_FALSE(server_->Start());
    }

    void TearDown() override { server_->Stop(); }

    // Answers one message with its path and text, then closes.
    static void Echo(UpgradedConnection& connection) {
        websocket::stream<beast::tcp_stream> socket(std::move(connection.stream));
        beast::error_code error;
        socket.accept(connection.upgradeRequest, error);
        if (error) return;
        beast::flat_buffer message;
        socket.read(message, error);
        if (error) return;
        socket.write(boost::asio::buffer(connection.request.path + " " + beast::buffers_to_string(message.data())),
                     error);
        socket.close(websocket::close_code::normal, error);
    }

    std::unique_ptr<HttpServer> server_;
};

TEST_F(UpgradeTest, WebSocketUpgradeIsHandedOverAndSpeaksWebSocket) {
    boost::asio::io_context context;
    websocket::stream<beast::tcp_stream> client(context);
    client.next_layer().connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server_->Port()));
    client.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket");
    client.write(boost::asio::buffer(std::string("2probe")));
    beast::flat_buffer answer;
    client.read(answer);
    EXPECT_EQ(beast::buffers_to_string(answer.data()), "/socket.io/ 2probe");
}

TEST_F(UpgradeTest, OrdinaryRequestsStillGoToTheHandler) {
    boost::asio::io_context context;
    beast::tcp_stream stream(context);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server_->Port()));
    beast::http::request<beast::http::string_body> request(beast::http::verb::get,
                                                           "/socket.io/?EIO=4&transport=polling", 11);
    request.set(beast::http::field::host, "127.0.0.1");
    beast::http::write(stream, request);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> response;
    beast::http::read(stream, buffer, response);
    EXPECT_EQ(response.result_int(), 200);
    EXPECT_EQ(response.body(), R"({"path":"/socket.io/"})");
}

}  // namespace
}  // namespace server::net
