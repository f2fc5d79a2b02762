#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace server::net {

// One answered request, as the access log and the metrics see it: never a body, a query or a header
// other than the request id. The views live only during the call that receives it.
struct AccessRecord {
    std::string_view method;
    std::string_view path;  // without the query
    int status = 0;
    // From the request's last byte read to its answer handed to the connection.
    std::chrono::nanoseconds duration{0};
    std::size_t bytes = 0;  // of the answer's body
    std::string_view peer;
    // The X-Request-Id a proxy or client sent, when it is short plain text; empty otherwise.
    std::string_view requestId;
};

}  // namespace server::net
