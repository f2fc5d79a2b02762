#pragma once

#include <string>

#include "server/metrics/ServerMetrics.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"
#include "server/net/Router.h"

namespace server::http {

// GET /metrics: every metric of the server in the Prometheus text format, for operators only. A request
// reads it when it carries the operator token (Authorization: Bearer), from any peer; or from a loopback
// peer that no proxy forwarded, since a proxy on this machine is a loopback peer for everyone behind it.
// Anyone else gets 403.
class MetricsApi {
public:
    static constexpr const char* kPath = "/metrics";
    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

    // An empty token: loopback peers only.
    MetricsApi(const metrics::ServerMetrics& metrics, const std::string& operatorToken);

    void Register(net::Router& router);
    bool MayRead(const net::HttpRequest& request) const;

private:
    net::HttpResponse Show(const net::HttpRequest& request) const;
    bool CarriesOperatorToken(const net::HttpRequest& request) const;

    const metrics::ServerMetrics& metrics_;
    // The token's SHA-256: what a request carries is hashed too and the two digests, of one length, are
    // compared in constant time, so neither the token nor its length leaks through timing.
    std::string tokenDigest_;
};

}  // namespace server::http
