/*
 * Splits and joins long-polling bodies at the separator character.
 */
#include "server/game/PollingPayload.h"

namespace server::game {

std::vector<std::string_view> PollingPayload::Split(std::string_view body) {
    std::vector<std::string_view> records;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = body.find(kSeparator, start);
        if (end == std::string_view::npos) {
            // What follows the last separator is a record even when empty: "a" and a separator
            // give "a" and an empty record.
            records.push_back(body.substr(start));
            return records;
        }
        records.push_back(body.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace server::game

namespace server::game {

std::string PollingPayload::Join(const std::vector<SharedPacket>& packets) {
    // Counts one separator per packet, one more than needed: three packets take two.
    std::size_t size = packets.size();
    for (const auto& packet : packets) size += packet->size();
    std::string body;
    body.reserve(size);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        if (i > 0) body.push_back(kSeparator);
        body.append(*packets[i]);
    }
    return body;
}

}  // namespace server::game
