#include "BackEnd.h"

BackEnd::BackEnd() : process_(folder_.Path() + "/server.log") {
    if (!process_.Start({"--db", folder_.Path() + "/quilla.db", "--http-port", "0", "--game-port", "0"})) return;
    httpPort_ = process_.Port();
    gamePort_ = process_.WaitForGamePort();
}
