#pragma once

#include <optional>
#include <string_view>
#include <variant>

// The identities of the screens of both scenes, the layers they open in, and the sounds and animation
// directions of the presentation layer. Templates name the values as written here.

enum class ScreenLayers { Layer1 = 0, Layer2 = 1, Layer3 = 2, Layer4 = 3 };
constexpr int ScreenLayerCount = 4;

enum class ScreenCategory { MainMenu = 0, InGame = 1, Registraion = 2 };

enum class MainMenuScreens {
    Splash = 0,
    MainMenu = 1,
    ColorSelection = 2,
    Message = 3,
    LoadingScreen = 4,
    Profile = 5,
    Registration = 6,
    FetchingData = 7,
    Support = 8,
    PlayerProfileMenu = 9,
    Wallet = 10,
    Tournament = 11,
    Settings = 12,
    RedeemAmount = 13,
    KYC = 14,
    HowToPlay = 15,
    TransactionHistory = 16,
    LeaderBoard = 17,
};
constexpr int MainMenuScreenCount = 18;

enum class InGameScreens {
    SocketMessage = 0,
    SearchingScreen = 1,
    LoadingScreen = 2,
    WinnerScreen = 3,
    MagicDice = 4,
    Message = 5,
    Gift = 6,
    Chat = 7,
    Store = 8,
    PlayWithFriends = 9,
    Settings = 10,
};
constexpr int InGameScreenCount = 11;

enum class RegistrationScreens {
    Registration = 0,
    Login = 1,
    OTP_Verification = 2,
    ChangeMobile = 3,
    ForgotPassword = 4,
    EnterMobileScreen = 5,
};
constexpr int RegistrationScreenCount = 6;

// The sub-pages of the KYC tab of the tabbed profile screen; the main-menu controller remembers which one the
// KYC screen opens on next.
enum class KYCScreens2 {
    Details = 0,
    MobileChangeOrVerify = 1,
    EnterMobile = 2,
    MobileOtpVerification = 3,
    Adhar = 4,
    Pan = 5,
    BankDetails = 6,
};
constexpr int KycScreenCount = 7;

// The tabs of the tabbed profile screen.
enum class ProfileScreens { Profile = 0, Transactions = 1, Kyc = 2, Support = 3 };
constexpr int ProfileScreenCount = 4;

enum class Sounds { Click = 0, TokenMove = 1, TokenSafeArea = 2, TokenPass = 3, TokenKill = 4, Dice = 5 };
constexpr int SoundCount = 6;

enum class AnimationDirection { LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3, HIDE = 4, SCALE = 5 };

// What a screen is, whichever scene it belongs to: compared as a whole, so a main-menu Settings is not an
// in-game Settings.
using ScreenType = std::variant<MainMenuScreens, InGameScreens, RegistrationScreens>;

// The value's name as declared; "" for a number that names no value.
std::string_view ScreenCategoryName(ScreenCategory category);
std::string_view MainMenuScreenName(MainMenuScreens screen);
std::string_view InGameScreenName(InGameScreens screen);
std::string_view RegistrationScreenName(RegistrationScreens screen);
std::string_view KycScreenName(KYCScreens2 screen);
std::string_view ProfileScreenName(ProfileScreens screen);
std::string_view SoundName(Sounds sound);
std::string_view AnimationDirectionName(AnimationDirection direction);
std::string_view ScreenTypeName(const ScreenType& type);

// A name read from a template, or nothing when it names no value.
std::optional<ScreenCategory> ScreenCategoryFromName(std::string_view name);
std::optional<MainMenuScreens> MainMenuScreenFromName(std::string_view name);
std::optional<InGameScreens> InGameScreenFromName(std::string_view name);
std::optional<RegistrationScreens> RegistrationScreenFromName(std::string_view name);
std::optional<AnimationDirection> AnimationDirectionFromName(std::string_view name);
