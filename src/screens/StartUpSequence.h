#pragma once

// What the main-menu scene does once its splash has gone (or at once when the player comes back from a
// match): the version check, the stored-account login and the main menu. The web services put it on the
// scene; a scene without it simply shows the main menu.
class StartUpSequence {
public:
    virtual ~StartUpSequence() = default;
    virtual void RunAfterSplashSteps() = 0;
};
