/*
 * Pins down the helpers by tables of inputs and expected results, many of them just on either side
 * of a limit. ExpectAll runs one validator over its table, while the other tests loop over cases
 * of their own. Where a result depends on something outside the arguments, the test takes hold of
 * it: a counting generator stands in for chance in the order ids, and a log sink collects the
 * error lines of the level loop.
 */
#include "platform/Log.h"
#include "services/Utility.h"

#include <gtest/gtest.h>

#include <cctype>
#include <mutex>

namespace {

struct ValidatorCase {
    const char* text;
    bool valid;
};

// Takes a plain function pointer, so a validator must have exactly this signature. A failed case
// does not stop the rest, and the quoted text in the message shows which one it was, blanks
// included.
void ExpectAll(bool (*validator)(std::string_view), std::initializer_list<ValidatorCase> cases) {
    for (const ValidatorCase& c : cases) EXPECT_EQ(validator(c.text), c.valid) << '"' << c.text << '"';
}

TEST(UtilityTest, MobileNumbersAndAadhaarAreDigitsOfExactLength) {
    // Length counts characters, not bytes: a Devanagari digit takes three bytes in UTF-8, yet ten
    // of them pass.
    ExpectAll(Utility::IsValidMobileNo, {{"9876543210", true},
                                         {"98765 3210", false},
                                         {"987654321", false},
                                         {"98765432101", false},
                                         {"98765432a0", false},
                                         {"", false},
                                         {"९८७६५४३२१०", true}});  // Devanagari digits are digits
    ExpectAll(Utility::IsValidAdharNo,
              {{"123456789012", true}, {"12345678901", false}, {"1234567890123", false}, {"1234 5678 901", false}});
    ExpectAll(Utility::IsValidAccountNo,
              {{"123456", true}, {"12345", false}, {"12345678901234567890", true}, {"12345a", false}});
}

TEST(UtilityTest, UserNamesAreLettersOnly) {
    ExpectAll(Utility::IsValidUserName, {{"Asha", true},
                                         {"Zoë", true},
                                         {"अनिल", false},  // the vowel signs are marks, not letters
                                         {"Asha Rao", false},
                                         {"Asha1", false},
                                         {"Asha.", false},
                                         {"", false},
                                         {"李", true}});
}

TEST(UtilityTest, EmailAddressesFollowEveryRule) {
    // Separators in a row fail even when they differ, as in "._.", and so does one beside the @ or
    // at the end. The part between the @ and the dot has a minimum length: "abcdef" passes and
    // "do" does not.
    ExpectAll(Utility::IsValidEmailId, {{"asha.rao_1@domain.in", true},
                                        {"a@abcdef.in", true},
                                        {"asha@rao@domain.in", false},
                                        {"1asha@domain.in", false},
                                        {"asha@do.in", false},
                                        {"asha@domainin", false},
                                        {"@domain.in", false},
                                        {"asha..rao@domain.in", false},
                                        {"asha.@domain.in", false},
                                        {"asha@.domain.in", false},
                                        {"asha._.rao@domain.in", false},
                                        {"asha@domain.in.", false},
                                        {"asha-rao@domain.in", false},
                                        {"asha+1@domain.in", false},
                                        {"asha@dom-ain.in", false},
                                        {"ashaⅫ@domain.in", true},  // a letter number is a number character
                                        {"asha", false}});
}

TEST(UtilityTest, PasswordsAndBankDetailsCountLengths) {
    // The length is counted in UTF-16 units, with eight as the minimum. Seven é are 14 bytes yet
    // too short, while four clef signs pass because each lies above U+FFFF and takes two units, 4
    // * 2 = 8.
    ExpectAll(
        Utility::IsValidPassword,
        {{"abcdefgh", true}, {"abcdefg", false}, {"", false}, {"ééééééé", false}, {"éééééééé", true}, {"𝄞𝄞𝄞𝄞", true}});
    ExpectAll(Utility::IsValidAccountHolderName, {{"Asha R", true}, {"Asha ", false}});
    ExpectAll(Utility::IsValidIFSC,
              {{"SBIN00", true}, {"SBIN0001234", true}, {"SBIN0", false}, {"SBIN00012345", false}});
    ExpectAll(Utility::IsValidBannkName, {{"S", true}, {"", false}});
    ExpectAll(Utility::IsValidbankAddress, {{"Pune.", true}, {"Pune", false}});
}

TEST(UtilityTest, PanNumbersNeedTheThreeRunsAndTenCharacters) {
    // The runs are five letters, four digits and one more letter, and they may stand in another
    // order: 1234ABCDEF holds 1234, ABCDE and F. ABCD1234EF has ten characters but no five letters
    // together, and ABCDE123F4 has no four digits together.
    ExpectAll(Utility::IsValidPanNo, {{"ABCDE1234F", true},
                                      {"1234ABCDEF", true},
                                      {"ABCD1234EF", false},
                                      {"ABCDE1234", false},
                                      {"ABCDE12345F", false},
                                      {"abcde1234f", true},
                                      {"ABCDE123F4", false}});
}

TEST(UtilityTest, IllFormedUtf8PassesNoValidatorAsTheCharacterItImitates) {
    // An overlong form spells a character in more bytes than it needs; a lenient decoder would
    // read C0 B0 as 0x30, the digit 0. The second literal is split because a hex escape runs on
    // through any hex digits after it and would swallow the final 0.
    ExpectAll(Utility::IsValidMobileNo, {{"987654321\xc0\xb0", false},  // an overlong "0"
                                         {"98765432\xe0\x80\xb1"
                                          "0",
                                          false}});
    ExpectAll(Utility::IsValidEmailId, {{"asha\xc1\x80"
                                         "domain.in",
                                         false},  // an overlong "@"
                                        {"asha@domain\xc0\xae"
                                         "in",
                                         false}});  // an overlong "."
    // ED A0 80 would be the surrogate U+D800 and F4 90 80 80 would be U+110000, one past the last
    // code point, so neither stands for a character.
    ExpectAll(Utility::IsValidUserName, {{"Asha\xed\xa0\x80", false}, {"Asha\xf4\x90\x80\x80", false}});
    ExpectAll(Utility::IsValidAdharNo, {{"12345678901\xf0\x80\x80\xb2", false}});
}

TEST(UtilityTest, Utf16UnitsPairOnlyRealCharactersAndReplaceEachIllFormedPiece) {
    // E2 82 is the proper start of a three-byte character cut short, so it counts as one piece and
    // gives one U+FFFD. F4 90 cannot start any character, so there each byte is a piece of its own
    // and four come out.
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"a\xc3\xa9", u"a\u00e9"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF: no pair of its own
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // never a lone surrogate unit
        {"\xc0\xaf", u"\uFFFD\uFFFD"},
        {"9\xe2\x82", u"9\uFFFD"},
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(Utility::Utf16Units(text), units) << text;
}

TEST(UtilityTest, LevelComesFromWeightedPointsWithTheLoopCapped) {
    struct Case {
        const char* name;
        std::vector<std::tuple<GameMode, MatchCounters, int>> counters;
        float level;
        float fill;
        bool capped;
    };
    // The expected values fit 25 points a level, starting from level 1. 494 classic online wins at
    // 5 points and one quick win at 4 make 2474, which is 98 full levels and 24 points over: level
    // 99, fill 24 / 25 = 0.96. The loop stops at level 100, so 1000 wins, or 5000 points, leave
    // 5000 - 99 * 25 = 2525 and a fill of 101.
    const Case cases[] = {
        {"nothing played", {}, 1, 0, false},
        {"3 classic online wins, 1 quick online loss",
         {{GameMode::ONLINE, MatchCounters::ClassicWin, 3}, {GameMode::ONLINE, MatchCounters::QuickLose, 1}},
         1,
         0.72f,
         false},
        {"10 offline classic wins and 30 online classic wins",
         {{GameMode::OFFLINE, MatchCounters::ClassicWin, 10}, {GameMode::ONLINE, MatchCounters::ClassicWin, 30}},
         7,
         0.2f,
         false},
        {"offline counters divide with the remainder dropped",
         {{GameMode::OFFLINE, MatchCounters::ClassicLose, 7}, {GameMode::OFFLINE, MatchCounters::QuickWin, 3}},
         1,
         0.08f,
         false},
        {"tournament weights",
         {{GameMode::TOURNAMENT, MatchCounters::ClassicWin, 1},
          {GameMode::TOURNAMENT, MatchCounters::QuickWin, 1},
          {GameMode::TOURNAMENT, MatchCounters::ClassicLose, 1},
          {GameMode::TOURNAMENT, MatchCounters::QuickLose, 1}},
         2,
         0.0f,
         false},
        {"friends weights",
         {{GameMode::PlAY_WITH_FRIENDS, MatchCounters::QuickWin, 5},
          {GameMode::PlAY_WITH_FRIENDS, MatchCounters::ClassicLose, 1}},
         1,
         0.92f,
         false},
        {"2474 points",
         {{GameMode::ONLINE, MatchCounters::ClassicWin, 494}, {GameMode::ONLINE, MatchCounters::QuickWin, 1}},
         99,
         0.96f,
         false},
        {"2475 points", {{GameMode::ONLINE, MatchCounters::ClassicWin, 495}}, 100, 0, true},
        {"far beyond", {{GameMode::ONLINE, MatchCounters::ClassicWin, 1000}}, 100, 101, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProgressData progress;
        for (auto [mode, counter, value] : c.counters) progress.Counter(mode, counter) = value;
        std::vector<std::string> errors;
        std::mutex mutex;
        // Keeps error lines alone, so other log output cannot upset the comparison below.
        platform::ScopedLogSink sink([&](platform::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex);
            if (level == platform::LogLevel::Error) errors.emplace_back(line);
        });
        auto [level, fill] = Utility::GetUserLevel(progress);
        EXPECT_EQ(level, c.level);
        EXPECT_NEAR(fill, c.fill, 1e-5);
        std::lock_guard lock(mutex);
        EXPECT_EQ(errors, c.capped ? std::vector<std::string>{"Loop going in infinite loop GetUserLevel.while "}
                                   : std::vector<std::string>{});
    }
}

TEST(UtilityTest, TotalsCountOnlyTheMatchesPlayedAgainstPeople) {
    PlayerProgressData progress;
    int value = 1;
    // Each cell gets a value of its own, so a wrong row or column changes the sum: the wins make
    // 57, and counting OFFLINE as well would make 60.
    for (int mode = 0; mode < GameModeCount; ++mode) {
        for (int counter = 0; counter < MatchCounterCount; ++counter) progress.winMatches[mode][counter] = value++;
    }
    // Rows: OFFLINE 1..4, ONLINE 5..8, FRIENDS 9..12, TOURNAMENT 13..16; wins are the first two columns.
    EXPECT_EQ(Utility::GetTotalWinMatches(progress.winMatches), (5 + 6) + (9 + 10) + (13 + 14));
    EXPECT_EQ(Utility::GetTotalLoseMatches(progress.winMatches), (7 + 8) + (11 + 12) + (15 + 16));
}

TEST(UtilityTest, MoneyHasTwoDecimalsRoundedHalfAwayFromZero) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.125 and 0.375 are exact in binary, so they are true ties between two cents; rounding ties
    // to even would give 0.12 for the first. A tiny negative value must not come out as "-0.00".
    const Case cases[] = {{5, "5.00"},       {0.5f, "0.50"},    {0, "0.00"},          {1234.5f, "1234.50"},
                          {0.125f, "0.13"},  {0.375f, "0.38"},  {-2.5f, "-2.50"},     {-0.125f, "-0.13"},
                          {-0.001f, "0.00"}, {19.99f, "19.99"}, {100000, "100000.00"}};
    for (const Case& c : cases) EXPECT_EQ(Utility::ParseFloatIntoString(c.value), c.text) << c.value;
}

// The id is the prefix, then `digits` digits, then `letters` lowercase letters, and nothing else.
bool HasShape(const std::string& id, const std::string& prefix, std::size_t digits, std::size_t letters) {
    // The exact length is settled here, so the loop only has to tell digits from letters by
    // position.
    if (!id.starts_with(prefix) || id.size() != prefix.size() + digits + letters) return false;
    for (std::size_t i = prefix.size(); i < id.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(id[i])) != 0;
        bool letter = id[i] >= 'a' && id[i] <= 'z';
        if (i < prefix.size() + digits ? !digit : !letter) return false;
    }
    return true;
}

TEST(UtilityTest, OrderIdsHaveTheAskedLengthAndShape) {
    int draws = 0;
    // Walks through the inclusive range instead of drawing at random, so runs repeat: over 0 to 9
    // it starts 0, 1, 2. The count carries on from case to case, which is why the filler is
    // checked by shape and not by its text.
    Utility::RandomInteger counting = [&draws](int low, int high) { return low + (draws++ % (high - low + 1)); };
    struct Case {
        const char* userId;
        int limit;
        const char* start;
        std::size_t digits;
        std::size_t letters;
    };
    // The places left after prefix and user id take two digits and then letters: Au42 uses 4 of
    // 14, so 10 remain, 2 digits and 8 letters. When the joined text is far too long, six of its
    // characters are kept and the 8 places left take 2 digits and 6 letters.
    const Case cases[] = {
        {"u42", 14, "Au42", 2, 8},
        {"abcdefghijklmnopqrstuvwx", 14, "rstuvw", 2, 6},  // the six characters before the last
        {"", 14, "A", 2, 11},
        {"u42", 5, "Au42", 0, 1},      // one place left: a letter, no digits
        {"u42", 4, "Au42", 0, 0},      // no place left
        {"u4242", 5, "Au4242", 0, 0},  // one over the limit comes back unchanged
    };
    for (const Case& c : cases) {
        std::string id = Utility::GetOrderId("A", c.limit, c.userId, counting);
        EXPECT_TRUE(HasShape(id, c.start, c.digits, c.letters)) << c.userId << " " << c.limit << ": " << id;
    }
    EXPECT_EQ(Utility::GetOrderId("A", 14, "abcdefghijklmnopqrstuvwx", counting).size(), 14u);
    // ORDERxy has seven characters, so the six before the last remain. That is still over the
    // limit of 3, and no filler is added.
    EXPECT_EQ(Utility::GetOrderId("ORDER", 3, "xy", counting), "ORDERx");
    EXPECT_EQ(Utility::GetOrderId("A", 0, "xy", counting), "Ax")
        << "shorter than seven: all it has before its last character";
    EXPECT_NE(Utility::GetOrderId("A", 20), Utility::GetOrderId("A", 20)) << "ids of the game itself are not replayed";
}

TEST(UtilityTest, CharacterAtIndexIsTheLowercaseAlphabet) {
    EXPECT_EQ(Utility::GetCharacterAtIndex(0), 'a');
    EXPECT_EQ(Utility::GetCharacterAtIndex(25), 'z');
}

TEST(UtilityTest, DuplicateTextureGivesReadablePixels) {
    // Two by three pixels of four bytes make 24, each byte different, so a shifted or swapped copy
    // shows.
    std::vector<std::uint8_t> pixels(2 * 3 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
    platform::PictureRef source = platform::MakePicture("photo", 2, 3, pixels);
    platform::PictureRef copy = Utility::DuplicateTexture(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id, source->id);
    EXPECT_EQ(copy->width, 2);
    EXPECT_EQ(copy->height, 3);
    EXPECT_EQ(*copy->pixels, pixels);
    auto unreadable = std::make_shared<platform::Picture>();
    unreadable->width = unreadable->height = 4;
    // A size alone is not enough: with no file to read at this path the result is null, as it is
    // for a null source.
    unreadable->file = "/nonexistent/picture.png";
    EXPECT_EQ(Utility::DuplicateTexture(unreadable), nullptr);
    EXPECT_EQ(Utility::DuplicateTexture(nullptr), nullptr);
}

}  // namespace
