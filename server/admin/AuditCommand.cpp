/*
 * Checks the money books of a database and reports rule by rule whether they hold. Run reads the
 * flags, opens the database in the way its kind needs, makes sure both schemas are current, runs
 * the audit and passes the report to Print. Errors go to err, the report to out. The exit code is
 * 0 only when the report holds; broken books and a failed audit both give 1, and bad flags give 2.
 */
#include "server/admin/AuditCommand.h"

#include <optional>

#include "server/admin/AuditSnapshot.h"
#include "server/common/Money.h"
#include "server/game/GameSchema.h"
#include "server/store/Schema.h"
#include "server/store/StoreError.h"

namespace server::admin {

namespace {

constexpr int kDefaultRows = 10;
constexpr int kMostRows = 1000;

// The number of breaking rows to show per rule, or nothing when the flags are not understood.
std::optional<int> ParseRows(const std::vector<std::string>& args) {
    // Either no flags or exactly "--rows N" is accepted; a lone "--rows" or an extra word gives
    // nullopt.
    if (args.empty()) return kDefaultRows;
    if (args.size() != 2 || args[0] != "--rows") return std::nullopt;
    const std::string& text = args[1];
    // Four digits are enough for the upper limit of 1000 and keep stoi from throwing. "0010"
    // passes as 10, "0" and "1001" are stopped by the range check below.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int rows = std::stoi(text);
    if (rows < 1 || rows > kMostRows) return std::nullopt;
    return rows;
}

void PrintFinding(const store::AuditFinding& finding, std::ostream& out) {
    out << (finding.holds ? "ok      " : "BROKEN  ") << finding.name << ": " << finding.statement << "\n";
    for (const auto& row : finding.rows) {
        out << "       ";
        // Stops at the shorter of the row and the column names, so a mismatch in length cannot
        // read past either.
        for (std::size_t i = 0; i < row.size() && i < finding.columns.size(); ++i) {
            out << " " << finding.columns[i] << "=" << row[i];
        }
        out << "\n";
    }
}

// Prints two sums, where the money is now and where it came from, each with its parts; prizes won
// are the one part subtracted.
void PrintTotals(const store::MoneyTotals& totals, std::ostream& out) {
    const auto rupees = [](std::int64_t paise) { return Money::FormatPaise(paise); };
    out << "        balances " << rupees(totals.balances) << " + withdrawals waiting "
        << rupees(totals.withdrawalsWaiting) << " + paid out " << rupees(totals.withdrawalsPaid) << " + fees held "
        << rupees(totals.feesHeld) << " + fees of finished tables " << rupees(totals.feesOfFinishedTables)
        << " - prizes won " << rupees(totals.prizesWon) << " + purchases " << rupees(totals.purchases) << " = "
        << rupees(totals.Accounted()) << "\n"
        << "        deposits " << rupees(totals.deposits) << " + operator credits " << rupees(totals.operatorCredits)
        << " + rewards " << rupees(totals.rewards) << " = " << rupees(totals.BroughtIn()) << "\n";
}

}  // namespace

int AuditCommand::Run(const std::string& dbPath, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
    const auto rows = ParseRows(args);
    if (!rows) {
        err << "usage: quilla-server admin [--db PATH] " << kUsage << " (N from 1 to " << kMostRows << ")\n";
        return 2;
    }
    std::string error;
    // Both ways of opening give an empty connection and fill error on failure, so one check serves
    // both.
    auto connection = store::Connection::IsPostgresAddress(dbPath) ? AuditSnapshot::Take(dbPath, error)
                                                                   : store::SqliteConnection::OpenToRead(dbPath, error);
    if (!connection) {
        err << "audit: " << error << "\n";
        return 1;
    }
    // The schema checks and the audit both query the database, so a StoreError from either becomes
    // a message and code 1.
    try {
        // The audit reads the tables as this program writes them and never migrates: an older or newer
        // database is the server's to bring up to date.
        if (!store::Schema::IsCurrent(*connection) || !game::GameSchema::IsCurrent(*connection)) {
            err << "audit: the database " << dbPath
                << " is not at this program's schema version; start this version of the server on it once\n";
            return 1;
        }
        const auto report = store::MoneyAudit(*connection).Run(*rows);
        Print(report, dbPath, out);
        return report.Holds() ? 0 : 1;
    } catch (const store::StoreError& fault) {
        err << "audit: " << fault.what() << "\n";
        return 1;
    }
}

void AuditCommand::Print(const store::MoneyAuditReport& report, const std::string& dbPath, std::ostream& out) {
    out << "money audit of " << dbPath << ": " << report.accounts << " accounts, " << report.ledgerRows
        << " ledger rows, " << report.tables << " tables\n";
    int broken = 0;
    for (const auto& finding : report.findings) {
        PrintFinding(finding, out);
        // The breakdown is tied to the finding by its name: if that rule is renamed, the sums
        // silently vanish from the report.
        if (finding.name == "totals") PrintTotals(report.totals, out);
        if (!finding.holds) ++broken;
    }
    if (broken == 0) {
        out << "the books hold: all " << report.findings.size() << " rules\n";
    } else {
        // With 12 findings of which 2 do not hold, this reads "2 of 12 rules broken".
        out << "the books do not hold: " << broken << " of " << report.findings.size() << " rules broken\n";
    }
}

}  // namespace server::admin
