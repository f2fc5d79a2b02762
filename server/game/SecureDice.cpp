/*
 * Rolls one die: libsodium's uniform 0 to 5, plus 1.
 */
#include "server/game/SecureDice.h"

#include <sodium.h>

namespace server::game {

int SecureDice::Roll() { return static_cast<int>(randombytes_uniform(6)) + 1; }

}  // namespace server::game
