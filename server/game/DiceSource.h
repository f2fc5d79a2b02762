#pragma once

namespace server::game {

// Where the server's dice come from; the only source of every face in an online match.
class DiceSource {
public:
    virtual ~DiceSource() = default;
    // A face from 1 to 6.
    virtual int Roll() = 0;
};

}  // namespace server::game
