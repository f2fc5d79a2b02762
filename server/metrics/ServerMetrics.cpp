/*
 * Holds the request, game and store metrics of a server and renders them as one text. Request
 * counts exist only after CountRequestsBy has been given the routes; until then RecordRequest
 * drops what it gets and Exposition leaves the request series out. Game and store values are
 * present from construction and are written even while nothing has been counted.
 */
#include "server/metrics/ServerMetrics.h"

namespace server::metrics {

ServerMetrics::ServerMetrics() = default;

ServerMetrics::~ServerMetrics() = default;

void ServerMetrics::CountRequestsBy(RouteTable routes) {
    // The pointer is replaced without a lock, so no other thread may be recording or writing at
    // this moment. A second call would start the request counts afresh.
    requests_ = std::make_unique<RequestMetrics>(std::move(routes));
}

void ServerMetrics::RecordRequest(std::string_view path, int status, std::chrono::nanoseconds duration) {
    if (requests_) requests_->Record(path, status, duration);
}

std::string ServerMetrics::Exposition() const {
    ExpositionWriter writer;
    if (requests_) requests_->Write(writer);
    // Each family is declared just before its own samples, under the same name; keep the two names
    // equal when one changes.
    writer.Family("quilla_game_connections", "gauge",
                  "Clients connected to this node's game server with a valid token; a player connected to another "
                  "node of a cluster is counted there.");
    writer.Sample("quilla_game_connections", {}, game_.connections.Value());
    writer.Family("quilla_game_tables_running", "gauge",
                  "Tables owned by this node whose match has begun and is not decided yet.");
    writer.Sample("quilla_game_tables_running", {}, game_.tablesRunning.Value());
    writer.Family("quilla_game_events_relayed_total", "counter",
                  "Rolls, moves and chat lines of one player delivered to another player's client connected to "
                  "this node, one per player reached, wherever the table is.");
    writer.Sample("quilla_game_events_relayed_total", {}, game_.eventsRelayed.Value());
    writer.Family("quilla_ledger_commits_total", "counter", "Writes committed to disk by the money writer: entry fees, prizes, refunds, withdrawals, dice rolls.");
    writer.Sample("quilla_ledger_commits_total", {}, store_.ledgerCommits.Value());
    writer.Family("quilla_ledger_flushes_total", "counter",
                  "Transactions of the money writer committed to disk, each carrying one or more money writes.");
    // Read together with the commits: 12 commits over 3 flushes means that a transaction carried 4
    // writes on average.
    writer.Sample("quilla_ledger_flushes_total", {}, store_.ledgerFlushes.Value());
    writer.Family("quilla_ledger_commit_duration_seconds", "histogram",
                  "Time a committed write of the money writer waited from its submission to its durable commit.");
    writer.HistogramSamples("quilla_ledger_commit_duration_seconds", {}, store_.ledgerCommitLatency.Read());
    writer.Family("quilla_store_errors_total", "counter",
                  "Database faults that failed a web request or a game server operation.");
    writer.Sample("quilla_store_errors_total", {}, store_.errors.Value());
    // The values were read one after another while other threads may count, so two figures of one
    // text can be moments apart.
    return writer.Take();
}

}  // namespace server::metrics
