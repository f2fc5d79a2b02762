#pragma once

#include <array>
#include <cstdint>

#include "rules/ActionStates.h"
#include "rules/Board.h"
#include "rules/SmallList.h"

namespace rules {

// A seat's tokens sorted into the computer opponent's situations for one roll (`MovableTokensData`). A
// token may be in several lists, and in `Kill`, `Chase` and the two danger lists once for every opposing
// token that qualifies. Every list is built token by token in id order, so a list is fully told by how
// many times each token id appears in it; that is what is kept, and `List` spells a list out.
struct MovableTokensData {
    static constexpr std::size_t MAX_ENTRIES = Board::TOTAL_TOKENS * (Board::MAX_SEATS - 1) * Board::TOTAL_TOKENS;
    using TokenIdList = SmallList<int, MAX_ENTRIES>;

    // occurrences[state]: how many times each token is listed in that situation, one byte per token id
    // (token t in bits 8t to 8t + 7). Packed so that sorting a roll adds into nine words, not 36 bytes.
    std::array<std::uint32_t, ACTION_STATE_COUNT> occurrences{};

    int Count(ActionStates state, int tokenId) const {
        return (occurrences[ActionStateIndex(state)] >> (8 * tokenId)) & 0xffu;
    }
    // The byte sum, gathered into the top byte by one multiplication (a list holds at most 48 entries).
    int Size(ActionStates state) const {
        return static_cast<int>((occurrences[ActionStateIndex(state)] * 0x01010101u) >> 24);
    }
    bool IsEmpty(ActionStates state) const { return occurrences[ActionStateIndex(state)] == 0; }

    // The token id at `index` of the situation's list; -1 past its end.
    int EntryAt(ActionStates state, int index) const {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            if (index < Count(state, tokenId)) return tokenId;
            index -= Count(state, tokenId);
        }
        return -1;
    }

    TokenIdList List(ActionStates state) const {
        TokenIdList list;
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            for (int i = 0; i < Count(state, tokenId); ++i) list.push_back(tokenId);
        }
        return list;
    }

    void Add(ActionStates state, int tokenId, int times = 1) {
        occurrences[ActionStateIndex(state)] += static_cast<std::uint32_t>(times) << (8 * tokenId);
    }
};

}  // namespace rules
