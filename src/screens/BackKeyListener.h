#pragma once

// A screen controller that answers the device's back key itself (the profile menu, the wallet, the private
// room). When such a screen is on top, the back key calls the controller found on the open screen's root
// node; without one it falls back to the scene's default for that screen.
class BackKeyListener {
public:
    virtual ~BackKeyListener() = default;
    virtual void OnClickOnBackKey() = 0;
};
