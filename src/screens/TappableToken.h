#pragma once

// A token on the board that a tap can reach. The tap detection hands a tap on a collider tagged "Tokens" to
// the component of that collider's node (or of the nearest node above it) that implements this; the token
// itself decides whether it may move.
class TappableToken {
public:
    virtual ~TappableToken() = default;
    virtual void OnClickOnToken(bool isAutoMove) = 0;
};
