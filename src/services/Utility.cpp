/*
 * Judges texts the player enters, turns win counters into points and a level, formats amounts,
 * copies pictures and builds order ids. Most validators turn the UTF-8 text into UTF-16 units
 * first and then test length, character class or both. Nothing here keeps state between calls. The
 * short GetOrderId reads the live player's id and picks the random source, then leaves the work to
 * the longer form, which depends only on its arguments.
 */
#include "services/Utility.h"

#include "core/GlobalGameManager.h"
#include "platform/ImageCodec.h"
#include "platform/Log.h"
#include "text/Utf8.h"
#include "services/UnicodeCategories.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// An empty text passes, so each caller also demands a length or a text that is not empty.
bool AllOf(const std::u16string& units, bool (*test)(char32_t)) {
    return std::all_of(units.begin(), units.end(), [test](char16_t unit) { return test(unit); });
}

bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Whether `units` holds a run of at least `length` units passing `test`: a regular expression class{n}
// matched anywhere.
bool HasRun(const std::u16string& units, bool (*test)(char16_t), std::size_t length) {
    // The run drops to 0 at each unit that fails the test: "AB1CDE" holds a run of three letters,
    // not of five.
    std::size_t run = 0;
    for (char16_t unit : units) {
        run = test(unit) ? run + 1 : 0;
        if (run >= length) return true;
    }
    return false;
}

std::size_t Count(const std::u16string& units, char16_t wanted) {
    return static_cast<std::size_t>(std::count(units.begin(), units.end(), wanted));
}

bool Contains(const std::u16string& units, std::u16string_view piece) {
    return units.find(piece) != std::u16string::npos;
}

int DefaultRandom(int minInclusive, int maxInclusive) {
    // Order ids must differ between runs and installs, so they do not come from the run's seeded source.
    std::random_device entropy;
    return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(entropy);
}

}  // namespace

std::u16string Utility::Utf16Units(std::string_view text) {
    std::u16string units;
    for (char32_t code : text::DecodeUtf8(text)) {
        // A character above 0xFFFF becomes a surrogate pair and counts as two units. U+1F600
        // leaves 0xF600 after the subtraction, which gives 0xD83D and 0xDE00.
        if (code > 0xFFFF) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

bool Utility::IsValidMobileNo(std::string_view text) {
    std::u16string units = Utf16Units(text);
    return units.size() == 10 && AllOf(units, UnicodeCategories::IsDecimalDigit);
}

bool Utility::IsValidUserName(std::string_view text) {
    std::u16string units = Utf16Units(text);
    return !units.empty() && AllOf(units, UnicodeCategories::IsLetter);
}

bool Utility::IsValidEmailId(std::string_view text) {
    std::u16string units = Utf16Units(text);
    // Exactly one "@" means that the find below cannot miss and that the text is not empty, which
    // front() and back() further down rely on.
    if (Count(units, u'@') != 1) return false;
    std::size_t at = units.find(u'@');
    std::u16string domain = units.substr(at + 1);
    if (at == 0) return false;
    // "ab.com" is just long enough with its six units, while "a.com" is refused.
    if (domain.size() < 6 || domain.find(u'.') == std::u16string::npos) return false;
    if (!UnicodeCategories::IsLetter(units.front())) return false;
    bool allAllowed = std::all_of(units.begin(), units.end(), [](char16_t unit) {
        return UnicodeCategories::IsLetter(unit) || UnicodeCategories::IsNumber(unit) || unit == u'.' || unit == u'@' ||
               unit == u'_';
    });
    if (!allAllowed) return false;
    // A dot may not touch another dot or the "@", nor may two dots enclose a lone underscore. A
    // leading dot has already failed the letter test on the first unit, and a trailing one fails
    // in the return below.
    for (std::u16string_view banned : {u"..", u".@", u"@.", u"._."}) {
        if (Contains(units, banned)) return false;
    }
    return units.back() != u'.';
}

bool Utility::IsValidPassword(std::string_view text) { return Utf16Units(text).size() >= MinPasswordLength; }

bool Utility::IsValidAdharNo(std::string_view text) {
    std::u16string units = Utf16Units(text);
    return units.size() == 12 && AllOf(units, UnicodeCategories::IsDecimalDigit);
}

bool Utility::IsValidPanNo(std::string_view text) {
    std::u16string units = Utf16Units(text);
    return HasRun(units, IsAsciiLetter, 5) && HasRun(units, IsAsciiDigit, 4) && HasRun(units, IsAsciiLetter, 1) &&
           units.size() == 10;
}

bool Utility::IsValidAccountNo(std::string_view text) {
    std::u16string units = Utf16Units(text);
    return units.size() >= 6 && AllOf(units, UnicodeCategories::IsDecimalDigit);
}

bool Utility::IsValidAccountHolderName(std::string_view text) { return Utf16Units(text).size() >= 6; }

bool Utility::IsValidIFSC(std::string_view text) {
    std::size_t length = Utf16Units(text).size();
    return length >= 6 && length <= 11;
}

bool Utility::IsValidBannkName(std::string_view text) { return !text.empty(); }

bool Utility::IsValidbankAddress(std::string_view text) { return Utf16Units(text).size() >= 5; }

int Utility::GetUserPoints(const CounterGrid& grid) {
    auto counters = [&grid](GameMode mode) { return grid[ToNumber(mode)]; };
    int points = 0;
    // Both modes share one set of weights: counters of 2, 1, 0 and 1 give 10 + 4 + 0 + 3 = 17
    // points.
    for (GameMode mode : {GameMode::ONLINE, GameMode::PlAY_WITH_FRIENDS}) {
        auto c = counters(mode);
        points += c[0] * 5 + c[1] * 4 + c[2] * 3 + c[3] * 3;
    }
    auto tournament = counters(GameMode::TOURNAMENT);
    points += tournament[0] * 8 + tournament[1] * 7 + tournament[2] * 5 + tournament[3] * 5;
    auto practice = counters(GameMode::OFFLINE);
    // Each quotient is cut to a whole number before the sum, so practice counters of 3, 1, 5 and 0
    // give 1 + 0 + 1 + 0 = 2 points.
    points += practice[0] / 2 + practice[1] / 2 + practice[2] / 4 + practice[3] / 4;
    return points;
}

std::pair<float, float> Utility::GetUserLevel(const PlayerProgressData& progress) {
    int points = GetUserPoints(progress.winMatches);
    int level = 1;
    // Each pass trades PointsPerLevel points for one level: 60 points end at level 3 with 10 left,
    // a fill of 0.4. The pass limit is tested before the points, so at most 99 levels are added
    // and 100 is the highest.
    for (int pass = 1;; ++pass) {
        if (pass >= MaxLevelPasses) {
            platform::LogError(LevelLoopError);
            break;
        }
        if (points < PointsPerLevel) break;
        points -= PointsPerLevel;
        ++level;
    }
    return {static_cast<float>(level), static_cast<float>(points) / PointsPerLevel};
}

int Utility::GetTotalWinMatches(const CounterGrid& grid) {
    int total = 0;
    for (GameMode mode : {GameMode::ONLINE, GameMode::PlAY_WITH_FRIENDS, GameMode::TOURNAMENT}) {
        total += grid[ToNumber(mode)][ToNumber(MatchCounters::ClassicWin)] +
                 grid[ToNumber(mode)][ToNumber(MatchCounters::QuickWin)];
    }
    return total;
}

int Utility::GetTotalLoseMatches(const CounterGrid& grid) {
    int total = 0;
    // These are the same three modes as in GetTotalWinMatches, so wins and losses are counted over
    // the same matches.
    for (GameMode mode : {GameMode::ONLINE, GameMode::PlAY_WITH_FRIENDS, GameMode::TOURNAMENT}) {
        total += grid[ToNumber(mode)][ToNumber(MatchCounters::ClassicLose)] +
                 grid[ToNumber(mode)][ToNumber(MatchCounters::QuickLose)];
    }
    return total;
}

std::string Utility::ParseFloatIntoString(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A float times 100 is exact in a long double, so halves are recognised exactly and go away from zero.
    long double hundredths = std::round(static_cast<long double>(value) * 100.0L);
    // Without this return a value such as -0.001 would round to negative zero, which passes the
    // test for a negative number but is still printed with a minus sign.
    if (hundredths == 0) return "0.00";
    bool negative = hundredths < 0;
    long double magnitude = negative ? -hundredths : hundredths;
    // The sign is printed apart because a whole part of 0 cannot carry it: -0.125 rounds to -13
    // hundredths, splits into 0 and 13, and gives "-0.13". The largest float has 39 digits before
    // the point, so the buffer below is long enough.
    long double whole = std::floor(magnitude / 100.0L);
    int cents = static_cast<int>(magnitude - whole * 100.0L);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.0Lf.%02d", negative ? "-" : "", whole, cents);
    return text;
}

platform::PictureRef Utility::DuplicateTexture(const platform::PictureRef& source) {
    if (!source || source->width <= 0 || source->height <= 0) return nullptr;
    if (source->pixels) return platform::MakePicture(source->name, source->width, source->height, *source->pixels);
    // Without pixels in memory the file is decoded, and the copy takes the size the decoder found,
    // not the one noted in the source.
    std::optional<platform::DecodedImage> image = platform::DecodeImageFile(source->file);
    if (!image) return nullptr;
    return platform::MakePicture(source->name, image->width, image->height, std::move(image->rgba));
}

char Utility::GetCharacterAtIndex(int index) { return static_cast<char>('a' + index); }

std::string Utility::GetOrderId(std::string_view prefixName, int charLimit) {
    // Without a game manager the id is built from the prefix alone.
    std::string userId =
        GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().userId : std::string();
    return GetOrderId(prefixName, charLimit, userId, DefaultRandom);
}

std::string Utility::GetOrderId(std::string_view prefixName, int charLimit, std::string_view userId,
                                const RandomInteger& random) {
    std::string id = std::string(prefixName) + std::string(userId);
    int count = charLimit - static_cast<int>(id.size());
    // Prefix "PAY", user id "1234567890" and a limit of 10 give 13 characters and a count of -3.
    // The cut keeps positions 6 to 11, "456789", and the new count of 4 leaves room for two digits
    // and two letters.
    if (count < -1) {
        // The six characters that end one before the last; a shorter id keeps all of those it has.
        std::size_t end = id.size() - 1;
        std::size_t start = end >= 6 ? end - 6 : 0;
        id = id.substr(start, end - start);
        count = charLimit - static_cast<int>(id.size());
    }
    int letters = count - 2;
    // Digits are used only when at least one letter fits after them, so one or two free places are
    // filled with letters alone.
    if (letters <= 0) {
        for (int i = 0; i < count; ++i) id += GetCharacterAtIndex(random(0, 25));
        return id;
    }
    // The digits are drawn before the letters, so a `random` with a fixed sequence gives a
    // repeatable id.
    for (int i = 0; i < 2; ++i) id += static_cast<char>('0' + random(0, 9));
    for (int i = 0; i < letters; ++i) id += GetCharacterAtIndex(random(0, 25));
    return id;
}
