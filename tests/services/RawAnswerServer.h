/*
 * Binds and listens in the constructor before it starts the thread, so a client may connect as
 * soon as the object exists. The thread serves one connection at a time: it reads to the blank
 * line that ends the request head, sends the bytes and closes. The destructor raises the atomic
 * flag and joins the thread before it closes the listener, so the descriptor stays open for as
 * long as the thread may poll it.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A listener on 127.0.0.1 and a free port that answers each connection with fixed bytes, whatever they
// say, and closes it: for answers no HTTP server would give. It stops by itself after a few seconds.
class RawAnswerServer {
public:
    explicit RawAnswerServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back below.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawAnswerServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd waiting{listener_, POLLIN, 0};
            // Waking every 50 ms bounds how long the destructor waits while no client connects.
            if (::poll(&waiting, 1, 50) <= 0) continue;
            int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            ReadRequestHead(connection);
            ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }
    static void ReadRequestHead(int connection) {
        std::string head;
        char buffer[1024];
        // The search covers everything read so far, since the four bytes may arrive split over two
        // reads.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, 1000) <= 0) return;
            ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) return;
            head.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
