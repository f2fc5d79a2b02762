/*
 * Builds the messages a player sends to others by joining fixed wording with the portal address
 * and, for a referral, the player's code; the arguments go in exactly as given.
 */
#include "wallet/ShareTexts.h"

std::string ShareTexts::Referral(const std::string& portalAddress, const std::string& referralCode) {
    return "Get the Quilla Ludo application to play with your friends and family! Please install from" + portalAddress +
           "\nUse my referal code: " + referralCode + ".";
}

std::string ShareTexts::RoomInvitation(const std::string& portalAddress) {
    return "I want to play Quilla Ludo with you! Please install from " + portalAddress;
}

std::string ShareTexts::GameLink(const std::string& portalAddress) {
    return "Download the Quilla Ludo Application From Quilla Ludo website " + portalAddress;
}
