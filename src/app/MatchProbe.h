#pragma once

#include "platform/Json.h"

// The automation interface's view into the match scene and its way into an online match, for tests and
// people driving the game without the selection screens:
//   {"match":true}  the board as the user's device shows it: every seat's user id and token positions, the
//                   user's dice and offered tokens with the paths to tap, the game-server state, the result
//   {"enterOnlineMatch":{"roomId":"classic-2-10","players":2,"color":"RED","entry":"10","prize":"18",
//                        "quick":false}}  fills the match record as the room selection does and loads the
//                   match scene
class MatchProbe {
public:
    static platform::Json Describe();
    static platform::Json EnterOnlineMatch(const platform::Json& choice);

private:
    static platform::Json EnterChecked(const platform::Json& choice);
};
