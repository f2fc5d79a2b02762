#pragma once

#include <cstddef>
#include <string_view>

namespace socketio {

// True when JSON text opens more than `limit` arrays or objects inside each other. Only brackets outside
// strings count, and a closing bracket never takes the count below zero, so stray closers cannot buy room
// for deeper nesting after them. The parser judges everything else; this runs first so that nesting past the
// limit never reaches it.
bool NestsDeeperThan(std::string_view json, std::size_t limit);

}  // namespace socketio
