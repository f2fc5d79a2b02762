#pragma once

#include "platform/Json.h"

#include <string>

// The body of "sendMessage": a chat line (title "m") or a gift (title "c") for another player of the table.
struct SendMessageData {
    std::string from;
    std::string to;
    std::string title;
    std::string desc;
    std::string tableId;
    std::string userId;
    std::string playerType;

    static SendMessageData Create(const std::string& userId, const std::string& receiverId, const std::string& title,
                                  const std::string& desc, const std::string& tableId);
    platform::Json ToJson() const;
};
