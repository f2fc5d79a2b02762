/*
 * Builds outgoing requests in two forms, each filling one kind of argument and the text for the
 * log.
 */
#include "online/SocketRequest.h"

SocketRequest SocketRequest::WithRecord(std::string emitEvent, const platform::Json& record) {
    SocketRequest request;
    request.emitEvent = std::move(emitEvent);
    request.requestDataStructure = platform::WriteJson(record);
    platform::JsonResult readBack = platform::ParseJson(request.requestDataStructure);
    // If the text does not parse, the tree stays unset and the request carries no argument.
    if (readBack.ok()) request.jsonDataToBeSend = std::move(readBack.value);
    return request;
}

SocketRequest SocketRequest::WithPlainText(std::string emitEvent, std::string text) {
    SocketRequest request;
    request.emitEvent = std::move(emitEvent);
    // Copied before the move below empties `text`.
    request.requestDataStructure = text;
    request.plainDataToBeSend = std::move(text);
    return request;
}
