/*
 * Keeps the Aadhaar, PAN and bank details of an account in one row, each with its own status and
 * reason. A submission makes sure the row exists, overwrites one item and sets it to Pending;
 * Decide then records the outcome for that item alone. Statuses are stored as text, so the two
 * name functions must stay inverse to each other and agree with the words written in the SQL.
 */
#include "server/store/KycStore.h"

namespace server::store {

const char* KycStatusName(KycStatus status) {
    switch (status) {
        case KycStatus::None: return "None";
        case KycStatus::Pending: return "Pending";
        case KycStatus::Verified: return "Verified";
        case KycStatus::Rejected: return "Rejected";
    }
    return "None";
}

KycStatus KycStatusFromName(const std::string& name) {
    if (name == "Pending") return KycStatus::Pending;
    if (name == "Verified") return KycStatus::Verified;
    if (name == "Rejected") return KycStatus::Rejected;
    // Unknown text reads as None, so a misspelt status can never count as verified.
    return KycStatus::None;
}

bool KycRecord::DocumentsVerified() const {
    // Either identity document is enough: a rejected Aadhaar with a verified PAN and bank passes,
    // while two verified documents with a pending bank do not.
    const bool document = aadhaarStatus == KycStatus::Verified || panStatus == KycStatus::Verified;
    return document && bankStatus == KycStatus::Verified;
}

// An existing row is left as it is. Without this step the update of a first submission would match
// no row and store nothing, with no error.
void KycStore::EnsureRow(std::int64_t accountId, std::int64_t now) {
    auto insert = connection_.Prepare("INSERT OR IGNORE INTO kyc (account_id, updated_at) VALUES (?, ?)");
    insert.Bind(1, accountId).Bind(2, now).Run();
}

KycRecord KycStore::Find(std::int64_t accountId) {
    auto query = connection_.Prepare(
        "SELECT aadhaar_no, aadhaar_front, aadhaar_back, aadhaar_status, aadhaar_reason, pan_no, pan_image, "
        "pan_status, "
        "pan_reason, bank_account_no, bank_holder, bank_ifsc, bank_name, bank_city, bank_status, bank_reason "
        "FROM kyc WHERE account_id = ?");
    query.Bind(1, accountId);
    KycRecord record;
    // An account with no row gets the default record, every status None, just as if it had a row
    // with nothing submitted.
    if (!query.Step()) return record;
    // The numbers follow the order of the SELECT list, so a column added in the middle shifts all
    // those after it.
    record.aadhaarNo = query.Text(0);
    record.aadhaarFront = query.Text(1);
    record.aadhaarBack = query.Text(2);
    record.aadhaarStatus = KycStatusFromName(query.Text(3));
    record.aadhaarReason = query.Text(4);
    record.panNo = query.Text(5);
    record.panImage = query.Text(6);
    record.panStatus = KycStatusFromName(query.Text(7));
    record.panReason = query.Text(8);
    record.bankAccountNo = query.Text(9);
    record.bankHolder = query.Text(10);
    record.bankIfsc = query.Text(11);
    record.bankName = query.Text(12);
    record.bankCity = query.Text(13);
    record.bankStatus = KycStatusFromName(query.Text(14));
    record.bankReason = query.Text(15);
    return record;
}

// Sending again replaces an earlier decision: even a verified item returns to Pending and loses
// its reason, while the other items keep theirs.
void KycStore::SubmitAadhaar(std::int64_t accountId, const std::string& number, const std::string& front,
                             const std::string& back, std::int64_t now) {
    EnsureRow(accountId, now);
    auto update = connection_.Prepare(
        "UPDATE kyc SET aadhaar_no = ?, aadhaar_front = ?, aadhaar_back = ?, aadhaar_status = 'Pending', "
        "aadhaar_reason = '', updated_at = ? WHERE account_id = ?");
    update.Bind(1, std::string_view(number)).Bind(2, std::string_view(front)).Bind(3, std::string_view(back));
    update.Bind(4, now).Bind(5, accountId).Run();
}

void KycStore::SubmitPan(std::int64_t accountId, const std::string& number, const std::string& image,
                         std::int64_t now) {
    EnsureRow(accountId, now);
    auto update = connection_.Prepare(
        "UPDATE kyc SET pan_no = ?, pan_image = ?, pan_status = 'Pending', pan_reason = '', updated_at = ? "
        "WHERE account_id = ?");
    update.Bind(1, std::string_view(number)).Bind(2, std::string_view(image)).Bind(3, now).Bind(4, accountId).Run();
}

// Takes only the five bank text fields from the record; its status and reason are ignored.
void KycStore::SubmitBank(std::int64_t accountId, const KycRecord& bank, std::int64_t now) {
    EnsureRow(accountId, now);
    auto update = connection_.Prepare(
        "UPDATE kyc SET bank_account_no = ?, bank_holder = ?, bank_ifsc = ?, bank_name = ?, bank_city = ?, "
        "bank_status = 'Pending', bank_reason = '', updated_at = ? WHERE account_id = ?");
    update.Bind(1, std::string_view(bank.bankAccountNo)).Bind(2, std::string_view(bank.bankHolder));
    update.Bind(3, std::string_view(bank.bankIfsc)).Bind(4, std::string_view(bank.bankName));
    update.Bind(5, std::string_view(bank.bankCity)).Bind(6, now).Bind(7, accountId).Run();
}

bool KycStore::Decide(std::int64_t accountId, KycItem item, KycStatus status, const std::string& reason,
                      std::int64_t now) {
    // A column name cannot be a bound parameter, so it is joined into the SQL, always from these
    // three fixed words. For Pan the statement sets pan_status and pan_reason.
    const std::string prefix = item == KycItem::Aadhaar ? "aadhaar" : item == KycItem::Pan ? "pan" : "bank";
    auto update =
        connection_.Prepare("UPDATE kyc SET " + prefix + "_status = ?, " + prefix +
                            "_reason = ?, updated_at = ? WHERE account_id = ? AND " + prefix + "_status <> 'None'");
    update.Bind(1, std::string_view(KycStatusName(status))).Bind(2, std::string_view(reason)).Bind(3, now);
    update.Bind(4, accountId).Run();
    // Reads the count of the latest change, so no other write may come between the update and this
    // line. Zero means no row, or an item still at None.
    return connection_.Changes() > 0;
}

}  // namespace server::store
