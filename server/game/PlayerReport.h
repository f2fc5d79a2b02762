#pragma once

#include "server/game/SharedPacket.h"

namespace server::game {

class Table;

// The table's report to its seats ("playerObject"): one entry per seat, in seat order, with every key the
// client reads. Written as text straight away, since every turn of every table sends one.
class PlayerReport {
public:
    PlayerReport() = delete;

    static SharedPacket Write(const Table& table);
};

}  // namespace server::game
