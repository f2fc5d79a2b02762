#pragma once

#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::testing {

// Every wallet of every account whose balance differs from the sum of its ledger rows, as readable
// lines; empty when the books balance.
std::vector<std::string> UnbalancedWallets(store::Connection& connection);

// Pulls the signed form of the payment page apart: the value of a hidden input.
std::string HiddenInput(const std::string& html, const std::string& name);

}  // namespace server::testing
