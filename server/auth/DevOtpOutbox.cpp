/*
 * Keeps the latest secret sent to each mobile number in a mutex-guarded map of this process and,
 * when it has a bus, also under a key per number on that bus. Send writes the map first, then the
 * bus, then a log line that leaves the secret out. Latest asks the bus first and falls back to the
 * map, so this node's own message still answers when the bus yields nothing.
 */
#include "server/auth/DevOtpOutbox.h"

#include "server/cluster/WaitedAnswer.h"

namespace server::auth {

namespace {

constexpr const char* kSharedPrefix = "quilla:dev-outbox:";
// As long as the longest-lived secret sent (a temporary password).
constexpr std::chrono::minutes kSharedLifetime{30};
constexpr std::chrono::seconds kBusAnswerWithin{1};

// Shows at most the last four characters: a ten-digit number becomes six stars and its last four
// digits. One of four or fewer becomes "****", since its tail would be the whole number.
std::string MaskedMobile(const std::string& mobile) {
    if (mobile.size() <= 4) return "****";
    return std::string(mobile.size() - 4, '*') + mobile.substr(mobile.size() - 4);
}

}  // namespace

void DevOtpOutbox::Send(const std::string& mobile, OtpMessageKind kind, const std::string& secret) {
    {
        // The lock ends before Share, whose wait for the bus would otherwise hold up readers of
        // the map.
        std::lock_guard lock(mutex_);
        latest_[mobile] = OutboxMessage{mobile, kind, secret};
    }
    Share(OutboxMessage{mobile, kind, secret});
    const char* what = kind == OtpMessageKind::Otp ? "an OTP" : "a temporary password";
    const char* where = isPageOn_ ? " is waiting at GET /dev/otp (loopback only)"
                                  : " was kept, but this server has no SMS gateway and its development pages"
                                    " are off (--dev-pages), so nobody can read it";
    log_.Write(std::string("otp-sender: ") + what + " for mobile " + MaskedMobile(mobile) + where);
}

void DevOtpOutbox::Share(const OutboxMessage& message) const {
    if (!bus_) return;
    // The kind travels as a word before the secret, and Shared must know the same words: "otp
    // 1234" comes back as Otp with "1234".
    const char* kind = message.kind == OtpMessageKind::Otp ? "otp " : "password ";
    bus_->Put(kSharedPrefix + message.mobile, kind + message.secret, kSharedLifetime);
    // The bus applies one node's commands in order: once this read is answered, the put is in.
    cluster::WaitedAnswer<std::optional<std::string>>(
        [&](auto done) { bus_->Get(kSharedPrefix + message.mobile, std::move(done)); },
        std::chrono::steady_clock::now() + kBusAnswerWithin);
}

std::optional<OutboxMessage> DevOtpOutbox::Shared(const std::string& mobile) const {
    if (!bus_ || !bus_->ConnectedSince()) return std::nullopt;
    const auto stored = cluster::WaitedAnswer<std::optional<std::string>>(
        [&](auto done) { bus_->Get(kSharedPrefix + mobile, std::move(done)); },
        std::chrono::steady_clock::now() + kBusAnswerWithin);
    if (!stored || !*stored) return std::nullopt;
    const std::string& text = **stored;
    for (const auto& [prefix, kind] :
         {std::pair{"otp ", OtpMessageKind::Otp}, std::pair{"password ", OtpMessageKind::TemporaryPassword}}) {
        const std::string_view start(prefix);
        if (text.starts_with(start)) return OutboxMessage{mobile, kind, text.substr(start.size())};
    }
    // Text with neither prefix counts as no message, so Latest turns to the map.
    return std::nullopt;
}

std::optional<OutboxMessage> DevOtpOutbox::Latest(const std::string& mobile) const {
    if (auto shared = Shared(mobile)) return shared;
    std::lock_guard lock(mutex_);
    const auto found = latest_.find(mobile);
    if (found == latest_.end()) return std::nullopt;
    return found->second;
}

}  // namespace server::auth
