/*
 * Turns the JSON text of an open packet into a checked handshake. Parse stops at the first
 * required member that is missing or malformed and returns an error without a handshake, so a
 * caller never sees a half-filled one.
 */
#include "platform/EngineIoHandshake.h"

#include "platform/Json.h"

namespace platform {

namespace {

// A heartbeat longer than a day is no heartbeat; the bound also keeps the sum of the two from overflowing.
constexpr std::int64_t kLongestPeriodMillis = 24LL * 3600 * 1000;

std::optional<std::chrono::milliseconds> PositiveMillis(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    // Quoted numbers and fractions are refused here; 25000 passes, "25000" and 25000.0 do not.
    if (!member || !member->is_number_integer()) return std::nullopt;
    auto value = member->get<std::int64_t>();
    if (value <= 0 || value > kLongestPeriodMillis) return std::nullopt;
    return std::chrono::milliseconds(value);
}

}  // namespace

EngineIoHandshakeResult EngineIoHandshake::Parse(std::string_view data) {
    JsonResult parsed = ParseJson(data);
    if (!parsed.ok() || !parsed.value.is_object()) return {std::nullopt, "open packet is not a JSON object"};
    const Json* sid = FindMember(parsed.value, "sid");
    // The type test has to come before get_ref, which throws when the value is not a string.
    if (!sid || !sid->is_string() || sid->get_ref<const std::string&>().empty()) {
        return {std::nullopt, "open packet has no session id"};
    }
    auto interval = PositiveMillis(parsed.value, "pingInterval");
    auto timeout = PositiveMillis(parsed.value, "pingTimeout");
    if (!interval || !timeout) return {std::nullopt, "open packet has no valid heartbeat"};
    EngineIoHandshake handshake;
    handshake.sid = sid->get<std::string>();
    handshake.pingInterval = *interval;
    handshake.pingTimeout = *timeout;
    const Json* maxPayload = FindMember(parsed.value, "maxPayload");
    // Optional, so a negative, fractional or non-numeric limit is ignored and the field stays 0.
    if (maxPayload && maxPayload->is_number_unsigned()) handshake.maxPayload = maxPayload->get<std::size_t>();
    return {handshake, ""};
}

}  // namespace platform
