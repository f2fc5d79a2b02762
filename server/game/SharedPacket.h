#pragma once

#include <memory>
#include <string>

namespace server::game {

// The full text of one outgoing Engine.IO packet ("42[...]" for an event). A table's report goes to every
// seat as the same text, so packets are shared rather than copied per receiver.
using SharedPacket = std::shared_ptr<const std::string>;

inline SharedPacket MakePacket(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

}  // namespace server::game
