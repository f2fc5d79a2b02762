#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/net/HttpRequest.h"

namespace server::net {

// A connection whose request asked to switch protocols (a WebSocket upgrade): the listener hands over the
// stream, the bytes already read and the upgrade request itself, and keeps nothing. Only listeners that
// speak another protocol (the real-time game server) include this header and its Beast types.
struct UpgradedConnection {
    HttpRequest request;
    boost::beast::http::request<boost::beast::http::string_body> upgradeRequest;
    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
};

}  // namespace server::net
