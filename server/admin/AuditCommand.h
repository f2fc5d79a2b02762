#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "server/store/MoneyAudit.h"

namespace server::admin {

// quilla-server admin [--db PATH] audit [--rows N]: the money audit of the database, read in one
// snapshot without writing, printed as a short report. 0 when every rule holds, 1 when one does not (with
// the first N rows that break each, 10 by default) or the database cannot be read, 2 for a bad flag.
class AuditCommand {
public:
    static constexpr const char* kUsage = "audit [--rows N]";

    static int Run(const std::string& dbPath, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);
    static void Print(const store::MoneyAuditReport& report, const std::string& dbPath, std::ostream& out);
};

}  // namespace server::admin
