#pragma once

#include "platform/Json.h"

#include <optional>
#include <string>

// The body of Report: the player's query or idea. The title is never filled and is written as null.
struct SubmitFeedBackData {
    std::string userId;
    std::optional<std::string> title;
    std::string message;

    platform::Json ToJson() const;
};
