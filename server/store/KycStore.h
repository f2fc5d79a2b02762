#pragma once

#include <cstdint>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// The state of one KYC item: nothing sent yet, sent and waiting for the operator, or decided.
enum class KycStatus { None, Pending, Verified, Rejected };

const char* KycStatusName(KycStatus status);
KycStatus KycStatusFromName(const std::string& name);

enum class KycItem { Aadhaar, Pan, Bank };

struct KycRecord {
    std::string aadhaarNo, aadhaarFront, aadhaarBack;
    KycStatus aadhaarStatus = KycStatus::None;
    std::string aadhaarReason;
    std::string panNo, panImage;
    KycStatus panStatus = KycStatus::None;
    std::string panReason;
    std::string bankAccountNo, bankHolder, bankIfsc, bankName, bankCity;
    KycStatus bankStatus = KycStatus::None;
    std::string bankReason;

    // One identity document and the bank details verified; the mobile number is checked by the caller.
    bool DocumentsVerified() const;
};

// One KYC row per account; photos are file names under the KYC folder, never the pictures themselves.
class KycStore {
public:
    explicit KycStore(Connection& connection) : connection_(connection) {}

    KycRecord Find(std::int64_t accountId);
    void SubmitAadhaar(std::int64_t accountId, const std::string& number, const std::string& front,
                       const std::string& back, std::int64_t now);
    void SubmitPan(std::int64_t accountId, const std::string& number, const std::string& image, std::int64_t now);
    void SubmitBank(std::int64_t accountId, const KycRecord& bank, std::int64_t now);
    // The operator's decision; false when the item has nothing submitted.
    [[nodiscard]] bool Decide(std::int64_t accountId, KycItem item, KycStatus status, const std::string& reason,
                              std::int64_t now);

private:
    void EnsureRow(std::int64_t accountId, std::int64_t now);

    Connection& connection_;
};

}  // namespace server::store
