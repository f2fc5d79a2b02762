#pragma once

// The Unicode classes the validators need, for one UTF-16 code unit as the web API's clients count them: a
// code unit above the basic plane's characters (a surrogate) belongs to none of them.
class UnicodeCategories {
public:
    // Lu, Ll, Lt, Lm, Lo.
    static bool IsLetter(char32_t unit);
    // Nd.
    static bool IsDecimalDigit(char32_t unit);
    // Nd, Nl, No.
    static bool IsNumber(char32_t unit);
};
