/*
 * Serves the metrics text over GET once a request passes the gate: Show asks MayRead, which tries
 * the operator token first and then looks at where the connection comes from.
 */
#include "server/http/MetricsApi.h"

#include "server/auth/Secrets.h"

namespace server::http {

namespace {

// One of these headers is enough to take a request as forwarded, so even a direct loopback client
// that sends one needs the token.
bool IsForwarded(const net::HttpRequest& request) {
    return request.Header("x-forwarded-for") || request.Header("forwarded") || request.Header("x-real-ip");
}

}  // namespace

MetricsApi::MetricsApi(const metrics::ServerMetrics& metrics, const std::string& operatorToken)
    : metrics_(metrics), tokenDigest_(operatorToken.empty() ? "" : auth::Secrets::Sha256Hex(operatorToken)) {}

void MetricsApi::Register(net::Router& router) {
    router.Add("GET", kPath, [this](const net::HttpRequest& request) { return Show(request); });
}

bool MetricsApi::CarriesOperatorToken(const net::HttpRequest& request) const {
    // Without a configured token the digest is empty and no bearer value may match it, which
    // leaves the loopback rule alone.
    if (tokenDigest_.empty()) return false;
    const auto token = request.BearerToken();
    return token && auth::Secrets::EqualInConstantTime(auth::Secrets::Sha256Hex(*token), tokenDigest_);
}

bool MetricsApi::MayRead(const net::HttpRequest& request) const {
    if (CarriesOperatorToken(request)) return true;
    return request.peerIsLoopback && !IsForwarded(request);
}

net::HttpResponse MetricsApi::Show(const net::HttpRequest& request) const {
    if (!MayRead(request)) return net::HttpResponse::JsonError(403, "Forbidden");
    return net::HttpResponse::Bytes(200, kContentType, metrics_.Exposition());
}

}  // namespace server::http
