/*
 * Carries out the operator's commands against the server's database. Run strips an optional
 * database path, looks the command up by name in one table, checks the number of arguments and
 * hands over either the path or an open connection. Handlers that change something open a
 * transaction, check their target, make the change, write the audit row and commit last, so a
 * refusal returns before the commit. Handlers that only read print rows separated by tabs under a
 * heading or a label.
 */
#include "server/admin/AdminCommand.h"

#include <chrono>
#include <optional>

#include "server/admin/AuditCommand.h"
#include "server/app/ServerApp.h"
#include "server/common/Money.h"
#include "server/store/AccountStore.h"
#include "server/store/KycStore.h"
#include "server/store/Ledger.h"
#include "server/store/OperatorCredits.h"
#include "server/store/SettingsStore.h"
#include "server/store/Transaction.h"
#include "server/store/WithdrawalStore.h"

namespace server::admin {

namespace {

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accepts plain digits only, so a sign, a space or a decimal point gives nullopt. The limit of 18
// digits keeps the largest value, 999999999999999999, within 64 bits, so stoll cannot throw on
// what gets past the check.
std::optional<std::int64_t> ParseId(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// Puts back together free text that the shell split into words: {"42", "late", "payment"} from
// index 1 gives "late payment". When first is at or past the end the result is empty, which is how
// an optional reason or note is left out.
std::string JoinFrom(const std::vector<std::string>& args, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < args.size(); ++i) joined += (joined.empty() ? "" : " ") + args[i];
    return joined;
}

// The row is written on the caller's connection, so a handler must call this after opening its
// transaction and before Commit for the change and its record to stand or fall together.
void Audit(store::Connection& connection, const std::string& action, const std::string& target,
           const std::string& detail) {
    store::SettingsStore(connection).Audit(Now(), "admin", action, target, detail);
}

// The id of an existing account named on the command line, or nullopt after saying so.
std::optional<std::int64_t> FindUser(store::Connection& connection, const std::string& text, std::ostream& err) {
    // Text that is not a number and a number without an account end in the same message. The
    // message is already printed when nullopt comes back, so callers just return 1.
    const auto id = ParseId(text);
    if (id && store::AccountStore(connection).FindById(*id)) return id;
    err << "no user " << text << "\n";
    return std::nullopt;
}

// The mobile number is deliberately absent from these names: it is a flag on the account and
// DecideKyc handles it before asking here.
std::optional<store::KycItem> ParseKycItem(const std::string& name) {
    if (name == "aadhaar") return store::KycItem::Aadhaar;
    if (name == "pan") return store::KycItem::Pan;
    if (name == "bank") return store::KycItem::Bank;
    return std::nullopt;
}

}  // namespace

const std::map<std::string, AdminCommand::Command>& AdminCommand::Commands() {
    using namespace std::placeholders;
    // The number in an entry is the fewest arguments its handler may be called with, and handlers
    // index args up to it without checking again; lower it only together with the handler. The
    // bound true or false is the handler's last parameter, which lets one function serve a pair of
    // opposite commands. The audit entry has no handler, only a path handler, so Run has to test
    // for that first.
    static const std::map<std::string, Command> commands = {
        {"users", {"users", 0, &Users}},
        {"block", {"block USER_ID [REASON...]", 1, std::bind(&Block, _1, _2, _3, _4, true)}},
        {"unblock", {"unblock USER_ID", 1, std::bind(&Block, _1, _2, _3, _4, false)}},
        {"kyc", {"kyc USER_ID", 1, &ShowKyc}},
        {"kyc-verify", {"kyc-verify USER_ID mobile|aadhaar|pan|bank", 2, std::bind(&DecideKyc, _1, _2, _3, _4, true)}},
        {"kyc-reject",
         {"kyc-reject USER_ID aadhaar|pan|bank REASON...", 3, std::bind(&DecideKyc, _1, _2, _3, _4, false)}},
        {"withdrawals", {"withdrawals [--pending]", 0, &Withdrawals}},
        {"withdrawal-approve",
         {"withdrawal-approve WITHDRAWAL_ID", 1, std::bind(&DecideWithdrawal, _1, _2, _3, _4, true)}},
        {"withdrawal-reject",
         {"withdrawal-reject WITHDRAWAL_ID REASON...", 2, std::bind(&DecideWithdrawal, _1, _2, _3, _4, false)}},
        {"maintenance", {"maintenance on|off [MESSAGE...]", 1, &Maintenance}},
        {"version", {"version TEXT", 1, &Version}},
        {"credit", {"credit USER_ID main|win|bonus AMOUNT [NOTE...]", 3, &Credit}},
        {"audit", {AuditCommand::kUsage, 0, nullptr, &AuditCommand::Run}},
        {"ledger", {"ledger USER_ID", 1, &ShowLedger}},
    };
    return commands;
}

std::string AdminCommand::Help() {
    std::string text = "usage: quilla-server admin [--db PATH] COMMAND ...\ncommands:\n";
    // The map is ordered by key, so the commands are listed alphabetically whatever their order in
    // the table.
    for (const auto& [name, command] : Commands()) text += "  " + command.usage + "\n";
    return text;
}

int AdminCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest = arguments;
    ServerConfig config;
    // The path is recognised only as the first two arguments. A lone "--db" without a path is left
    // in place and is then refused as an unknown command.
    if (rest.size() >= 2 && rest[0] == "--db") {
        config.dbPath = rest[1];
        rest.erase(rest.begin(), rest.begin() + 2);
    } else {
        config.dbPath = ServerConfigReader::DefaultDataFolder() + "/quilla.db";
    }
    // Help that was asked for goes to out with 0; a call without a command gets the same text on
    // err with 2, so that a script notices the mistake.
    if (rest.empty() || rest[0] == "help" || rest[0] == "--help") {
        (rest.empty() ? err : out) << Help();
        return rest.empty() ? 2 : 0;
    }
    const auto found = Commands().find(rest[0]);
    if (found == Commands().end()) {
        err << "unknown admin command \"" << rest[0] << "\"\n" << Help();
        return 2;
    }
    const Arguments args(rest.begin() + 1, rest.end());
    // Only too few arguments are refused here. For "credit 42 win" there are two where three are
    // needed, so the usage line is printed before any database is opened.
    if (args.size() < found->second.minArguments) {
        err << "usage: quilla-server admin " << found->second.usage << "\n";
        return 2;
    }
    // This must come before OpenDatabase, since such a command opens the database itself, and its
    // handler member is empty: calling that would throw.
    if (found->second.pathHandler) return found->second.pathHandler(config.dbPath, args, out, err);
    std::string error;
    auto pool = OpenDatabase(config, 1, error);
    if (!pool) {
        err << "admin: " << error << "\n";
        return 1;
    }
    auto connection = pool->Acquire();
    return found->second.handler(*connection, args, out, err);
}

int AdminCommand::Users(store::Connection& connection, const Arguments&, std::ostream& out, std::ostream&) {
    out << "id\tname\tmobile\temail\tlogin\tverified\tblocked\tmain\twin\tbonus\n";
    // The values are written in the order of the heading above, so a new column has to be added in
    // both places.
    for (const auto& account : store::AccountStore(connection).List(10000)) {
        out << account.id << '\t' << account.userName << '\t' << account.mobile << '\t' << account.email.value_or("")
            << '\t' << account.loginType << '\t' << (account.mobileVerified ? "yes" : "no") << '\t'
            << (account.blocked ? "yes" : "no") << '\t' << Money::FormatPaise(account.mainPaise) << '\t'
            << Money::FormatPaise(account.winPaise) << '\t' << Money::FormatPaise(account.bonusPaise) << '\n';
    }
    return 0;
}

int AdminCommand::Block(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err,
                        bool blocked) {
    // The transaction starts before the account is looked up, so the check, the new state and the
    // audit row belong to one unit; an unknown user returns without reaching Commit.
    store::Transaction transaction(connection);
    store::AccountStore accounts(connection);
    const auto id = FindUser(connection, args[0], err);
    if (!id) return 1;
    // Unblocking takes the same path, with an empty reason unless more words follow the id.
    const std::string reason = JoinFrom(args, 1);
    accounts.SetBlocked(*id, blocked, reason);
    Audit(connection, blocked ? "block" : "unblock", "user " + args[0], reason);
    transaction.Commit();
    out << (blocked ? "blocked" : "unblocked") << " user " << *id << "\n";
    return 0;
}

int AdminCommand::ShowKyc(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err) {
    const auto id = FindUser(connection, args[0], err);
    if (!id) return 1;
    const auto account = store::AccountStore(connection).FindById(*id);
    // The mobile line is built from the account, the other three from the KYC record, each with
    // its own status and reason.
    const auto kyc = store::KycStore(connection).Find(*id);
    out << "mobile\t" << account->mobile << "\t" << (account->mobileVerified ? "Verified" : "Pending") << "\n"
        << "aadhaar\t" << kyc.aadhaarNo << "\t" << store::KycStatusName(kyc.aadhaarStatus) << "\t" << kyc.aadhaarReason
        << "\t" << kyc.aadhaarFront << " " << kyc.aadhaarBack << "\n"
        << "pan\t" << kyc.panNo << "\t" << store::KycStatusName(kyc.panStatus) << "\t" << kyc.panReason << "\t"
        << kyc.panImage << "\n"
        << "bank\t" << kyc.bankAccountNo << " " << kyc.bankIfsc << " " << kyc.bankName << " " << kyc.bankCity << " ("
        << kyc.bankHolder << ")\t" << store::KycStatusName(kyc.bankStatus) << "\t" << kyc.bankReason << "\n";
    return 0;
}

int AdminCommand::DecideKyc(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err,
                            bool verify) {
    store::Transaction transaction(connection);
    store::AccountStore accounts(connection);
    const auto id = FindUser(connection, args[0], err);
    if (!id) return 1;
    // Mobile can be verified but not rejected. "kyc-reject 42 mobile ..." fails this test, is not
    // found by ParseKycItem either, and ends as an unknown item with code 2.
    if (args[1] == "mobile" && verify) {
        accounts.SetMobileVerified(*id, true);
    } else {
        const auto item = ParseKycItem(args[1]);
        if (!item) {
            err << "unknown KYC item \"" << args[1] << "\" (aadhaar, pan, bank" << (verify ? ", mobile" : "") << ")\n";
            return 2;
        }
        const std::string reason = verify ? "" : JoinFrom(args, 2);
        // A false result is reported as details never submitted, and returns before the audit row
        // and the commit, so no decision is recorded.
        if (!store::KycStore(connection)
                 .Decide(*id, *item, verify ? store::KycStatus::Verified : store::KycStatus::Rejected, reason, Now())) {
            err << "user " << *id << " has submitted no " << args[1] << " details\n";
            return 1;
        }
    }
    // The audit detail is just the item when verifying, such as "pan", and the item with the
    // reason when rejecting, such as "pan: blurred photo".
    Audit(connection, verify ? "kyc-verify" : "kyc-reject", "user " + args[0],
          args[1] + (verify ? "" : ": " + JoinFrom(args, 2)));
    transaction.Commit();
    out << (verify ? "verified " : "rejected ") << args[1] << " of user " << *id << "\n";
    return 0;
}

int AdminCommand::Withdrawals(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream&) {
    const bool pendingOnly = !args.empty() && args[0] == "--pending";
    out << "id\tuser\tamount\tmethod\tpayout mobile\torder\tstatus\treason\n";
    for (const auto& w : store::WithdrawalStore(connection).List(pendingOnly, 10000)) {
        out << w.id << '\t' << w.accountId << '\t' << Money::FormatPaise(w.amountPaise) << '\t' << w.method << '\t'
            << w.payoutMobile.value_or("") << '\t' << w.orderId.value_or("") << '\t' << w.status << '\t' << w.reason
            << '\n';
    }
    return 0;
}

int AdminCommand::DecideWithdrawal(store::Connection& connection, const Arguments& args, std::ostream& out,
                                   std::ostream& err, bool approve) {
    const auto id = ParseId(args[0]);
    store::Transaction transaction(connection);
    store::WithdrawalStore withdrawals(connection);
    // An id that does not parse becomes an empty withdrawal, so it gets the same answer as an id
    // that is not found.
    const auto withdrawal = id ? withdrawals.Find(*id) : std::nullopt;
    const std::string reason = approve ? "" : JoinFrom(args, 1);
    // The order of the tests matters: a withdrawal can only be there if the id parsed, so *id is
    // read only when it holds a value. Decide must also succeed before the code below runs, which
    // keeps the refund behind a decision that was really made.
    if (!withdrawal || !withdrawals.Decide(*id, approve ? "approved" : "rejected", reason, Now())) {
        err << "no pending withdrawal " << args[0] << "\n";
        return 1;
    }
    // Only a rejection moves money here. The refund is made before the commit, in the same
    // transaction as the decision, and carries the withdrawal's id as its reference so the ledger
    // row can be traced back.
    if (!approve) {
        // The held amount goes back to the win wallet it came from.
        store::Ledger(connection)
            .Credit(store::LedgerEntry{withdrawal->accountId, store::Wallet::Win, "withdrawal_refund",
                                       withdrawal->amountPaise, std::to_string(*id), std::nullopt});
    }
    Audit(connection, approve ? "withdrawal-approve" : "withdrawal-reject", "withdrawal " + args[0], reason);
    transaction.Commit();
    out << (approve ? "approved" : "rejected") << " withdrawal " << *id << "\n";
    return 0;
}

int AdminCommand::Maintenance(store::Connection& connection, const Arguments& args, std::ostream& out,
                              std::ostream& err) {
    // Anything but the exact words is refused before the transaction starts, because the next step
    // treats whatever is not "on" as "No".
    if (args[0] != "on" && args[0] != "off") {
        err << "usage: quilla-server admin maintenance on|off [MESSAGE...]\n";
        return 2;
    }
    store::Transaction transaction(connection);
    store::SettingsStore settings(connection);
    settings.Set("maintenance", args[0] == "on" ? "Yes" : "No");
    // The message is replaced on each call: "maintenance off" without more words stores an empty
    // one, clearing the text left from the last time.
    settings.Set("maintenance_message", JoinFrom(args, 1));
    Audit(connection, "maintenance", args[0], JoinFrom(args, 1));
    transaction.Commit();
    out << "maintenance " << args[0] << "\n";
    return 0;
}

int AdminCommand::Version(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream&) {
    store::Transaction transaction(connection);
    store::SettingsStore settings(connection);
    // The old version has to be read before Set overwrites it, as the audit detail "was ..." is
    // built from it.
    const std::string previous = settings.Get("game_version");
    settings.Set("game_version", args[0]);
    Audit(connection, "version", args[0], "was " + previous);
    transaction.Commit();
    out << "game version " << args[0] << "\n";
    return 0;
}

int AdminCommand::Credit(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err) {
    const auto wallet = store::WalletFromName(args[1]);
    const auto amount = Money::ParsePaise(args[2]);
    // Wallet name and amount are checked before the transaction opens. A zero amount counts as
    // wrong usage, so it leaves neither a credit nor an audit row.
    if (!wallet || !amount || *amount == 0) {
        err << "usage: quilla-server admin credit USER_ID main|win|bonus AMOUNT [NOTE...]\n";
        return 2;
    }
    store::Transaction transaction(connection);
    const auto id = FindUser(connection, args[0], err);
    if (!id) return 1;
    // Money goes to accounts only: a registration whose number was never confirmed may be retired by its
    // number's owner, and its money would be left where nobody can reach it.
    if (!store::AccountStore(connection).FindById(*id)->confirmed) {
        err << "user " << *id << " is a registration whose number was never confirmed: it cannot be credited\n";
        return 1;
    }
    const std::string note = JoinFrom(args, 3);
    // A refused grant returns before the audit row and the commit, so the audit does not show a
    // credit that was not given.
    if (!store::OperatorCredits(connection).Grant(*id, *wallet, *amount, note, Now())) {
        err << "user " << *id << " cannot be credited\n";
        return 1;
    }
    Audit(connection, "credit", "user " + args[0], args[1] + " " + Money::FormatPaise(*amount) + " " + note);
    transaction.Commit();
    out << "credited " << Money::FormatPaise(*amount) << " to the " << args[1] << " wallet of user " << *id << "\n";
    return 0;
}

// Every ledger row of one account, oldest first, read from the table itself: what the operator compares the
// player's history with. The time is in seconds since 1970 (UTC), so that it reads the same in any zone.
int AdminCommand::ShowLedger(store::Connection& connection, const Arguments& args, std::ostream& out,
                             std::ostream& err) {
    const auto id = FindUser(connection, args[0], err);
    if (!id) return 1;
    auto query = connection.Prepare(
        "SELECT id, created_at, kind, wallet, amount_paise, reference FROM ledger WHERE account_id = ? ORDER BY id");
    // Parameters are numbered from 1 but the result columns below from 0, in the order of the
    // SELECT; a change to the column list must be followed in the reads.
    query.Bind(1, *id);
    out << "id\ttime\tkind\twallet\tamount\treference\n";
    while (query.Step()) {
        out << query.Int(0) << '\t' << query.Int(1) << '\t' << query.Text(2) << '\t' << query.Text(3) << '\t'
            << Money::FormatPaise(query.Int(4)) << '\t' << query.Text(5) << '\n';
    }
    return 0;
}

}  // namespace server::admin
