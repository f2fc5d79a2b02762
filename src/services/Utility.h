#pragma once

#include "core/PlayerProgressData.h"
#include "platform/Picture.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The shared checks and helpers of the screens. The validators say only whether a text is acceptable; each
// calling screen shows its own message. Lengths count UTF-16 code units, as the web API's other clients
// do; letters and digits are Unicode's.
class Utility {
public:
    using CounterGrid = std::array<std::array<int, MatchCounterCount>, GameModeCount>;
    // A uniform integer from `minInclusive` to `maxInclusive`.
    using RandomInteger = std::function<int(int minInclusive, int maxInclusive)>;

    static constexpr const char* LevelLoopError = "Loop going in infinite loop GetUserLevel.while ";
    static constexpr int PointsPerLevel = 25;
    static constexpr int MaxLevelPasses = 100;
    // The back end refuses shorter passwords; the screens check first so that nothing doomed is sent.
    static constexpr std::size_t MinPasswordLength = 8;

    static bool IsValidMobileNo(std::string_view text);
    static bool IsValidUserName(std::string_view text);
    static bool IsValidEmailId(std::string_view text);
    static bool IsValidPassword(std::string_view text);
    static bool IsValidAdharNo(std::string_view text);
    static bool IsValidPanNo(std::string_view text);
    static bool IsValidAccountNo(std::string_view text);
    static bool IsValidAccountHolderName(std::string_view text);
    static bool IsValidIFSC(std::string_view text);
    static bool IsValidBannkName(std::string_view text);
    static bool IsValidbankAddress(std::string_view text);

    // (level from 1, fill of the level bar from 0 to below 1).
    static std::pair<float, float> GetUserLevel(const PlayerProgressData& progress);
    static int GetUserPoints(const CounterGrid& grid);
    // Wins and losses of the matches played for money or with friends (practice matches do not count).
    static int GetTotalWinMatches(const CounterGrid& grid);
    static int GetTotalLoseMatches(const CounterGrid& grid);

    // Two decimals, rounded half away from zero: 5 gives "5.00", 0.5 gives "0.50".
    static std::string ParseFloatIntoString(float value);

    // A copy whose pixels can be read and encoded (a packaged picture is read from its file); nothing when
    // the source has no readable pixels.
    static platform::PictureRef DuplicateTexture(const platform::PictureRef& source);

    // A random payment order id of `charLimit` characters, from the prefix and the live player's id.
    static std::string GetOrderId(std::string_view prefixName, int charLimit);
    static std::string GetOrderId(std::string_view prefixName, int charLimit, std::string_view userId,
                                  const RandomInteger& random);
    // 0 gives 'a', 25 gives 'z'.
    static char GetCharacterAtIndex(int index);

    // The text as UTF-16 code units; each ill-formed UTF-8 subsequence gives one U+FFFD, which is neither a
    // letter nor a digit, so no overlong form of a digit or an "@" passes a validator.
    static std::u16string Utf16Units(std::string_view text);
};
