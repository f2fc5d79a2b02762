/*
 * Limits password tries by two throttles, one keyed by account or unknown name and one by client
 * address. Waiting only asks both whether a try must wait, while Check admits the try to both,
 * compares the password and then settles the counts. A try is counted before its hash, so tries
 * running side by side on the pool cannot slip past the limit.
 */
#include "server/http/PasswordTries.h"

#include <algorithm>
#include <cctype>

#include "server/http/InputRules.h"

namespace server::http {

PasswordTries::Target PasswordTries::Target::Of(const store::Account& account) {
    return Target{AccountKey(account.id), account.passwordHash};
}

// E-mails are found without regard to case, so their tries are counted so too; the prefix keeps these
// keys apart from the accounts' ids.
PasswordTries::Target PasswordTries::Target::Unknown(const std::string& identifier) {
    std::string name = identifier;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Target{"unknown:" + name, std::nullopt};
}

void PasswordTries::Succeeded(std::int64_t accountId) const {
    services_.accountThrottle.Succeeded(AccountKey(accountId));
}

std::string PasswordTries::WaitText(const auth::LoginThrottle::Wait& wait, bool isAddress) {
    const auto count = [](std::int64_t number, const char* unit) {
        return std::to_string(number) + " " + unit + (number == 1 ? "" : "s");
    };
    // Minutes are rounded up so that the text does not send the player back too early: 119 stays
    // "119 seconds", 120 gives "2 minutes" and 121 gives (121 + 59) / 60, "3 minutes".
    const std::string when =
        wait.seconds >= 120 ? count((wait.seconds + 59) / 60, "minute") : count(wait.seconds, "second");
    if (isAddress) return "Too many wrong passwords from your network, please try again in " + when;
    if (!wait.isLocked) return "Too many wrong passwords, please try again in " + when;
    return "Too many wrong passwords: this account is locked for " + when +
           ". Forgot Password sends you a new password by SMS to log in at once";
}

// The account's wait is told first: it is what the owner can end himself, with a temporary password.
std::optional<std::string> PasswordTries::Waiting(const Target& target, const std::string& address) const {
    if (auto wait = services_.accountThrottle.Blocked(target.key)) return WaitText(*wait, false);
    if (auto wait = services_.addressThrottle.Blocked(address)) return WaitText(*wait, true);
    return std::nullopt;
}

std::optional<std::string> PasswordTries::Check(const Target& target, const std::string& password,
                                                const std::string& address, const std::string& wrongText) const {
    const std::string& key = target.key;
    if (auto wait = services_.accountThrottle.Admit(key)) return WaitText(*wait, false);
    if (auto wait = services_.addressThrottle.Admit(address)) {
        // The account had already admitted this try, but no password gets checked, so its count is
        // given back.
        services_.accountThrottle.Refund(key);
        return WaitText(*wait, true);
    }
    // An empty or overlong password is refused without a hash, yet the try stays counted like a
    // wrong one.
    const bool matches = !password.empty() && password.size() <= InputRules::kMaxPasswordBytes &&
                         services_.passwords.Matches(target.passwordHash, password);
    if (!matches) return wrongText;
    // A right password clears the account's failures, but the address only gets this try back: its
    // earlier wrong tries, perhaps on other accounts, still count.
    services_.accountThrottle.Succeeded(key);
    services_.addressThrottle.Refund(address);
    return std::nullopt;
}

}  // namespace server::http
