// The table's stream of faces: the bytes of its messages, the rejection of biased bytes, agreement with a
// checker written from the scheme's page on another library, and uniform faces over a long run.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "IndependentDice.h"
#include "dice/ClientSeed.h"
#include "dice/DiceSeed.h"
#include "dice/DiceStream.h"

namespace dice {
namespace {

DiceSeed CountingSeed() {
    DiceSeed::Bytes bytes;
    // Fills the 32 bytes with 0, 1, 2 up to 31, which is 1f at the end of the hex.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return DiceSeed(bytes);
}

// Fixed inputs with fixed results. Unlike the tests with drawn seeds, this one also notices a
// change made alike in the stream and in the checker.
TEST(DiceStream, ThePagesExampleGivesItsCommitmentAndFaces) {
    const DiceSeed seed = CountingSeed();
    EXPECT_EQ(seed.Hex(), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    EXPECT_EQ(seed.Commitment(), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
    const DiceStream stream(seed, "1234567890", {"a1b2", ""});
    const std::array<int, 10> expected = {2, 5, 3, 2, 5, 2, 5, 3, 3, 6};
    for (std::size_t roll = 0; roll < expected.size(); ++roll) EXPECT_EQ(stream.Face(roll), expected[roll]) << roll;
}

TEST(DiceStream, TheMessageIsLaidOutByteForByte) {
    const std::string message = DiceStream::Message("12", {"ab", ""}, 0x0102030405060708ULL, 7);
    // The parts are the tag, the table id after its length, the number of client seeds, each
    // client seed after its length, the roll in eight bytes and the block in four, highest byte
    // first: 46 bytes here. The explicit lengths are needed because a plain literal would end at
    // its first zero byte.
    const std::string expected = std::string("quilla-dice-v1") + std::string("\0\0\0\x02", 4) + "12" +
                                 std::string("\0\0\0\x02", 4) + std::string("\0\0\0\x02", 4) + "ab" +
                                 std::string("\0\0\0\0", 4) + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) +
                                 std::string("\0\0\0\x07", 4);
    EXPECT_EQ(message, expected);
}

// Inputs that read the same when their texts are run together must still give different messages.
TEST(DiceStream, InputsThatRunTogetherGiveDifferentMessages) {
    struct Inputs {
        std::string tableId;
        std::vector<std::string> clientSeeds;
    };
    // In turn: the border between table id and client seed moves, an empty seed changes place, no
    // seed stands against one empty seed, and one seed is split in two. Lengths tell the first two
    // pairs apart, and the count of seeds differs in the last two.
    const std::vector<std::pair<Inputs, Inputs>> cases = {
        {{"12", {"3"}}, {"1", {"23"}}},
        {{"1", {"a", ""}}, {"1", {"", "a"}}},
        {{"1", {}}, {"1", {""}}},
        {{"1", {"ab"}}, {"1", {"a", "b"}}},
    };
    for (const auto& [one, other] : cases) {
        EXPECT_NE(DiceStream::Message(one.tableId, one.clientSeeds, 5, 0),
                  DiceStream::Message(other.tableId, other.clientSeeds, 5, 0))
            << one.tableId << " / " << other.tableId;
    }
    // Both rolls hold a single byte of 1, in the last place for 1 and the one before it for 256,
    // so the fixed width keeps them apart.
    EXPECT_NE(DiceStream::Message("1", {}, 1, 0), DiceStream::Message("1", {}, 256, 0));
}

TEST(DiceStream, EveryFaceAgreesWithAnIndependentCheckerIncludingTheSkippedBytes) {
    // Tables of two, three and four seats, with empty client seeds among them, as the number of
    // seats is part of the message.
    const std::vector<std::vector<std::string>> seatings = {
        {"", ""}, {"9f0c41d2e8b7a6c5d4e3f20112233445", "", "x"}, {"a", "b", "c", "d"}};
    int rollsWithSkippedBytes = 0;
    for (std::size_t table = 0; table < seatings.size(); ++table) {
        const DiceSeed seed = DiceSeed::Draw();
        // Ids from 4000000000 up do not fit a signed 32-bit number, so they must be handled as
        // text.
        const std::string tableId = std::to_string(4000000000 + table);
        const DiceStream stream(seed, tableId, seatings[table]);
        const testing::IndependentDice checker{testing::IndependentDice::SeedFromHex(seed.Hex()), tableId,
                                               seatings[table]};
        EXPECT_EQ(seed.Commitment(), testing::IndependentDice::Commitment(checker.seed));
        for (std::uint64_t roll = 0; roll < 3000; ++roll) {
            // Stops at the first disagreement, as a wrong stream would otherwise report thousands
            // of rolls.
            ASSERT_EQ(stream.Face(roll), checker.Face(roll)) << "table " << table << " roll " << roll;
            if (checker.Skipped(roll) > 0) ++rollsWithSkippedBytes;
        }
    }
    // About one roll in 64 starts with a byte of 252 or more; 9000 rolls without one would leave the rule untried.
    EXPECT_GT(rollsWithSkippedBytes, 50);
}

// Chi-square over six faces (five degrees of freedom) is under 15.086 with 99% probability for fair dice. The
// seeds are fixed, so the run is the same every time and never flakes.
TEST(DiceStream, FacesOverALongRunAreUniform) {
    std::array<long, 6> counts{};
    long total = 0;
    // Eight streams of 15000 rolls, each from a seed of one repeated byte and with its own table
    // id and client seed.
    for (std::uint8_t first = 1; first <= 8; ++first) {
        DiceSeed::Bytes bytes{};
        bytes.fill(first);
        const DiceStream stream(DiceSeed(bytes), "55500000" + std::to_string(first), {"seed-" + std::to_string(first)});
        for (std::uint64_t roll = 0; roll < 15000; ++roll) {
            const int face = stream.Face(roll);
            // The range is asserted before the face is used as an index; a face of 0 would write
            // outside the counts.
            ASSERT_GE(face, 1);
            ASSERT_LE(face, 6);
            ++counts[static_cast<std::size_t>(face - 1)];
            ++total;
        }
    }
    // With 120000 rolls this is 20000 for each face. If three faces were 100 over and three 100
    // under, each would add 100 * 100 / 20000 = 0.5, giving 3.
    const double expected = static_cast<double>(total) / 6.0;
    double chiSquare = 0;
    for (const long count : counts) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 15.086) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " "
                                 << counts[4] << " " << counts[5];
}

TEST(DiceSeed, HexReadsBackAndRefusesWhatIsNotASeed) {
    const DiceSeed seed = DiceSeed::Draw();
    // Asserted, because the next line reads the optional without looking.
    ASSERT_TRUE(DiceSeed::FromHex(seed.Hex()));
    EXPECT_EQ(DiceSeed::FromHex(seed.Hex())->Raw(), seed.Raw());
    EXPECT_NE(DiceSeed::Draw().Raw(), seed.Raw());
    const std::string upper = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    EXPECT_EQ(DiceSeed::FromHex(upper)->Raw(), CountingSeed().Raw());
    // Wrong lengths first, then two texts of the right length with one bad character. The space
    // matters because the C library's number parsers skip it and would read " 0" as 0.
    for (const std::string& bad : {std::string(""), std::string(63, 'a'), std::string(65, 'a'),
                                   std::string(62, 'a') + "g0", std::string(62, 'a') + " 0"}) {
        EXPECT_FALSE(DiceSeed::FromHex(bad)) << bad;
    }
}

TEST(ClientSeed, TheGamesSeedsAreFreshHexAndTheLimitsHold) {
    const std::string drawn = ClientSeed::Draw();
    EXPECT_EQ(drawn.size(), 32u);
    EXPECT_EQ(drawn.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(ClientSeed::Draw(), drawn);
    // The limit is 64 characters, from '!' to '~': a space, a control character, 0x7f and the
    // bytes of an accented letter are refused. Empty is valid and stands for a player who sent
    // none.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {drawn, true},
        {std::string(64, '~'), true},
        {std::string(65, 'a'), false},
        {"with space", false},
        {"tab\there", false},
        {"\x7f", false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& [seed, isValid] : cases) EXPECT_EQ(ClientSeed::IsValid(seed), isValid) << seed;
}

}  // namespace
}  // namespace dice
