#pragma once

#include "platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>

// One queued outgoing event with its single argument: the plain text when set (an empty text counts), else
// the JSON tree. `requestDataStructure` is the body's text, kept for the debug log and never sent.
struct SocketRequest {
    std::string emitEvent;
    std::optional<platform::Json> jsonDataToBeSend;
    std::optional<std::string> plainDataToBeSend;
    std::string requestDataStructure;
    // Set on a play (a roll or a move) only: the roll number of the turn it plays, -1 when no report named one.
    std::optional<std::int64_t> playedRoll;

    // A request whose argument is a record's JSON: written to text by the platform writer and read back, so
    // the tree sent is exactly what the text says (members in field order, unset texts as null).
    static SocketRequest WithRecord(std::string emitEvent, const platform::Json& record);
    static SocketRequest WithPlainText(std::string emitEvent, std::string text);
};
