/*
 * Checks that the money records agree with each other, from a list of rules held as data: row
 * checks and two-sided reconciliations, written as SQL fragments. MoneyAudit::Run first plans the
 * rules into a PassPlan, which reads each distinct source in a single SELECT, while ledger sides
 * go to a LedgerDigest fed by one aggregate call. Each side of a reconciliation shrinks to a sum
 * of hashes, and only a rule whose sums differ, or that counted broken rows, is searched for the
 * offending rows. Planning, reading and judging must come in that order, and reading and judging
 * share one transaction.
 */
#include "server/store/MoneyAudit.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <variant>

#include "server/store/AuditFingerprint.h"
#include "server/store/StoreError.h"

namespace server::store {

namespace {

// The ledger's columns in the order the ledger pass hands them to audit_ledger.
enum LedgerColumn { kId, kAccountId, kWallet, kKind, kAmount, kReference, kLedgerColumns };
// Indexed by LedgerColumn, so both lists must keep the same order: DigestCall passes the columns
// in this order and the digest picks them out of the row by enum value. The last enumerator,
// kLedgerColumns, is the count, six.
constexpr std::array<const char*, kLedgerColumns> kLedgerColumnNames = {"id",   "account_id",   "wallet",
                                                                        "kind", "amount_paise", "reference"};

// The kinds of money movement the ledger knows, each with its wallet ("" for any) and its sign.
struct LedgerKind {
    const char* name;
    const char* wallet;
    int sign;
};

// The position of an entry is its index in LedgerDigest::sidesOfKind_. The declared size has to
// match the number of entries, because spare ones would have a null name, which KindIndex hands to
// strcmp.
constexpr std::array<LedgerKind, 9> kLedgerKinds = {{
    {"deposit", "main", 1},
    {"admin_credit", "", 1},
    {"reward", "bonus", 1},
    {"purchase", "", -1},
    {"stake", "", -1},
    {"payout", "win", 1},
    {"stake_refund", "", 1},
    {"withdrawal", "win", -1},
    {"withdrawal_refund", "win", 1},
}};

// What a rule counts of a ledger row: the row itself (its amount among the keys), its amount, or the
// amount the row took (a debit, positive).
enum class Measure { Rows, Amount, AmountTaken };

// The ledger rows of one kind (every row when kind is null), each giving a key and a measure; with
// referenceIn, only the rows whose reference that SELECT lists (a short list, read before the pass).
struct LedgerSide {
    const char* kind;
    // Must line up one to one with the keys of the opposite side, since keys are hashed and
    // grouped by position.
    std::vector<LedgerColumn> keys;
    Measure measure;
    const char* referenceIn = nullptr;
};

// Rows of another source, each giving a key and a measure (SQL expressions).
struct Part {
    std::string source;  // a table, or a parenthesised SELECT with an alias
    std::string filter;  // which of its rows count, "" for all
    std::vector<std::string> keys;
    std::string measure;
};

// Ledger rows, read by the one pass over the ledger, or rows of other sources.
struct Side {
    std::optional<LedgerSide> ledger;
    std::vector<Part> parts;
};

Side FromLedger(LedgerSide side) { return Side{std::move(side), {}}; }
Side FromRecords(std::vector<Part> parts) { return Side{std::nullopt, std::move(parts)}; }

// For every key, the left side's measures add up to the right side's.
struct Reconciliation {
    const char* name;
    const char* statement;
    std::vector<const char*> keyNames;
    const char* leftName;
    const char* rightName;
    Side left;
    Side right;
};

// No row of the source is broken.
struct RowCheck {
    const char* name;
    const char* statement;
    std::string source;
    std::string broken;
    std::vector<const char*> columns;
};

using Rule = std::variant<RowCheck, Reconciliation>;

// One total of the report, summed from a source.
struct Figure {
    std::string source;
    std::string filter;
    std::string expression;
    std::function<std::int64_t&(MoneyAuditReport&)> field;
};

constexpr const char* kLedger = "ledger";

// Builds one CASE branch per kind, for deposit: WHEN 'deposit' THEN wallet = 'main' AND
// amount_paise > 0. A kind with an empty wallet gets only the sign test. Unknown kinds fall to
// ELSE 0, which NOT turns into broken, and a zero amount fails either sign.
std::string BrokenLedgerRowCondition() {
    // The typeof test is needed because SQLite orders text above numbers, so a text amount would
    // pass amount_paise > 0.
    std::string condition = "typeof(amount_paise) <> 'integer' OR NOT CASE kind";
    for (const auto& kind : kLedgerKinds) {
        condition += std::string(" WHEN '") + kind.name + "' THEN ";
        if (*kind.wallet != '\0') condition += std::string("wallet = '") + kind.wallet + "' AND ";
        condition += kind.sign > 0 ? "amount_paise > 0" : "amount_paise < 0";
    }
    return condition + " ELSE 0 END";
}

// A prize follows the table's terms: the fees of every seat, computer players' included, less the
// commission rounded down to the paisa, when a player won; nothing otherwise.
constexpr const char* kBrokenTable =
    "humans < 0 OR humans > players "
    "OR (status = 'finished' AND winner_account_id IS NOT NULL "
    "AND prize_paise <> fee_paise * players * (10000 - commission_basis_points) / 10000) "
    "OR (status = 'finished' AND winner_account_id IS NULL AND prize_paise <> 0) "
    "OR (status <> 'finished' AND (winner_account_id IS NOT NULL OR prize_paise <> 0))";

// Used both as a query of its own, run by ReadReferences, and inside IN (...) by PartOf, so it has
// to stay a plain SELECT of one column.
constexpr const char* kRefundedTables = "SELECT table_id FROM game_tables WHERE status = 'refunded'";

// One string for the purchases rule and the purchases total, so PassPlan sees the same source and
// reads the join once. The price is the one in items when the audit runs.
constexpr const char* kPurchasesAtPrice =
    "(SELECT p.item_id, p.account_id, i.price_paise FROM purchases p JOIN items i ON i.item_id = p.item_id) AS bought";

// Two ways of matching are used. With Measure::Rows the amount is a key and each row counts 1, so
// a paid order with two deposit rows gives 2 against 1 and fails. With the amount as measure, a
// payment may be split: a stake of 500 paise taken as -300 from main and -200 from bonus adds up
// to 500 against a fee_paise of 500. A key found on one side only counts as 0 on the other.
const std::vector<Rule>& Rules() {
    // Withdrawal ids are cast to text because the ledger's key is the reference, and SQLite groups
    // the integer 7 and the text '7' apart. The debit key is -amount_paise: a request for 5000
    // matches a ledger row of -5000. In the seats rule the left measure is humans, so a running
    // table with 3 players and a fee of 1000 gives 3 for (table, held, 1000) and needs three held
    // stakes of that fee.
    static const std::vector<Rule> rules = {
        RowCheck{"ledger rows",
                 "every ledger row is a known kind of movement, in the wallet and with the sign of its kind",
                 kLedger,
                 BrokenLedgerRowCondition(),
                 {"id", "account_id", "wallet", "kind", "amount_paise", "reference"}},
        Reconciliation{"wallets",
                       "every account's main, win and bonus balance is the sum of its ledger rows in that wallet",
                       {"account", "wallet"},
                       "ledger_paise",
                       "balance_paise",
                       FromLedger(LedgerSide{nullptr, {kAccountId, kWallet}, Measure::Amount}),
                       FromRecords({{"accounts", "", {"id", "'main'"}, "main_paise"},
                                    {"accounts", "", {"id", "'win'"}, "win_paise"},
                                    {"accounts", "", {"id", "'bonus'"}, "bonus_paise"}})},
        Reconciliation{
            "deposits",
            "every paid payment order has exactly one deposit row of its amount in the main wallet, and "
            "every deposit row such an order",
            {"order", "account", "wallet", "amount_paise"},
            "deposit_rows",
            "paid_orders",
            FromLedger(LedgerSide{"deposit", {kReference, kAccountId, kWallet, kAmount}, Measure::Rows}),
            FromRecords(
                {{"payment_orders", "status = 'paid'", {"order_id", "account_id", "'main'", "amount_paise"}, "1"}})},
        Reconciliation{
            "withdrawals",
            "every withdrawal request has exactly one debit of its amount from the win wallet, and every "
            "debit a request",
            {"withdrawal", "account", "wallet", "amount_paise"},
            "debit_rows",
            "requests",
            FromLedger(LedgerSide{"withdrawal", {kReference, kAccountId, kWallet, kAmount}, Measure::Rows}),
            FromRecords({{"withdrawals", "", {"CAST(id AS TEXT)", "account_id", "'win'", "-amount_paise"}, "1"}})},
        Reconciliation{
            "rejections",
            "every rejected withdrawal has exactly one reversal of its debit into the win wallet, and no "
            "other request has one",
            {"withdrawal", "account", "wallet", "amount_paise"},
            "reversal_rows",
            "rejected_requests",
            FromLedger(LedgerSide{"withdrawal_refund", {kReference, kAccountId, kWallet, kAmount}, Measure::Rows}),
            FromRecords({{"withdrawals",
                          "status = 'rejected'",
                          {"CAST(id AS TEXT)", "account_id", "'win'", "amount_paise"},
                          "1"}})},
        Reconciliation{
            "operator credits",
            "every operator credit row has the operator's grant of its amount, and every grant its row",
            {"ledger_row", "account", "wallet", "amount_paise"},
            "credit_rows",
            "grants",
            FromLedger(LedgerSide{"admin_credit", {kId, kAccountId, kWallet, kAmount}, Measure::Rows}),
            FromRecords({{"operator_credits", "", {"ledger_id", "account_id", "wallet", "amount_paise"}, "1"}})},
        Reconciliation{
            "rewards",
            "every reward row has a claimed reward of its amount in the bonus wallet, and every claim its "
            "row",
            {"platform", "account", "wallet", "amount_paise"},
            "reward_rows",
            "claims",
            FromLedger(LedgerSide{"reward", {kReference, kAccountId, kWallet, kAmount}, Measure::Rows}),
            FromRecords({{"social_rewards", "", {"platform", "account_id", "'bonus'", "amount_paise"}, "1"}})},
        Reconciliation{"purchases",
                       "every purchase is paid by purchase rows adding up to the item's price, and every purchase "
                       "row belongs to a purchase",
                       {"item", "account"},
                       "paid_paise",
                       "price_paise",
                       FromLedger(LedgerSide{"purchase", {kReference, kAccountId}, Measure::AmountTaken}),
                       FromRecords({{kPurchasesAtPrice, "", {"item_id", "account_id"}, "price_paise"}})},
        Reconciliation{"entry fees",
                       "every stake of a player at a table is paid by fee rows adding up to it, and every fee row "
                       "belongs to a stake",
                       {"table", "account"},
                       "paid_paise",
                       "stake_paise",
                       FromLedger(LedgerSide{"stake", {kReference, kAccountId}, Measure::AmountTaken}),
                       FromRecords({{"game_stakes", "", {"table_id", "account_id"}, "fee_paise"}})},
        Reconciliation{
            "seats",
            "every table has one stake for each player it counts, each of the table's fee and held while "
            "it runs, settled when it finished, refunded when it was refunded",
            {"table", "stake_status", "fee_paise"},
            "players_counted",
            "stakes",
            FromRecords(
                {{"game_tables",
                  "",
                  {"table_id", "CASE status WHEN 'running' THEN 'held' WHEN 'finished' THEN 'settled' ELSE status END",
                   "fee_paise"},
                  "humans"}}),
            FromRecords({{"game_stakes", "", {"table_id", "status", "fee_paise"}, "1"}})},
        RowCheck{"tables",
                 "a finished table's prize is every seat's fee less the commission when a player won and nothing "
                 "when a computer did; a table that did not finish has no winner and no prize",
                 "game_tables",
                 kBrokenTable,
                 {"table_id", "status", "players", "humans", "fee_paise", "commission_basis_points",
                  "winner_account_id", "prize_paise"}},
        Reconciliation{"prizes",
                       "every prize won is one row of its amount in the winner's win wallet, and every prize row a "
                       "prize won",
                       {"table", "account", "wallet", "amount_paise"},
                       "prize_rows",
                       "prizes_won",
                       FromLedger(LedgerSide{"payout", {kReference, kAccountId, kWallet, kAmount}, Measure::Rows}),
                       FromRecords({{"game_tables",
                                     "status = 'finished' AND winner_account_id IS NOT NULL AND prize_paise > 0",
                                     {"table_id", "winner_account_id", "'win'", "prize_paise"},
                                     "1"}})},
        Reconciliation{
            "refunds",
            "a refunded table gives every fee back to the wallets it was taken from, and no other table "
            "gives anything back",
            {"table", "account", "wallet"},
            "refunded_paise",
            "taken_paise",
            FromLedger(LedgerSide{"stake_refund", {kReference, kAccountId, kWallet}, Measure::Amount}),
            FromLedger(LedgerSide{"stake", {kReference, kAccountId, kWallet}, Measure::AmountTaken, kRefundedTables})},
    };
    return rules;
}

// Static like the rules: the sinks planned in MoneyAudit::Run keep references to these entries
// until the passes have run. Run wraps each expression in COALESCE, since SUM over no rows is
// NULL.
const std::vector<Figure>& Figures() {
    using Report = MoneyAuditReport;
    static const std::vector<Figure> figures = {
        {"accounts", "", "COUNT(*)", [](Report& r) -> std::int64_t& { return r.accounts; }},
        {kLedger, "", "COUNT(*)", [](Report& r) -> std::int64_t& { return r.ledgerRows; }},
        {"game_tables", "", "COUNT(*)", [](Report& r) -> std::int64_t& { return r.tables; }},
        {"accounts", "", "SUM(main_paise + win_paise + bonus_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.balances; }},
        {"withdrawals", "status = 'pending'", "SUM(amount_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.withdrawalsWaiting; }},
        {"withdrawals", "status = 'approved'", "SUM(amount_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.withdrawalsPaid; }},
        {"game_stakes", "status = 'held'", "SUM(fee_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.feesHeld; }},
        {"game_stakes", "status = 'settled'", "SUM(fee_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.feesOfFinishedTables; }},
        {"game_tables", "status = 'finished'", "SUM(prize_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.prizesWon; }},
        {kPurchasesAtPrice, "", "SUM(price_paise)", [](Report& r) -> std::int64_t& { return r.totals.purchases; }},
        {"payment_orders", "status = 'paid'", "SUM(amount_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.deposits; }},
        {"operator_credits", "", "SUM(amount_paise)",
         [](Report& r) -> std::int64_t& { return r.totals.operatorCredits; }},
        {"social_rewards", "", "SUM(amount_paise)", [](Report& r) -> std::int64_t& { return r.totals.rewards; }},
    };
    return figures;
}

// The ledger side as SQL, for the search of the rows that break a rule.
Part PartOf(const LedgerSide& side) {
    // Must select the same rows, keys and measure as LedgerDigest::AddRow, or the search would not
    // explain a failed fingerprint. For the right side of refunds the filter becomes kind =
    // 'stake' AND reference IN (SELECT ...). A side with referenceIn needs a kind, because the
    // list is joined on with AND.
    Part part{kLedger, side.kind ? std::string("kind = '") + side.kind + "'" : "", {}, "1"};
    if (side.referenceIn) part.filter += std::string(" AND reference IN (") + side.referenceIn + ")";
    for (const LedgerColumn column : side.keys) part.keys.push_back(kLedgerColumnNames[column]);
    if (side.measure == Measure::Amount) part.measure = "amount_paise";
    if (side.measure == Measure::AmountTaken) part.measure = "-amount_paise";
    return part;
}

// Every ledger-side fingerprint and the count of broken rows, from one call per ledger row: SQLite spends
// more on evaluating a dozen filtered aggregates per row than on reading it, so one aggregate of ours,
// audit_ledger(id, account_id, wallet, kind, amount_paise, reference), does the lot. SQLite owns it and
// frees it with the connection; the audit reads the sums after the pass.
class LedgerDigest {
public:
    static constexpr const char* kFunction = "audit_ledger";

    explicit LedgerDigest(const AuditFingerprint& fingerprint) : fingerprint_(fingerprint) {}

    // The index of the side's sum.
    std::size_t Add(const LedgerSide& side) {
        // sides_, sums_ and references_ grow together, so one index serves all three.
        const std::size_t index = sides_.size();
        sides_.push_back(side);
        sums_.push_back(0);
        references_.emplace_back();
        if (!side.kind) {
            everyRowSides_.push_back(index);
            return index;
        }
        const auto kind = KindIndex(side.kind);
        // A misspelt kind in a rule would match no known row and look like a money error, so
        // planning stops here.
        if (!kind) throw std::logic_error(std::string("audit: no ledger kind ") + side.kind);
        sidesOfKind_[*kind].push_back(index);
        return index;
    }
    std::uint64_t Sum(std::size_t side) const { return sums_[side]; }
    std::int64_t BrokenRows() const { return brokenRows_; }

    // Reads the references of every side that lists them; in the transaction of the pass, before it.
    void ReadReferences(Connection& connection) {
        // Fills a set per side, so that a ledger row costs one lookup instead of a subquery. It
        // has to come after the last Add: a side added later would keep an empty list and match
        // nothing.
        for (std::size_t i = 0; i < sides_.size(); ++i) {
            if (!sides_[i].referenceIn) continue;
            auto query = connection.Prepare(sides_[i].referenceIn);
            while (query.Step()) references_[i].insert(query.Text(0));
        }
    }

    static void Define(SqliteConnection& connection, LedgerDigest* digest) {
        connection.DefineAggregate(kFunction, digest, &Step, &Final, &Free);
    }

private:
    static void Step(sqlite3_context* context, int count, sqlite3_value** row) {
        if (count != kLedgerColumns) {
            sqlite3_result_error(context, "audit_ledger takes the six ledger columns", -1);
            return;
        }
        // The state lives in the digest, not in SQLite's per-aggregate context, so a second run of
        // the aggregate would add to the same sums; one digest serves one pass.
        static_cast<LedgerDigest*>(sqlite3_user_data(context))->Absorb(row);
    }
    static void Final(sqlite3_context* context) { sqlite3_result_int64(context, 0); }
    static void Free(void* digest) { delete static_cast<LedgerDigest*>(digest); }

    static std::optional<std::size_t> KindIndex(const char* kind) {
        if (!kind) return std::nullopt;
        for (std::size_t i = 0; i < kLedgerKinds.size(); ++i) {
            if (std::strcmp(kLedgerKinds[i].name, kind) == 0) return i;
        }
        return std::nullopt;
    }

    void Absorb(sqlite3_value** row) {
        const auto kind = KindIndex(reinterpret_cast<const char*>(sqlite3_value_text(row[kKind])));
        if (IsBroken(kind, row)) ++brokenRows_;
        // Sides without a kind take rows of unknown kind too, so a stray movement still counts in
        // the wallet sums.
        for (const std::size_t side : everyRowSides_) AddRow(side, row);
        if (!kind) return;
        // One kind may feed several sides: stake rows go to the entry fees rule and to the right
        // side of refunds.
        for (const std::size_t side : sidesOfKind_[*kind]) AddRow(side, row);
    }

    void AddRow(std::size_t index, sqlite3_value** row) {
        const LedgerSide& side = sides_[index];
        if (side.referenceIn && !IsListed(references_[index], row[kReference])) return;
        // A fixed array avoids an allocation for every ledger row; only the first keys.size()
        // entries are passed on. Its size limits a side to six keys.
        std::array<sqlite3_value*, kLedgerColumns> keys{};
        for (std::size_t k = 0; k < side.keys.size(); ++k) keys[k] = row[side.keys[k]];
        const std::int64_t amount = sqlite3_value_int64(row[kAmount]);
        const std::int64_t measure =
            side.measure == Measure::Rows ? 1 : (side.measure == Measure::Amount ? amount : -amount);
        // Unsigned arithmetic wraps modulo 2^64, so a measure of -300 takes away 300 times the
        // hash, and the order of rows does not matter. Rows of -300 and -200 under one key with
        // hash h, counted as AmountTaken, add 300h + 200h = 500h, the same as a single measure of
        // 500.
        sums_[index] +=
            static_cast<std::uint64_t>(measure) * fingerprint_.Hash(keys.data(), static_cast<int>(side.keys.size()));
    }

    static bool IsListed(const std::unordered_set<std::string>& references, sqlite3_value* reference) {
        // The text is fetched before its length, because sqlite3_value_bytes then reports the
        // length of that UTF-8 text. A NULL reference is on no list, as with IN in SQL.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(reference));
        if (!text) return false;
        return references.contains(std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(reference))));
    }

    // The same test as BrokenLedgerRowCondition, which finds the rows when this counts any.
    static bool IsBroken(std::optional<std::size_t> kind, sqlite3_value** row) {
        // The type is tested before the value is read: sqlite3_value_int64 would turn a text or
        // real amount into an integer.
        if (!kind || sqlite3_value_type(row[kAmount]) != SQLITE_INTEGER) return true;
        const LedgerKind& known = kLedgerKinds[*kind];
        if (*known.wallet != '\0') {
            const auto* wallet = reinterpret_cast<const char*>(sqlite3_value_text(row[kWallet]));
            if (!wallet || std::strcmp(known.wallet, wallet) != 0) return true;
        }
        const std::int64_t amount = sqlite3_value_int64(row[kAmount]);
        return known.sign > 0 ? amount <= 0 : amount >= 0;
    }

    // A copy, since the digest stays with the connection after MoneyAudit::Run, where the original
    // is a local variable.
    AuditFingerprint fingerprint_;
    std::vector<LedgerSide> sides_;
    std::vector<std::uint64_t> sums_;
    std::vector<std::unordered_set<std::string>> references_;
    std::vector<std::size_t> everyRowSides_;
    std::array<std::vector<std::size_t>, kLedgerKinds.size()> sidesOfKind_;
    std::int64_t brokenRows_ = 0;
};

std::string Filtered(const std::string& aggregate, const std::string& filter) {
    // FILTER rather than WHERE lets aggregates with different conditions share one scan: pending
    // and approved withdrawals are summed in the same pass.
    if (filter.empty()) return aggregate;
    return aggregate + " FILTER (WHERE " + filter + ")";
}

std::string FingerprintOf(const Part& part) {
    // The measure comes first, then the keys in rule order. The claims side of rewards becomes a
    // call with (1, platform, account_id, 'bonus', amount_paise), to be compared with the digest's
    // sum over (reference, account_id, wallet, amount_paise).
    std::string call = std::string(AuditFingerprint::kFunction) + "(" + part.measure;
    for (const auto& key : part.keys) call += ", " + key;
    return Filtered(call + ")", part.filter);
}

// One SELECT over one source that computes every aggregate asked of it; each value goes to its sink.
class Pass {
public:
    explicit Pass(std::string source) : source_(std::move(source)) {}

    const std::string& Source() const { return source_; }
    void Add(std::string aggregate, std::function<void(std::int64_t)> sink) {
        aggregates_.push_back(std::move(aggregate));
        sinks_.push_back(std::move(sink));
    }
    void Run(Connection& connection) const {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < aggregates_.size(); ++i) sql += (i == 0 ? "" : ", ") + aggregates_[i];
        auto query = connection.Prepare(sql + " FROM " + source_);
        // A SELECT of aggregates without GROUP BY gives exactly one row, even over an empty table,
        // so a missing row is an error.
        if (!query.Step()) throw StoreError("audit: no row from " + source_, 0);
        for (std::size_t i = 0; i < sinks_.size(); ++i) sinks_[i](query.Int(static_cast<int>(i)));
    }

private:
    std::string source_;
    std::vector<std::string> aggregates_;
    std::vector<std::function<void(std::int64_t)>> sinks_;
};

class PassPlan {
public:
    // Sources are matched by their exact text. The reference holds only until the next call,
    // because emplace_back may move the passes; callers chain Add to it at once.
    Pass& For(const std::string& source) {
        for (auto& pass : passes_) {
            if (pass.Source() == source) return pass;
        }
        return passes_.emplace_back(source);
    }
    void Run(Connection& connection) const {
        for (const auto& pass : passes_) pass.Run(connection);
    }

private:
    std::vector<Pass> passes_;
};

// What the passes found for one rule.
struct Tally {
    std::uint64_t left = 0;  // fingerprints add up modulo 2^64
    std::uint64_t right = 0;
    std::int64_t brokenRows = 0;
    std::optional<std::size_t> ledgerLeft;  // the digest's sums that are a side
    std::optional<std::size_t> ledgerRight;
};

// Plans one side: its ledger rows in the digest, its other parts in their sources' passes; returns the
// digest's index of its sum.
std::optional<std::size_t> PlanSide(const Side& side, std::uint64_t& sum, LedgerDigest& digest, PassPlan& plan) {
    for (const auto& part : side.parts) {
        // The sink keeps a reference to the sum, so the tally must not move until the passes have
        // run. It adds instead of assigning because a side can have several parts: the main, win
        // and bonus balances each bring their own sum.
        plan.For(part.source).Add(FingerprintOf(part), [&sum](std::int64_t value) {
            sum += static_cast<std::uint64_t>(value);
        });
    }
    if (!side.ledger) return std::nullopt;
    return digest.Add(*side.ledger);
}

void PlanRule(const Rule& rule, Tally& tally, LedgerDigest& digest, PassPlan& plan) {
    if (const auto* check = std::get_if<RowCheck>(&rule)) {
        // The ledger's own check is the digest's; other sources count their broken rows in their pass.
        if (check->source == kLedger) return;
        plan.For(check->source).Add("COUNT(*) FILTER (WHERE " + check->broken + ")", [&tally](std::int64_t count) {
            tally.brokenRows = count;
        });
        return;
    }
    const auto& reconciliation = std::get<Reconciliation>(rule);
    tally.ledgerLeft = PlanSide(reconciliation.left, tally.left, digest, plan);
    tally.ledgerRight = PlanSide(reconciliation.right, tally.right, digest, plan);
}

// Brings the digest's results into the tally after the passes. It adds to the sums, so it must run
// once per tally.
void CollectDigest(const Rule& rule, const LedgerDigest& digest, Tally& tally) {
    if (const auto* check = std::get_if<RowCheck>(&rule)) {
        if (check->source == kLedger) tally.brokenRows = digest.BrokenRows();
        return;
    }
    if (tally.ledgerLeft) tally.left += digest.Sum(*tally.ledgerLeft);
    if (tally.ledgerRight) tally.right += digest.Sum(*tally.ledgerRight);
}

std::vector<std::vector<std::string>> ReadRows(Query& query, std::size_t columns) {
    std::vector<std::vector<std::string>> rows;
    while (query.Step()) {
        auto& row = rows.emplace_back();
        for (std::size_t i = 0; i < columns; ++i) row.push_back(query.Text(static_cast<int>(i)));
    }
    return rows;
}

std::vector<Part> PartsOf(const Side& side) {
    std::vector<Part> parts = side.parts;
    if (side.ledger) parts.push_back(PartOf(*side.ledger));
    return parts;
}

std::string SelectOfPart(const Part& part, bool isLeft) {
    // Gives every part the same columns, key0 upwards and then both measures, so UNION ALL can
    // stack them; the other side's measure is 0. For entry fees the left part reads: SELECT
    // reference AS key0, account_id AS key1, -amount_paise AS left_measure, 0 AS right_measure
    // FROM ledger WHERE kind = 'stake'.
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < part.keys.size(); ++i) select += part.keys[i] + " AS key" + std::to_string(i) + ", ";
    select += isLeft ? part.measure + " AS left_measure, 0 AS right_measure"
                     : "0 AS left_measure, " + part.measure + " AS right_measure";
    select += " FROM " + part.source;
    if (!part.filter.empty()) select += " WHERE " + part.filter;
    return select;
}

// The keys whose two sides differ: both sides in one list, grouped by key. It sorts every row of both
// sides, so it runs only for a rule whose fingerprints differ.
std::vector<std::vector<std::string>> BreakingKeys(Connection& connection, const Reconciliation& reconciliation,
                                                   int limit) {
    std::string sides;
    for (const auto& part : PartsOf(reconciliation.left)) {
        sides += (sides.empty() ? "" : " UNION ALL ") + SelectOfPart(part, true);
    }
    // The separator is added without a test, which relies on the left side having at least one
    // part.
    for (const auto& part : PartsOf(reconciliation.right)) sides += " UNION ALL " + SelectOfPart(part, false);
    std::string keys;
    for (std::size_t i = 0; i < reconciliation.keyNames.size(); ++i) {
        keys += (i == 0 ? "key" : ", key") + std::to_string(i);
    }
    // A paid order with two deposit rows comes out with the sums 2 and 1, an order with none with
    // 0 and 1. The ORDER BY decides which keys a limited list shows, so the same data gives the
    // same list.
    auto query =
        connection.Prepare("SELECT " + keys + ", SUM(left_measure), SUM(right_measure) FROM (" + sides + ") GROUP BY " +
                           keys + " HAVING SUM(left_measure) <> SUM(right_measure) ORDER BY " + keys + " LIMIT ?");
    // SQLite reads a limit of 0 as no rows and a negative one as no limit.
    query.Bind(1, static_cast<std::int64_t>(limit));
    return ReadRows(query, reconciliation.keyNames.size() + 2);
}

// Runs as a WHERE the condition that was only counted so far. For the ledger this is the SQL from
// BrokenLedgerRowCondition, while the count came from LedgerDigest::IsBroken.
std::vector<std::vector<std::string>> BrokenRows(Connection& connection, const RowCheck& check, int limit) {
    std::string columns;
    for (const char* column : check.columns) columns += (columns.empty() ? "" : ", ") + std::string(column);
    auto query =
        connection.Prepare("SELECT " + columns + " FROM " + check.source + " WHERE " + check.broken + " LIMIT ?");
    query.Bind(1, static_cast<std::int64_t>(limit));
    return ReadRows(query, check.columns.size());
}

// Decides from the tally alone and queries only on failure; the search then compares real values,
// not hashes. It has to run in the transaction of the passes, or it could see data the tally was
// not made from.
AuditFinding Judge(Connection& connection, const Rule& rule, const Tally& tally, int limit) {
    AuditFinding finding;
    if (const auto* check = std::get_if<RowCheck>(&rule)) {
        finding.name = check->name;
        finding.statement = check->statement;
        finding.columns.assign(check->columns.begin(), check->columns.end());
        finding.holds = tally.brokenRows == 0;
        if (!finding.holds) finding.rows = BrokenRows(connection, *check, limit);
        return finding;
    }
    const auto& reconciliation = std::get<Reconciliation>(rule);
    finding.name = reconciliation.name;
    finding.statement = reconciliation.statement;
    finding.columns.assign(reconciliation.keyNames.begin(), reconciliation.keyNames.end());
    finding.columns.push_back(reconciliation.leftName);
    finding.columns.push_back(reconciliation.rightName);
    finding.holds = tally.left == tally.right;
    if (!finding.holds) finding.rows = BreakingKeys(connection, reconciliation, limit);
    return finding;
}

// Needs the totals already filled by the passes. As the statement goes, two players deposit 500
// each and stake it, and the winner gets 900: balances 900 + fees of finished tables 1000 - prizes
// 900 = deposits 1000. Refunded fees and rejected withdrawals have no term, since that money is
// back in the balances. The finding has no columns or rows.
AuditFinding JudgeTotals(const MoneyTotals& totals) {
    AuditFinding finding;
    finding.name = "totals";
    finding.statement =
        "balances + withdrawals waiting + withdrawals paid out + fees held by running tables + fees of finished "
        "tables - prizes won + purchases = deposits + operator credits + rewards";
    finding.holds = totals.Accounted() == totals.BroughtIn();
    return finding;
}

// BEGIN ... ROLLBACK: in WAL mode every statement in between reads the snapshot of the first one.
class ReadTransaction {
public:
    // A plain BEGIN is deferred in SQLite, so the snapshot starts at the first read, not here.
    explicit ReadTransaction(Connection& connection) : connection_(connection) { connection_.Execute("BEGIN"); }
    // Destructors are noexcept by default, so a StoreError leaving this one would end the program.
    ~ReadTransaction() {
        try {
            connection_.Execute("ROLLBACK");
        } catch (const StoreError&) {
            // A failed statement may have ended the transaction already; nothing was written either way.
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& connection_;
};

std::string DigestCall() {
    std::string call = std::string(LedgerDigest::kFunction) + "(";
    for (std::size_t column = 0; column < kLedgerColumns; ++column) {
        call += (column == 0 ? "" : ", ") + std::string(kLedgerColumnNames[column]);
    }
    return call + ")";
}

}  // namespace

// An empty report holds; a report returned by Run has at least the totals finding.
bool MoneyAuditReport::Holds() const {
    for (const auto& finding : findings) {
        if (!finding.holds) return false;
    }
    return true;
}

// Registers the SQL functions, plans the aggregates, reads the sources and then judges rule by
// rule. rowsPerRule caps the offending rows listed for a failed rule; it does not change the
// verdict.
MoneyAuditReport MoneyAudit::Run(int rowsPerRule) {
    // One fingerprint serves the SQL function and the digest: their sums can be compared only when
    // both hash with the same key.
    const auto fingerprint = AuditFingerprint::WithRandomKey();
    fingerprint.Define(connection_);
    auto* digest = new LedgerDigest(fingerprint);
    LedgerDigest::Define(connection_, digest);
    // A search for breaking rows reads its tables again: a cache of 128 MiB keeps much of them at hand.
    connection_.Execute("PRAGMA cache_size = -131072");

    const auto& rules = Rules();
    // Sized in one go, because the planned sinks hold references to the elements.
    std::vector<Tally> tallies(rules.size());
    MoneyAuditReport report;
    PassPlan plan;
    // This call makes SQLite feed the digest each ledger row; Final's result is a constant 0, so
    // the sink drops it.
    plan.For(kLedger).Add(DigestCall(), [](std::int64_t) {});
    for (std::size_t i = 0; i < rules.size(); ++i) PlanRule(rules[i], tallies[i], *digest, plan);
    for (const auto& figure : Figures()) {
        plan.For(figure.source)
            .Add("COALESCE(" + Filtered(figure.expression, figure.filter) + ", 0)",
                 [&report, &figure](std::int64_t value) { figure.field(report) = value; });
    }

    ReadTransaction transaction(connection_);
    // Comes before the passes, as AddRow looks references up while the ledger is being read.
    digest->ReadReferences(connection_);
    plan.Run(connection_);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        CollectDigest(rules[i], *digest, tallies[i]);
        report.findings.push_back(Judge(connection_, rules[i], tallies[i], rowsPerRule));
    }
    report.findings.push_back(JudgeTotals(report.totals));
    return report;
}

}  // namespace server::store
