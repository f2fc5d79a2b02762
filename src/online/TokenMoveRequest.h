#pragma once

#include "platform/Json.h"

#include <cstdint>
#include <string>

// The body of "moveToken": which of his tokens (0 to 3) the user moved.
struct TokenMoveRequest {
    std::string status;
    std::int32_t tokenIndex = 0;
    std::string tableId;
    std::string userId;
    std::string playerType;

    static TokenMoveRequest Create(const std::string& status, int tokenIndex, const std::string& tableId,
                                   const std::string& userId);
    platform::Json ToJson() const;
};
