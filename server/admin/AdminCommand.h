#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::admin {

// The operator's commands on the server's database: quilla-server admin [--db PATH] COMMAND ARGS...
// Every change writes an audit row, and every money change a ledger row, in the same transaction.
class AdminCommand {
public:
    // Runs the command; 0 when done, 1 when refused (unknown user, nothing pending, books that do not hold),
    // 2 on a usage error.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

private:
    using Arguments = std::vector<std::string>;
    using Handler = std::function<int(store::Connection&, const Arguments&, std::ostream&, std::ostream&)>;
    // A command that opens the database its own way (the audit only reads, and never migrates).
    using PathHandler = std::function<int(const std::string&, const Arguments&, std::ostream&, std::ostream&)>;
    struct Command {
        std::string usage;
        std::size_t minArguments;
        Handler handler;
        PathHandler pathHandler = nullptr;
    };

    static const std::map<std::string, Command>& Commands();
    static std::string Help();

    static int Users(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int Block(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err,
                     bool blocked);
    static int ShowKyc(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int DecideKyc(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err,
                         bool verify);
    static int Withdrawals(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int DecideWithdrawal(store::Connection& connection, const Arguments& args, std::ostream& out,
                                std::ostream& err, bool approve);
    static int Maintenance(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int Version(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int Credit(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
    static int ShowLedger(store::Connection& connection, const Arguments& args, std::ostream& out, std::ostream& err);
};

}  // namespace server::admin
