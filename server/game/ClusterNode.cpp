/*
 * Routes client events to the local lobby or over the bus to the node that holds the player's
 * table, and carries the answers back. OnEvent enters Dispatch, which asks the bus through Resolve
 * when the place is unknown; Decided then sets the route and empties the queue of waiting events.
 * At the other node OnRemoteEvent gives the sender a virtual connection, whose packets Send and
 * Relay publish back to OnPacket here. Heartbeat renews this node's keys and refreshes lastHeard_,
 * on which IsLive and so the routes depend. Start must come before client events, since lobby_ is
 * null until then.
 */
#include "server/game/ClusterNode.h"

#include <algorithm>
#include <charconv>

#include "server/game/RequestFields.h"
#include "server/game/ServerEvents.h"

namespace server::game {

namespace {

using std::chrono::milliseconds;

// Connections of players on other nodes get ids of their own range, far above the Socket.IO layer's.
constexpr ConnectionId kFirstVirtualConnection = ConnectionId{1} << 62;

// Its value is the bare node id, unlike the seat and waiting keys, which hold "TABLE NODE"; a
// lookup by table therefore needs no ReadPlacement.
const std::string kTableKey = "quilla:table:";
// Put once by OnTableClosed and not renewed afterwards, so a finished table can be found for 60
// seconds, twelve leases of the default 5 seconds.
constexpr milliseconds kFinishedTableKept{60000};
const std::string kSeatKey = "quilla:seat:";
const std::string kWaitingKey = "quilla:waiting:";
const std::string kOnlineKey = "quilla:online:";
const std::string kSettleKey = "quilla:settle:";

// Accepts the text only when the whole of it is a decimal number: "12" gives 12, while "", "12x",
// "-3" and a number too big for 64 bits give nullopt.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// The table a request names (a private room's code, or the table to reconnect to); empty when none.
std::string NamedTable(const std::string& name, const nlohmann::json& argument) {
    // Other requests give "", which makes Resolve look for the player's seat instead.
    if (name != "joinPrivateRoom" && name != "getPrivateRoomDetails" && name != "userReconnect") return "";
    return RequestFields(argument).OptionalText("tableId", 32).value_or("");
}

}  // namespace

// Subscribes at once, but OnMessage drops what arrives until Start has set the lobby.
ClusterNode::ClusterNode(GameLoop& loop, cluster::ClusterBus& bus, PlayerChannel& localChannel,
                         GameBackOffice& backOffice, ClusterOptions options, net::ServerLog& log,
                         metrics::GameMetrics& metrics)
    : loop_(loop),
      bus_(bus),
      local_(localChannel),
      backOffice_(backOffice),
      options_(std::move(options)),
      log_(log),
      metrics_(metrics),
      nextVirtual_(kFirstVirtualConnection),
      heartbeat_(loop),
      scan_(loop) {
    // The channel name comes from the member options_, because the parameter has been moved from
    // by now. The callback holds a weak pointer, so a message delivered after the node is
    // destroyed does not touch it.
    bus_.Subscribe(Channel(options_.nodeId), [this, alive = std::weak_ptr<int>(alive_)](const std::string& message) {
        if (alive.lock()) OnMessage(message);
    });
}

// Destroying alive_ turns later bus and back office answers into no-ops. Keys are not released
// here; without a Stop before, they stay until their leases run out.
ClusterNode::~ClusterNode() = default;

// The lobby is set first, because Heartbeat already reads its counts and asks it about remote
// players. The first scan waits half a lease.
void ClusterNode::Start(GameLobby& lobby) {
    lobby_ = &lobby;
    isStarted_ = true;
    Heartbeat();
    scan_.Start(options_.lease / 2, [this] { ScanForLostTables(); });
}

// A second call does nothing. Clearing isStarted_ first makes OnMessage ignore later messages and
// keeps a pending ownership answer from starting a refund.
void ClusterNode::Stop() {
    if (!isStarted_) return;
    isStarted_ = false;
    heartbeat_.Cancel();
    scan_.Cancel();
    // The tables left running here are the other nodes' to refund at once, not after the lease.
    for (const auto& tableId : tables_) bus_.Release(kTableKey + tableId, options_.nodeId);
    // Seats and waiting tables are released with the same "TABLE NODE" value that was put, so the
    // release names this node's own placement.
    for (const auto& [accountId, tableId] : seats_) bus_.Release(kSeatKey + std::to_string(accountId), Placed(tableId));
    for (const auto& [roomId, tableId] : waiting_) bus_.Release(kWaitingKey + roomId, Placed(tableId));
    // Uses the text last put, not fresh counts, which may have changed since that heartbeat.
    bus_.Release(kOnlineKey + options_.nodeId, lastCounts_);
}

// --- Players connected here ---------------------------------------------------------------------------

void ClusterNode::OnConnected(ConnectionId connection, const PlayerIdentity& identity) {
    // Starts with no route and sequence 0; the first event decides where the player belongs.
    locals_[connection] = LocalPlayer{identity, "", 0, false, {}};
    // Counts connections per account, so a player with two open connections is one online player.
    ++localAccounts_[identity.accountId];
    lobby_->OnConnected(connection, identity);
}

void ClusterNode::OnDisconnected(ConnectionId connection) {
    const auto found = locals_.find(connection);
    if (found == locals_.end()) return;
    // Taken out of locals_ before anyone is told, so a bus answer still pending for this
    // connection finds nothing and is dropped.
    const LocalPlayer player = std::move(found->second);
    locals_.erase(found);
    if (!player.routeNode.empty()) {
        bus_.Publish(Channel(player.routeNode),
                     nlohmann::json{{"type", "gone"}, {"from", options_.nodeId}, {"connection", connection}}.dump());
    }
    // The account stays online while another of its connections is open: with two, the first
    // disconnect leaves 1 and the second erases the entry.
    if (--localAccounts_[player.identity.accountId] <= 0) localAccounts_.erase(player.identity.accountId);
    lobby_->OnDisconnected(connection);
}

void ClusterNode::OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) {
    Dispatch(connection, Event{std::string(name), argument});
}

// Tries the cheap answers first: a lookup in progress, a live route, then the local lobby. Only
// when none applies is the bus asked.
void ClusterNode::Dispatch(ConnectionId connection, Event event) {
    const auto found = locals_.find(connection);
    if (found == locals_.end()) return;
    LocalPlayer& player = found->second;
    // Counted over the whole cluster, so never sent on.
    if (event.name == "onlinePlayerCount") {
        AnswerOnlineCount(connection);
        return;
    }
    if (player.isResolving) {
        // Queued even if the place could be told by now, so that the player's events keep their
        // order.
        player.waiting.push_back(std::move(event));
        return;
    }
    // A route holds until the owner publishes "released" or its node has been silent for a lease.
    if (!player.routeNode.empty() && IsLive(player.routeNode)) {
        Forward(connection, player, event);
        return;
    }
    player.routeNode.clear();
    const std::int64_t accountId = player.identity.accountId;
    // A player busy here, or joining a room whose waiting table is here, needs no question to the
    // bus and is served at once.
    const bool isLocal =
        lobby_->IsBusyWith(accountId) ||
        (event.name == "joinRoom" && lobby_->WaitingTableOf(RequestFields(event.argument).Text("roomId").value_or("")));
    if (isLocal) {
        lobby_->OnEvent(connection, event.name, event.argument);
        return;
    }
    // The event is queued after the question is asked, which relies on bus answers coming later:
    // Decided empties the queue and would miss an event added after it.
    Resolve(connection, event);
    player.waiting.push_back(std::move(event));
}

// Looks in the order of named table, live seat, then the room's waiting table, and ends each path
// in Decided. The callbacks carry the connection id, not the player, who may be gone when the
// answer comes.
void ClusterNode::Resolve(ConnectionId connection, const Event& event) {
    LocalPlayer& player = locals_.at(connection);
    player.isResolving = true;
    const std::weak_ptr<int> alive = alive_;
    const std::string named = NamedTable(event.name, event.argument);
    if (!named.empty()) {
        // No owner becomes "", which Decided takes as this node, so the local lobby answers for an
        // unknown table.
        bus_.Get(kTableKey + named, [this, alive, connection](std::optional<std::string> owner) {
            if (alive.lock()) Decided(connection, owner.value_or(""));
        });
        return;
    }
    const std::string roomId =
        event.name == "joinRoom" ? RequestFields(event.argument).Text("roomId").value_or("") : "";
    bus_.Get(kSeatKey + std::to_string(player.identity.accountId),
             [this, alive, connection, roomId](std::optional<std::string> seat) {
                 if (!alive.lock()) return;
                 // Seat keys live three leases, longer than a silent node counts as alive, so a
                 // seat may name a dead node; it is then passed over.
                 if (const auto placement = ReadPlacement(seat); placement && IsLive(placement->node)) {
                     Decided(connection, placement->node);
                     return;
                 }
                 if (roomId.empty()) {
                     Decided(connection, "");
                     return;
                 }
                 bus_.Get(kWaitingKey + roomId, [this, alive, connection](std::optional<std::string> waiting) {
                     if (!alive.lock()) return;
                     const auto placement = ReadPlacement(waiting);
                     // Liveness is not tested here because Decided does it for whichever node it
                     // is given.
                     Decided(connection, placement ? placement->node : "");
                 });
             });
}

// Sets the route and sends the queued events on in order. An empty, dead or own node leaves
// routeNode empty, and the events go to the local lobby.
void ClusterNode::Decided(ConnectionId connection, const std::string& node) {
    const auto found = locals_.find(connection);
    if (found == locals_.end()) return;
    LocalPlayer& player = found->second;
    player.isResolving = false;
    if (node != options_.nodeId && IsLive(node)) {
        player.routeNode = node;
        log_.Write("game: account " + std::to_string(player.identity.accountId) + " on connection " +
                   std::to_string(connection) + " plays at node " + node);
    }
    // Moved to a local queue, because the lobby may cause the player to be erased from locals_
    // while the loop runs.
    std::deque<Event> waiting = std::move(player.waiting);
    player.waiting.clear();
    for (auto& event : waiting) {
        // The player may go while the lobby answers one of his events.
        const auto current = locals_.find(connection);
        if (current == locals_.end()) return;
        if (!current->second.routeNode.empty()) {
            Forward(connection, current->second, event);
        } else if (event.name == "onlinePlayerCount") {
            AnswerOnlineCount(connection);
        } else {
            lobby_->OnEvent(connection, event.name, event.argument);
        }
    }
}

void ClusterNode::Forward(ConnectionId connection, LocalPlayer& player, const Event& event) {
    // The owner returns this number in "released". If it let go after event 6 while 7 was on its
    // way, OnReleased sees 6 against 7 and keeps the route.
    ++player.sequence;
    bus_.Publish(Channel(player.routeNode), nlohmann::json{{"type", "event"},
                                                           {"from", options_.nodeId},
                                                           {"connection", connection},
                                                           {"sequence", player.sequence},
                                                           {"accountId", player.identity.accountId},
                                                           {"userName", player.identity.userName},
                                                           {"name", event.name},
                                                           {"argument", event.argument}}
                                                .dump());
}

// Adds this node's fresh counts to the last ones listed by the others; nodes_ leaves this node
// out, so it is not counted twice.
void ClusterNode::AnswerOnlineCount(ConnectionId connection) {
    int online = static_cast<int>(localAccounts_.size());
    int inPrivateRooms = lobby_->PlayersInPrivateRooms();
    for (const auto& [node, counts] : nodes_) {
        const auto space = counts.find(' ');
        if (space == std::string::npos) continue;
        // For "12 4" the space is at 2, giving 12 online and 4 in private rooms. A part that is
        // not a number adds 0.
        online += static_cast<int>(ParseNumber(std::string_view(counts).substr(0, space)).value_or(0));
        inPrivateRooms += static_cast<int>(ParseNumber(std::string_view(counts).substr(space + 1)).value_or(0));
    }
    local_.Send(connection, ServerEvents::OnlinePlayerCount(online, inPrivateRooms));
}

// --- What comes through the bus ---------------------------------------------------------------------------

void ClusterNode::Send(ConnectionId connection, const SharedPacket& packet) {
    // Only virtual connections are in remotes_; other ids go straight to the local channel.
    const auto remote = remotes_.find(connection);
    if (remote == remotes_.end()) {
        local_.Send(connection, packet);
        return;
    }
    // The packet goes under the connection id its own node knows, not the virtual one.
    bus_.Publish(Channel(remote->second.node), "P|" + std::to_string(remote->second.connection) + "|" + *packet);
}

// A relayed packet is counted where it reaches its client's socket, so a cluster's nodes count it once.
bool ClusterNode::Relay(ConnectionId connection, const SharedPacket& packet) {
    // Works as Send does, but the "R" prefix has OnPacket count the packet at the other end, and
    // the result tells the caller whether it was handed over here.
    const auto remote = remotes_.find(connection);
    if (remote == remotes_.end()) {
        local_.Send(connection, packet);
        return true;
    }
    bus_.Publish(Channel(remote->second.node), "R|" + std::to_string(remote->second.connection) + "|" + *packet);
    return false;
}

void ClusterNode::OnMessage(const std::string& message) {
    if (!isStarted_) return;
    // Packets are told apart by prefix before parsing, since they are not JSON and are passed on
    // as raw text.
    if (message.starts_with("P|") || message.starts_with("R|")) {
        OnPacket(message, message.starts_with("R|"));
        return;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
    // ends here.
    const auto parsed = nlohmann::json::parse(message, nullptr, false);
    if (!parsed.is_object()) return;
    const std::string type = parsed.value("type", "");
    // The handlers read fields with at() and get(), which throw on a missing field or wrong type;
    // such a message is logged and the loop goes on.
    try {
        if (type == "event") OnRemoteEvent(parsed);
        if (type == "gone") OnRemoteGone(parsed);
        if (type == "released") OnReleased(parsed);
    } catch (const nlohmann::json::exception& fault) {
        log_.Write(std::string("game: a malformed message from another node: ") + fault.what());
    }
}

void ClusterNode::OnPacket(std::string_view message, bool isRelayed) {
    // Skips the two-character prefix. In "P|17|abc" the bar is at 4, so the connection is 17 and
    // the packet "abc"; further bars belong to the packet.
    const auto bar = message.find('|', 2);
    if (bar == std::string_view::npos) return;
    const auto connection = ParseNumber(message.substr(2, bar - 2));
    if (!connection) return;
    local_.Send(*connection, MakePacket(std::string(message.substr(bar + 1))));
    // A client gone meanwhile was sent nothing.
    if (isRelayed && locals_.contains(*connection)) metrics_.eventsRelayed.Add();
}

void ClusterNode::OnRemoteEvent(const nlohmann::json& message) {
    const std::string from = message.at("from").get<std::string>();
    // An event is the surest sign of life: without it, a node started a moment ago would count as gone at the
    // next heartbeat here, and its players' seats with it.
    lastHeard_[from] = loop_.Now();
    const auto connection = message.at("connection").get<ConnectionId>();
    // The node is part of the key, because two nodes may each have a connection 17.
    const auto key = std::make_pair(from, connection);
    auto known = virtualOf_.find(key);
    if (known == virtualOf_.end()) {
        const ConnectionId virtualConnection = nextVirtual_++;
        // Read before anything is stored, so a message without these fields leaves no half-made
        // player behind.
        const PlayerIdentity identity{message.at("accountId").get<std::int64_t>(),
                                      message.at("userName").get<std::string>()};
        // Both maps are filled before the lobby hears of the player, so that packets it sends in
        // answer already find their way back through remotes_.
        remotes_[virtualConnection] = RemotePlayer{from, connection, identity.accountId, 0, {}};
        known = virtualOf_.emplace(key, virtualConnection).first;
        lobby_->OnStandInConnected(virtualConnection, identity);
    }
    RemotePlayer& remote = remotes_.at(known->second);
    // Both are noted before the lobby runs, so ReleaseIdleRemotes reports the newest event and
    // counts the idle time from it.
    remote.lastSequence = message.at("sequence").get<std::uint64_t>();
    remote.lastEvent = loop_.Now();
    lobby_->OnEvent(known->second, message.at("name").get<std::string>(), message.at("argument"));
}

void ClusterNode::OnRemoteGone(const nlohmann::json& message) {
    const auto known = virtualOf_.find(
        std::make_pair(message.at("from").get<std::string>(), message.at("connection").get<ConnectionId>()));
    if (known != virtualOf_.end()) DropRemote(known->second);
}

void ClusterNode::OnReleased(const nlohmann::json& message) {
    const auto local = locals_.find(message.at("connection").get<ConnectionId>());
    if (local == locals_.end()) return;
    // A later event is on its way to the owner, which will say again once it is done with it.
    if (local->second.sequence == message.at("sequence").get<std::uint64_t>()) local->second.routeNode.clear();
}

// Erases the reverse entry first, as its key is read from the remote player. An unknown id is
// ignored; a later event from the same client gets a new virtual connection.
void ClusterNode::DropRemote(ConnectionId virtualConnection) {
    const auto remote = remotes_.find(virtualConnection);
    if (remote == remotes_.end()) return;
    virtualOf_.erase(std::make_pair(remote->second.node, remote->second.connection));
    remotes_.erase(remote);
    lobby_->OnDisconnected(virtualConnection);
}

void ClusterNode::ReleaseIdleRemotes() {
    const auto now = loop_.Now();
    // Collected first, because DropRemote erases from remotes_, which must not happen while it is
    // being walked.
    std::vector<ConnectionId> released;
    for (const auto& [virtualConnection, remote] : remotes_) {
        // A silent node gets no "released" message; its players are just dropped.
        if (!IsLive(remote.node)) {
            released.push_back(virtualConnection);
            continue;
        }
        // The quarter lease, 1.25 seconds by default, keeps a player who is between requests from
        // being sent back after each one.
        if (lobby_->IsBusyWith(remote.accountId) || now - remote.lastEvent < options_.lease / 4) continue;
        // Nothing of the player is here any more: his node sends his next events where they belong.
        bus_.Publish(
            Channel(remote.node),
            nlohmann::json{{"type", "released"}, {"connection", remote.connection}, {"sequence", remote.lastSequence}}
                .dump());
        released.push_back(virtualConnection);
    }
    for (const ConnectionId virtualConnection : released) DropRemote(virtualConnection);
}

// --- What this node holds -------------------------------------------------------------------------------

void ClusterNode::OnTableCreated(const std::string& tableId) {
    tables_.insert(tableId);
    bus_.Put(kTableKey + tableId, options_.nodeId, options_.lease);
}

void ClusterNode::OnTableClosed(const std::string& tableId) {
    // Removed before the longer put, or the next heartbeat would cut the key back to one lease and
    // go on renewing it.
    tables_.erase(tableId);
    // Its players may still come back for the final report, which this node's lobby keeps for a while.
    bus_.Put(kTableKey + tableId, options_.nodeId, kFinishedTableKept);
}

void ClusterNode::OnWaitingTable(const std::string& roomId, const std::string& tableId) {
    // Remembered here so that Heartbeat renews it; the key alone would run out after three leases.
    waiting_[roomId] = tableId;
    bus_.Put(kWaitingKey + roomId, Placed(tableId), options_.lease * 3);
}

void ClusterNode::OnWaitingTableGone(const std::string& roomId, const std::string& tableId) {
    // The room may already have a newer waiting table. If t2 has replaced t1, the late notice for
    // t1 leaves the entry for t2 alone.
    if (const auto found = waiting_.find(roomId); found != waiting_.end() && found->second == tableId)
        waiting_.erase(found);
    bus_.Release(kWaitingKey + roomId, Placed(tableId));
}

void ClusterNode::OnSeatTaken(std::int64_t accountId, const std::string& tableId) {
    seats_[accountId] = tableId;
    bus_.Put(kSeatKey + std::to_string(accountId), Placed(tableId), options_.lease * 3);
}

void ClusterNode::OnSeatReleased(std::int64_t accountId, const std::string& tableId) {
    // As with waiting tables, a seat since taken at another table keeps its entry.
    if (const auto found = seats_.find(accountId); found != seats_.end() && found->second == tableId)
        seats_.erase(found);
    bus_.Release(kSeatKey + std::to_string(accountId), Placed(tableId));
}

// Renews the keys, asks who else is online and lets idle remote players go, then arms itself
// again.
void ClusterNode::Heartbeat() {
    // Put before the listing is asked for, because OnNodesListed accepts only an answer that
    // contains this node's own key.
    lastCounts_ = OwnCounts();
    bus_.Put(kOnlineKey + options_.nodeId, lastCounts_, options_.lease);
    for (const auto& tableId : tables_) bus_.Put(kTableKey + tableId, options_.nodeId, options_.lease);
    for (const auto& [accountId, tableId] : seats_)
        bus_.Put(kSeatKey + std::to_string(accountId), Placed(tableId), options_.lease * 3);
    for (const auto& [roomId, tableId] : waiting_) bus_.Put(kWaitingKey + roomId, Placed(tableId), options_.lease * 3);
    bus_.GetPrefixed(kOnlineKey, [this, alive = std::weak_ptr<int>(alive_)](std::map<std::string, std::string> online) {
        if (alive.lock()) OnNodesListed(online);
    });
    ReleaseIdleRemotes();
    // Four renewals fit in a lease, so one late beat does not lose a table: 5000 ms gives 1250.
    // The 50 ms floor applies to leases under 200 ms.
    heartbeat_.Start(std::max(options_.lease / 4, milliseconds(50)), [this] { Heartbeat(); });
}

void ClusterNode::OnNodesListed(const std::map<std::string, std::string>& online) {
    // Without this node's own count, put just before on the same connection, the answer came from a Redis
    // that failed or lost its memory meanwhile: the nodes it lists say nothing about who is alive.
    if (!online.contains(kOnlineKey + options_.nodeId)) return;
    const auto now = loop_.Now();
    for (const auto& [key, counts] : online) {
        // Cuts the prefix off, so "quilla:online:b" becomes "b".
        const std::string node = key.substr(kOnlineKey.size());
        if (node == options_.nodeId) continue;
        nodes_[node] = counts;
        lastHeard_[node] = now;
    }
    // Drops nodes by time since last heard, not for missing one listing: with a 5 second lease, a
    // node heard at second 10 goes at the first listing from second 15 on.
    for (auto heard = lastHeard_.begin(); heard != lastHeard_.end();) {
        if (now - heard->second < options_.lease) {
            ++heard;
            continue;
        }
        // The counts go first, since the name is read from the entry erased next.
        nodes_.erase(heard->first);
        heard = lastHeard_.erase(heard);
    }
    for (auto& [connection, player] : locals_) {
        if (!player.routeNode.empty() && !IsLive(player.routeNode)) {
            log_.Write("game: node " + player.routeNode + " is gone; connection " + std::to_string(connection) +
                       " plays here again");
            // The next event then looks the place up afresh.
            player.routeNode.clear();
        }
    }
}

void ClusterNode::ScanForLostTables() {
    // Armed before the early return below, so a scan skipped for want of a settled connection is
    // still followed by another.
    scan_.Start(options_.lease / 2, [this] { ScanForLostTables(); });
    // A node that has just reached Redis (or reached it again) gives every owner a lease's time to renew.
    const auto since = bus_.ConnectedSince();
    if (!since || std::chrono::steady_clock::now() - *since < options_.lease * 2) return;
    backOffice_.RunningTables([this, alive = std::weak_ptr<int>(alive_)](std::vector<std::string> running) {
        if (!alive.lock()) return;
        for (const auto& tableId : running) {
            // Tables run here need no lookup, and those in settling_ already have a refund under
            // way.
            if (tables_.contains(tableId) || settling_.contains(tableId)) continue;
            bus_.Get(kTableKey + tableId, [this, alive, tableId](std::optional<std::string> owner) {
                // A missing key means no node has renewed the table within its lease. Stop may
                // have come since the question, in which case the refund is left to the other
                // nodes.
                if (alive.lock() && !owner && isStarted_) SettleLostTable(tableId);
            });
        }
    });
}

void ClusterNode::SettleLostTable(const std::string& tableId) {
    // Answers of two overlapping scans may both arrive here; the second finds the table in the set
    // and leaves.
    if (!settling_.insert(tableId).second) return;
    const std::weak_ptr<int> alive = alive_;
    // Several nodes can notice the same lost table, so a refund is begun only by one that wins the
    // claim.
    bus_.Claim(kSettleKey + tableId, options_.nodeId, options_.lease * 2, [this, alive, tableId](bool isWon) {
        if (!alive.lock()) return;
        if (!isWon) {
            // Forgotten again, so that a later scan can retry if the table is still listed as
            // running without an owner.
            settling_.erase(tableId);
            return;
        }
        backOffice_.RefundTable(tableId, [this, alive, tableId](bool isRefunded) {
            if (!alive.lock()) return;
            // Erased whether or not the refund succeeded; after a failure a later scan may take
            // the table up again.
            settling_.erase(tableId);
            if (isRefunded)
                log_.Write("game: table " + tableId + " of a lost node is refunded by node " + options_.nodeId);
        });
    });
}

// An empty name is never live and this node always is; another must have been heard from less than
// a lease ago.
bool ClusterNode::IsLive(const std::string& node) const {
    if (node.empty()) return false;
    if (node == options_.nodeId) return true;
    const auto heard = lastHeard_.find(node);
    return heard != lastHeard_.end() && loop_.Now() - heard->second < options_.lease;
}

// Splits at the first space, so "t42 b" is table t42 at node b; a table id must therefore hold no
// space. A missing value or one without a space gives nullopt.
std::optional<ClusterNode::Placement> ClusterNode::ReadPlacement(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const auto space = value->find(' ');
    if (space == std::string::npos) return std::nullopt;
    return Placement{value->substr(0, space), value->substr(space + 1)};
}

// Writes the form AnswerOnlineCount reads at the other nodes, such as "12 4". Before Start there
// is no lobby, and the second number is 0.
std::string ClusterNode::OwnCounts() const {
    return std::to_string(localAccounts_.size()) + " " + std::to_string(lobby_ ? lobby_->PlayersInPrivateRooms() : 0);
}

}  // namespace server::game
