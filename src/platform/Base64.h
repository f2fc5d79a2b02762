#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Standard Base64 (RFC 4648, section 4): the alphabet with "+" and "/", padded with "=", on one line.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

}  // namespace platform
