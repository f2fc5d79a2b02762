/*
 * Writes the progress record as JSON, flattening the counter grid so that a counter sits at mode *
 * MatchCounterCount + counter.
 */
#include "core/PlayerProgressData.h"

platform::Json PlayerProgressData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["profilePicture"] = profilePicture;
    json["socialId"] = socialId;
    platform::Json counters = platform::Json::array();
    for (const auto& row : winMatches) {
        for (int count : row) counters.push_back(count);
    }
    json["winMatches"] = std::move(counters);
    return json;
}
