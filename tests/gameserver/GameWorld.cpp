/*
 * Builds a complete game authority inside a test process: a migrated database, the back office,
 * and a lobby on a hand-driven loop, either alone or behind a cluster node. The helpers for
 * accounts, credits and purchases write through the store classes directly, while connections and
 * events go to front_, which is the node or the lobby. Sending and disconnecting also run the work
 * posted to the loop, so a test can check recorded events and balances as soon as the call
 * returns. A set-up step or money helper that is refused throws std::runtime_error, so a test does
 * not go on with half its data.
 */
#include "tests/gameserver/GameWorld.h"

#include <stdexcept>

#include "server/game/GameSchema.h"
#include "server/store/AccountStore.h"
#include "server/store/CatalogueStore.h"
#include "server/store/OperatorCredits.h"
#include "server/store/PaymentOrderStore.h"
#include "server/store/Schema.h"
#include "server/store/Transaction.h"

namespace server::game::testing {

// Tests count on these numbers: two seconds into a table's wait of 5 the countdown must read 3,
// and a private room gives up after 30.
GameSettings GameWorld::QuickSettings() {
    GameSettings settings;
    settings.tableWaitSeconds = 5;
    settings.privateWaitSeconds = 30;
    settings.turnSeconds = 10;
    settings.lives = 3;
    settings.botDelay = std::chrono::milliseconds(100);
    settings.turnPause = std::chrono::milliseconds(50);
    return settings;
}

// A null space selects the single-lobby path below, which returns before nodeId is read.
GameWorld::GameWorld(GameSettings settings) : GameWorld(nullptr, "", settings) {}

// The initialisers lean on the order of the members in the header: store_ exists before dbPath_
// asks for its address, and logLines_ before log_, whose callback appends to it.
GameWorld::GameWorld(std::shared_ptr<cluster::InProcessBus::Space> cluster, const std::string& nodeId,
                     GameSettings settings)
    : dbPath_(store_.Address()),
      settings_(settings),
      log_([this](std::string_view line) { logLines_.emplace_back(line); }) {
    std::string error;
    pool_ = store::ConnectionPool::Open(dbPath_, 2, store::Durability::Normal, error);
    if (!pool_) throw std::runtime_error(error);
    {
        // The block lets go of the connection before the money writer opens and the back office is
        // given the pool.
        auto connection = pool_->Acquire();
        error = store::Schema::Migrate(*connection);
        // The game's tables are migrated only once the store's own have succeeded, so the first
        // error is the one thrown.
        if (error.empty()) error = GameSchema::Migrate(*connection);
        if (!error.empty()) throw std::runtime_error(error);
    }
    money_ = store::GroupCommitter::Open(dbPath_, store::Durability::Normal, error, &metrics_.Store());
    if (!money_) throw std::runtime_error(error);
    sessions_ = std::make_unique<auth::SessionTokens>(clock_);
    // The job runner calls each job on the spot instead of handing it to a worker, which keeps the
    // order of steps the same in every run.
    backOffice_ = std::make_unique<GameBackOffice>(GameBackOffice::Parts{*pool_, *money_, *sessions_, clock_, loop_,
                                                                         [](std::function<void()> job) { job(); }, log_,
                                                                         metrics_.Store().errors});
    // Alone, the lobby sends straight to the recording channel. bus_ and node_ stay null, which is
    // how the destructor knows there is nothing to stop.
    if (!cluster) {
        OpenLobby(channel_);
        front_ = lobby_.get();
        return;
    }
    // Worlds on one space each count their tables from 1, so the node's id keeps the table ids
    // apart: node "a" opens "a-T1", node "b" opens "b-T1".
    tablePrefix_ = nodeId + "-T";
    // Work from the bus is posted to this world's own loop, so it runs when this world's loop is
    // run and not in the middle of another world's call.
    bus_ = std::make_unique<cluster::InProcessBus>(std::move(cluster),
                                                   [this](std::function<void()> work) { loop_.Post(std::move(work)); });
    // A lease far longer than a test, so that no key runs out on the steady clock the bus keeps them by.
    node_ = std::make_unique<ClusterNode>(loop_, *bus_, channel_, *backOffice_,
                                          ClusterOptions{nodeId, std::chrono::minutes(10)}, log_, metrics_.Game());
    // The node sits on both sides of the lobby: the lobby sends through it and uses it as its
    // directory, and players' events enter by it. It therefore has to exist first, and gets the
    // lobby only in Start.
    OpenLobby(*node_);
    lobby_->SetDirectory(*node_);
    front_ = node_.get();
    bus_->Start();
    node_->Start(*lobby_);
    loop_.RunPosted();
}

// Needs backOffice_ to be set, and the channel to outlive the lobby. Table ids are made on demand
// from the prefix and a counter: T1, T2 and so on.
void GameWorld::OpenLobby(PlayerChannel& channel) {
    lobby_ = std::make_unique<GameLobby>(
        GameServices{loop_, channel, *backOffice_, dice_, random_, opponent_, settings_, log_, metrics_.Game()},
        [this] { return tablePrefix_ + std::to_string(nextTable_++); });
}

// The lobby is dropped by hand because node_, declared after it, would otherwise be destroyed
// first while the lobby still refers to it. The last run of the loop lets queued work finish while
// the back office and the stores still exist.
GameWorld::~GameWorld() {
    if (node_) {
        node_->Stop();
        bus_->Stop();
    }
    lobby_.reset();
    loop_.RunPosted();
}

PlayerIdentity GameWorld::Account(const std::string& name, std::int64_t mainPaise) {
    auto connection = pool_->Acquire();
    store::NewAccount account;
    account.userName = name;
    // The counter gives each account its own ten-digit number, 9000010000 and then 9000010001; the
    // referral code is built from it and so differs too.
    account.mobile = "90000" + std::to_string(10000 + nextMobile_++);
    account.loginType = "custom";
    account.referralCode = "R" + account.mobile;
    account.country = "India";
    const std::int64_t id = store::AccountStore(*connection).Create(account);
    // An account, not a registration: its number is confirmed, so its sessions are good.
    store::AccountStore(*connection).Confirm(id, clock_.NowSeconds());
    if (mainPaise > 0) {
        // Order, payment and ledger credit commit together, so a throw on the way leaves no paid
        // order without its money. A deposit of zero skips all three.
        store::Transaction transaction(*connection);
        const std::string orderId = "W" + std::to_string(id) + "x" + std::to_string(nextOrder_++);
        store::PaymentOrderStore orders(*connection);
        orders.Create(store::PaymentOrder{orderId, id, mainPaise, "created"}, clock_.NowSeconds());
        if (!orders.Complete(orderId, "paid", clock_.NowSeconds())) throw std::runtime_error("order not paid");
        store::Ledger(*connection)
            .Credit(store::LedgerEntry{id, store::Wallet::Main, "deposit", mainPaise, orderId, orderId});
        transaction.Commit();
    }
    return PlayerIdentity{id, name};
}

void GameWorld::Credit(std::int64_t accountId, store::Wallet wallet, std::int64_t paise) {
    auto connection = pool_->Acquire();
    store::Transaction transaction(*connection);
    if (!store::OperatorCredits(*connection).Grant(accountId, wallet, paise, "test", clock_.NowSeconds()))
        throw std::runtime_error("credit refused");
    transaction.Commit();
}

void GameWorld::Buy(std::int64_t accountId, const std::string& itemId) {
    auto connection = pool_->Acquire();
    store::Transaction transaction(*connection);
    store::CatalogueStore catalogue(*connection);
    const auto item = catalogue.FindItem(itemId);
    // Spend runs only for an item that was found. Either failure throws before the purchase is
    // recorded, and payment and purchase share one commit.
    if (!item || !store::Ledger(*connection).Spend(accountId, item->pricePaise, "purchase", itemId, std::nullopt))
        throw std::runtime_error("purchase refused");
    catalogue.RecordPurchase(accountId, itemId, clock_.NowSeconds());
    transaction.Commit();
}

ConnectionId GameWorld::Connect(const PlayerIdentity& player) {
    const ConnectionId connection = nextConnection_++;
    // Unlike Send, this does not run the loop: whatever the listener posts waits for the next call
    // that does.
    front_->OnConnected(connection, player);
    return connection;
}

void GameWorld::Disconnect(ConnectionId connection) {
    front_->OnDisconnected(connection);
    loop_.RunPosted();
}

void GameWorld::Send(ConnectionId connection, std::string_view event, const nlohmann::json& argument) {
    front_->OnEvent(connection, event, argument);
    loop_.RunPosted();
}

nlohmann::json GameWorld::JoinRoom(const PlayerIdentity& player, const std::string& roomId, int players,
                                   const std::string& value) {
    // Ids and the player count travel as strings; the lobby refuses a count sent as a number. The
    // mode follows from the start of the room id: "quick-2-10" gives Quick, "classic-2-10" gives
    // Classic.
    return {{"userId", std::to_string(player.accountId)},
            {"roomId", roomId},
            {"players", std::to_string(players)},
            {"color", "Red"},
            {"type", "Real"},
            {"gameMode", roomId.rfind("quick", 0) == 0 ? "Quick" : "Classic"},
            {"value", value},
            {"isFree", "No"},
            {"playerType", "Real"}};
}

nlohmann::json GameWorld::DiceRoll(const PlayerIdentity& player, const std::string& tableId, int diceNumber) {
    return {{"isTest", "Yes"},
            {"diceNumber", diceNumber},
            {"tableId", tableId},
            {"userId", std::to_string(player.accountId)},
            {"playerType", "Real"}};
}

nlohmann::json GameWorld::MoveToken(const PlayerIdentity& player, const std::string& tableId, int tokenIndex) {
    return {{"status", "active"},
            {"tokenIndex", tokenIndex},
            {"tableId", tableId},
            {"userId", std::to_string(player.accountId)},
            {"playerType", "Real"}};
}

store::Balances GameWorld::Balances(std::int64_t accountId) {
    auto connection = pool_->Acquire();
    // An account without balances reads as a default Balances, so a wrong id raises no error here.
    return store::Ledger(*connection).Read(accountId).value_or(store::Balances{});
}

std::int64_t GameWorld::LedgerCount(const std::string& kind, const std::string& reference) {
    auto connection = pool_->Acquire();
    // Counts rows, not money: a "stake" count for a table's id is the number of fees taken for it.
    auto query = connection->Prepare("SELECT COUNT(*) FROM ledger WHERE kind = ? AND reference = ?");
    query.Bind(1, std::string_view(kind)).Bind(2, std::string_view(reference));
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace server::game::testing
