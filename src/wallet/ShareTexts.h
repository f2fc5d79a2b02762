#pragma once

#include <string>

// The texts the game shares, each ending with the address the game is installed from (the game portal).
class ShareTexts {
public:
    // No space before the address; the code on a line of its own.
    static std::string Referral(const std::string& portalAddress, const std::string& referralCode);
    // The room code itself travels on the attached picture of the private room screen.
    static std::string RoomInvitation(const std::string& portalAddress);
    static std::string GameLink(const std::string& portalAddress);
};
