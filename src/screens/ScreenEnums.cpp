/*
 * Translates between the presentation layer's enum values and their names, in both directions.
 * Each enumeration has one table whose positions are the enum's numbers; NameIn indexes it and
 * ValueIn searches it. The public functions only pair a table with its enum type, so a new value
 * needs its number, its count and its table entry changed together.
 */
#include "screens/ScreenEnums.h"

#include <array>

namespace {

// Names are matched letter for letter, so a template has to write Registraion as it stands here.
constexpr std::array<std::string_view, 3> CategoryNames{"MainMenu", "InGame", "Registraion"};
// The size comes from the header's count. Too many names would not compile, but too few would
// leave empty entries at the end, and an empty name would then match the first of them.
constexpr std::array<std::string_view, MainMenuScreenCount> MainMenuNames{
    "Splash",       "MainMenu",  "ColorSelection",     "Message",    "LoadingScreen", "Profile",  "Registration",
    "FetchingData", "Support",   "PlayerProfileMenu",  "Wallet",     "Tournament",    "Settings", "RedeemAmount",
    "KYC",          "HowToPlay", "TransactionHistory", "LeaderBoard"};
constexpr std::array<std::string_view, InGameScreenCount> InGameNames{
    "SocketMessage", "SearchingScreen", "LoadingScreen",   "WinnerScreen", "MagicDice", "Message", "Gift",
    "Chat",          "Store",           "PlayWithFriends", "Settings"};
constexpr std::array<std::string_view, RegistrationScreenCount> RegistrationNames{
    "Registration", "Login", "OTP_Verification", "ChangeMobile", "ForgotPassword", "EnterMobileScreen"};
constexpr std::array<std::string_view, KycScreenCount> KycNames{
    "Details", "MobileChangeOrVerify", "EnterMobile", "MobileOtpVerification", "Adhar", "Pan", "BankDetails"};
constexpr std::array<std::string_view, ProfileScreenCount> ProfileNames{"Profile", "Transactions", "Kyc", "Support"};
constexpr std::array<std::string_view, SoundCount> SoundNames{"Click",     "TokenMove", "TokenSafeArea",
                                                              "TokenPass", "TokenKill", "Dice"};
// Direction names have no count constant in the header, so the 6 must be raised by hand with the
// enum.
constexpr std::array<std::string_view, 6> DirectionNames{"LEFT", "RIGHT", "TOP", "BOTTOM", "HIDE", "SCALE"};

template <typename E, std::size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, E value) {
    // The unsigned cast lets one comparison cover both ends: -1 becomes a huge index and fails the
    // test just as a number past the end does.
    auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view{};
}

template <typename E, std::size_t N>
std::optional<E> ValueIn(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        // The position found is the value itself: "TOP" sits at index 2 of DirectionNames and
        // becomes AnimationDirection::TOP.
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view ScreenCategoryName(ScreenCategory category) { return NameIn(CategoryNames, category); }
std::string_view MainMenuScreenName(MainMenuScreens screen) { return NameIn(MainMenuNames, screen); }
std::string_view InGameScreenName(InGameScreens screen) { return NameIn(InGameNames, screen); }
std::string_view RegistrationScreenName(RegistrationScreens screen) { return NameIn(RegistrationNames, screen); }
std::string_view KycScreenName(KYCScreens2 screen) { return NameIn(KycNames, screen); }
std::string_view ProfileScreenName(ProfileScreens screen) { return NameIn(ProfileNames, screen); }
std::string_view SoundName(Sounds sound) { return NameIn(SoundNames, sound); }
std::string_view AnimationDirectionName(AnimationDirection direction) { return NameIn(DirectionNames, direction); }

// The alternative held by the variant picks the table. The scene is lost in the text: main-menu
// Settings (12) and in-game Settings (10) both give "Settings", so compare ScreenType values, not
// names.
std::string_view ScreenTypeName(const ScreenType& type) {
    struct Namer {
        std::string_view operator()(MainMenuScreens screen) const { return MainMenuScreenName(screen); }
        std::string_view operator()(InGameScreens screen) const { return InGameScreenName(screen); }
        std::string_view operator()(RegistrationScreens screen) const { return RegistrationScreenName(screen); }
    };
    return std::visit(Namer{}, type);
}

std::optional<ScreenCategory> ScreenCategoryFromName(std::string_view name) {
    // The enum is spelled out because it appears only in the return type, where it cannot be
    // deduced.
    return ValueIn<ScreenCategory>(CategoryNames, name);
}
std::optional<MainMenuScreens> MainMenuScreenFromName(std::string_view name) {
    return ValueIn<MainMenuScreens>(MainMenuNames, name);
}
std::optional<InGameScreens> InGameScreenFromName(std::string_view name) {
    return ValueIn<InGameScreens>(InGameNames, name);
}
std::optional<RegistrationScreens> RegistrationScreenFromName(std::string_view name) {
    return ValueIn<RegistrationScreens>(RegistrationNames, name);
}
std::optional<AnimationDirection> AnimationDirectionFromName(std::string_view name) {
    return ValueIn<AnimationDirection>(DirectionNames, name);
}
