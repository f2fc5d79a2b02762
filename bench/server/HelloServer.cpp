// The limit peer of the web API benchmark: a bare Boost.Beast HTTP/1.1 server that answers every request
// with a short JSON body from memory, on as many threads as the cores it may run on, like quilla-server.
// What it does per request (parse, answer, keep the connection) is the least any server built on Beast
// does, so quilla-server's requests per second over its own is the share left after our own work.
//   quilla_bench_hello_server [--threads N]
// Listens on a free loopback port, says "listening on http://127.0.0.1:PORT" on standard error, and stops
// on SIGTERM or SIGINT, or after ten minutes.
#include <sched.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr const char* kBody = R"({"status":true,"message":"hello"})";

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(tcp::socket socket) : stream_(std::move(socket)) {}

    void Read() {
        request_ = {};
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->Close();
            self->Answer();
        });
    }

private:
    void Answer() {
        response_ = {http::status::ok, request_.version()};
        response_.set(http::field::server, "hello");
        response_.set(http::field::content_type, "application/json");
        response_.keep_alive(request_.keep_alive());
        response_.body() = kBody;
        response_.prepare_payload();
        http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error || !self->response_.keep_alive()) return self->Close();
            self->Read();
        });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> response_;
};

void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept(asio::make_strand(acceptor.get_executor()),
                          [&acceptor](beast::error_code error, tcp::socket socket) {
                              if (!error) {
                                  socket.set_option(tcp::no_delay(true));
                                  std::make_shared<Session>(std::move(socket))->Read();
                              }
                              if (acceptor.is_open()) Accept(acceptor);
                          });
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

}  // namespace

int main(int argc, char** argv) {
    int threads = UsableCores();
    if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) threads = std::max(1, std::atoi(argv[2]));
    asio::io_context context(threads);
    tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    asio::signal_set signals(context, SIGINT, SIGTERM);
    asio::steady_timer limit(context, std::chrono::minutes(10));
    const auto stop = [&](auto&&...) { context.stop(); };
    signals.async_wait(stop);
    limit.async_wait(stop);
    Accept(acceptor);
    std::fprintf(stderr, "listening on http://127.0.0.1:%u with %d threads\n", acceptor.local_endpoint().port(),
                 threads);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([&context] { context.run(); });
    context.run();
    for (auto& thread : pool) thread.join();
    return 0;
}
