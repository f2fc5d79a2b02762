#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// Operator settings (game version, maintenance, support numbers, commission) and the audit trail of
// operator actions.
class SettingsStore {
public:
    explicit SettingsStore(Connection& connection) : connection_(connection) {}

    std::string Get(const std::string& key, const std::string& fallback = {});
    void Set(const std::string& key, const std::string& value);
    void Audit(std::int64_t at, const std::string& actor, const std::string& action, const std::string& target,
               const std::string& detail);

private:
    Connection& connection_;
};

}  // namespace server::store
