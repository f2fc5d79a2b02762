#pragma once

namespace rules {

// One token of the table: its seat index (0 to 3) and its token id within the seat (0 to 3).
struct TokenRef {
    int seat = 0;
    int tokenId = 0;

    friend bool operator==(const TokenRef&, const TokenRef&) = default;
};

}  // namespace rules
