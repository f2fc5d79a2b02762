#pragma once

#include <string_view>

namespace socketio {

// True when the bytes are well-formed UTF-8 in the strict sense: no overlong forms, no surrogates (U+D800 to
// U+DFFF), nothing past U+10FFFF and no sequence cut short.
bool IsValidUtf8(std::string_view text);

}  // namespace socketio
