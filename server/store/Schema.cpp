#include "server/store/Schema.h"

#include "server/store/StoreError.h"

#ifndef QUILLA_GAME_VERSION
#define QUILLA_GAME_VERSION "1.0.0"
#endif

namespace server::store {

namespace {

const char* const kAccounts = R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    user_name TEXT NOT NULL,
    email TEXT,
    mobile TEXT NOT NULL UNIQUE,
    password_hash TEXT,
    temporary_password_hash TEXT,
    temporary_password_expires_at INTEGER,
    login_type TEXT NOT NULL CHECK (login_type IN ('custom', 'facebook', 'google')),
    social_id TEXT,
    referral_code TEXT NOT NULL UNIQUE,
    referred_by INTEGER REFERENCES accounts(id),
    country TEXT NOT NULL DEFAULT 'India',
    device_id TEXT NOT NULL DEFAULT '',
    device_name TEXT NOT NULL DEFAULT '',
    device_os TEXT NOT NULL DEFAULT '',
    device_ram TEXT NOT NULL DEFAULT '',
    device_model TEXT NOT NULL DEFAULT '',
    device_processor TEXT NOT NULL DEFAULT '',
    mobile_verified INTEGER NOT NULL DEFAULT 0,
    blocked INTEGER NOT NULL DEFAULT 0,
    blocked_reason TEXT,
    main_paise INTEGER NOT NULL DEFAULT 0 CHECK (main_paise >= 0),
    win_paise INTEGER NOT NULL DEFAULT 0 CHECK (win_paise >= 0),
    bonus_paise INTEGER NOT NULL DEFAULT 0 CHECK (bonus_paise >= 0),
    player_progress TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX accounts_email ON accounts (email COLLATE NOCASE) WHERE email IS NOT NULL;
CREATE UNIQUE INDEX accounts_social ON accounts (login_type, social_id) WHERE social_id IS NOT NULL;

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    revoked_at INTEGER
);
CREATE INDEX sessions_account ON sessions (account_id);

CREATE TABLE otps (
    mobile TEXT PRIMARY KEY,
    code_hash TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0
);
)sql";

const char* const kMoney = R"sql(
CREATE TABLE ledger (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    wallet TEXT NOT NULL CHECK (wallet IN ('main', 'win', 'bonus')),
    kind TEXT NOT NULL,
    amount_paise INTEGER NOT NULL,
    reference TEXT NOT NULL,
    idempotency_key TEXT,
    created_at INTEGER NOT NULL
);
CREATE INDEX ledger_account ON ledger (account_id, id);

CREATE TABLE idempotency (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    scope TEXT NOT NULL,
    key TEXT NOT NULL,
    answer TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, scope, key)
);

CREATE TABLE payment_orders (
    order_id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount_paise INTEGER NOT NULL CHECK (amount_paise > 0),
    status TEXT NOT NULL CHECK (status IN ('created', 'paid', 'cancelled')),
    created_at INTEGER NOT NULL,
    completed_at INTEGER
);

CREATE TABLE withdrawals (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    order_id TEXT,
    amount_paise INTEGER NOT NULL CHECK (amount_paise > 0),
    method TEXT NOT NULL CHECK (method IN ('bank', 'paytm')),
    payout_mobile TEXT,
    status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected')),
    reason TEXT,
    created_at INTEGER NOT NULL,
    decided_at INTEGER,
    UNIQUE (account_id, order_id)
);

CREATE TABLE social_rewards (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    platform TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, platform)
);
)sql";

const char* const kKyc = R"sql(
CREATE TABLE kyc (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    aadhaar_no TEXT NOT NULL DEFAULT '',
    aadhaar_front TEXT NOT NULL DEFAULT '',
    aadhaar_back TEXT NOT NULL DEFAULT '',
    aadhaar_status TEXT NOT NULL DEFAULT 'None',
    aadhaar_reason TEXT NOT NULL DEFAULT '',
    pan_no TEXT NOT NULL DEFAULT '',
    pan_image TEXT NOT NULL DEFAULT '',
    pan_status TEXT NOT NULL DEFAULT 'None',
    pan_reason TEXT NOT NULL DEFAULT '',
    bank_account_no TEXT NOT NULL DEFAULT '',
    bank_holder TEXT NOT NULL DEFAULT '',
    bank_ifsc TEXT NOT NULL DEFAULT '',
    bank_name TEXT NOT NULL DEFAULT '',
    bank_city TEXT NOT NULL DEFAULT '',
    bank_status TEXT NOT NULL DEFAULT 'None',
    bank_reason TEXT NOT NULL DEFAULT '',
    updated_at INTEGER NOT NULL
);
)sql";

const char* const kCatalogue = R"sql(
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE rooms (
    room_id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    entry_fee_paise INTEGER NOT NULL CHECK (entry_fee_paise >= 0),
    commission_basis_points INTEGER,
    players INTEGER NOT NULL CHECK (players BETWEEN 2 AND 4),
    mode TEXT NOT NULL CHECK (mode IN ('Classic', 'Quick')),
    is_private INTEGER NOT NULL DEFAULT 0,
    position INTEGER NOT NULL
);

CREATE TABLE items (
    item_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    kind TEXT NOT NULL,
    price_paise INTEGER NOT NULL CHECK (price_paise > 0),
    position INTEGER NOT NULL
);

CREATE TABLE purchases (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    item_id TEXT NOT NULL REFERENCES items(item_id),
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, item_id)
);

CREATE TABLE support_reports (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    title TEXT,
    message TEXT NOT NULL,
    created_at INTEGER NOT NULL
);

CREATE TABLE analytics_events (
    id INTEGER PRIMARY KEY,
    account_id INTEGER REFERENCES accounts(id),
    event TEXT NOT NULL,
    received_at INTEGER NOT NULL
);

CREATE TABLE audit_log (
    id INTEGER PRIMARY KEY,
    at INTEGER NOT NULL,
    actor TEXT NOT NULL,
    action TEXT NOT NULL,
    target TEXT NOT NULL,
    detail TEXT NOT NULL
);
)sql";

const std::string kSeed = std::string(R"sql(
INSERT INTO settings (key, value) VALUES
    ('game_version', ')sql") +
                          QUILLA_GAME_VERSION + R"sql('),
    ('maintenance', 'No'),
    ('maintenance_message', ''),
    ('support_phone', '9000000001'),
    ('support_mobile', '9000000002'),
    ('commission_basis_points', '1000');

INSERT INTO rooms (room_id, title, entry_fee_paise, players, mode, is_private, position) VALUES
    ('classic-2-10', 'Classic 10', 1000, 2, 'Classic', 0, 1),
    ('classic-2-50', 'Classic 50', 5000, 2, 'Classic', 0, 2),
    ('classic-2-100', 'Classic 100', 10000, 2, 'Classic', 0, 3),
    ('classic-3-10', 'Classic 10', 1000, 3, 'Classic', 0, 4),
    ('classic-3-50', 'Classic 50', 5000, 3, 'Classic', 0, 5),
    ('classic-4-10', 'Classic 10', 1000, 4, 'Classic', 0, 6),
    ('classic-4-50', 'Classic 50', 5000, 4, 'Classic', 0, 7),
    ('classic-4-100', 'Classic 100', 10000, 4, 'Classic', 0, 8),
    ('quick-2-10', 'Quick 10', 1000, 2, 'Quick', 0, 9),
    ('quick-2-50', 'Quick 50', 5000, 2, 'Quick', 0, 10),
    ('quick-3-10', 'Quick 10', 1000, 3, 'Quick', 0, 11),
    ('quick-4-10', 'Quick 10', 1000, 4, 'Quick', 0, 12),
    ('quick-4-50', 'Quick 50', 5000, 4, 'Quick', 0, 13),
    ('private', 'Play with friends', 0, 4, 'Classic', 1, 14);

INSERT INTO items (item_id, name, kind, price_paise, position) VALUES
    ('dice-gold', 'Golden dice', 'dice', 5000, 1),
    ('dice-ruby', 'Ruby dice', 'dice', 10000, 2),
    ('dice-neon', 'Neon dice', 'dice', 2500, 3);
)sql";

// Every money movement keeps a record of its own beside its ledger row, so that an audit can match the
// two: an operator's credit had only its ledger row (and free text in the audit log), a social reward
// no amount. The records of money moved before are made from the ledger rows, their only trace.
const char* const kMoneyRecords = R"sql(
CREATE TABLE operator_credits (
    ledger_id INTEGER PRIMARY KEY REFERENCES ledger(id),
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    wallet TEXT NOT NULL CHECK (wallet IN ('main', 'win', 'bonus')),
    amount_paise INTEGER NOT NULL CHECK (amount_paise > 0),
    note TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
INSERT INTO operator_credits (ledger_id, account_id, wallet, amount_paise, note, created_at)
SELECT id, account_id, wallet, amount_paise, reference, created_at FROM ledger
WHERE kind = 'admin_credit' AND amount_paise > 0;

ALTER TABLE social_rewards ADD COLUMN amount_paise INTEGER NOT NULL DEFAULT 0;
UPDATE social_rewards SET amount_paise = COALESCE((SELECT SUM(l.amount_paise) FROM ledger l
    WHERE l.account_id = social_rewards.account_id AND l.kind = 'reward' AND l.reference = social_rewards.platform), 0);
)sql";

// An account is made by the OTP that confirms its registration's number; until then it is a pending
// registration, and its token (kind 'pending') opens nothing but the correction of that number. Accounts
// from before count as confirmed when their number is verified or when anything records their use (a login
// after the sign-up, progress, money, documents, a report), so that none with a history is ever treated
// as a registration that may be replaced.
const char* const kRegistrations = R"sql(
ALTER TABLE accounts ADD COLUMN confirmed_at INTEGER;
UPDATE accounts SET confirmed_at = created_at
WHERE mobile_verified = 1 OR player_progress <> ''
   OR id IN (SELECT account_id FROM ledger) OR id IN (SELECT account_id FROM kyc)
   OR id IN (SELECT account_id FROM withdrawals) OR id IN (SELECT account_id FROM payment_orders)
   OR id IN (SELECT account_id FROM support_reports)
   OR id IN (SELECT s.account_id FROM sessions s JOIN accounts a ON a.id = s.account_id
             WHERE s.created_at > a.created_at);
ALTER TABLE sessions ADD COLUMN kind TEXT NOT NULL DEFAULT 'session';
)sql";

// A code confirms only the account or registration it was sent for: the one that held the number then.
// Codes from before name nobody and are dropped; the player asks for a new one.
const char* const kOtpOwners = R"sql(
ALTER TABLE otps ADD COLUMN account_id INTEGER;
DELETE FROM otps;
)sql";

// Temporary passwords are kept as a keyed digest instead of an Argon2id hash; the few of the last half
// hour are dropped, and their players ask again.
const char* const kTemporaryPasswordDigests = R"sql(
UPDATE accounts SET temporary_password_hash = NULL, temporary_password_expires_at = NULL;
)sql";

// A number's day of OTPs: how many codes were sent and how many wrong tries came since day_started_at.
const char* const kOtpDays = R"sql(
ALTER TABLE otps ADD COLUMN day_started_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE otps ADD COLUMN sent_today INTEGER NOT NULL DEFAULT 0;
ALTER TABLE otps ADD COLUMN wrong_today INTEGER NOT NULL DEFAULT 0;
)sql";

// A confirmed account may ask to move onto a number that a registration holds unconfirmed; it takes the
// number (and the registration is retired) only once the code sent to it for that account comes back.
const char* const kMobileMoves = R"sql(
CREATE TABLE mobile_moves (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    mobile TEXT NOT NULL
);
)sql";

}  // namespace

const std::vector<std::string>& Schema::Migrations() {
    static const std::vector<std::string> migrations = {kAccounts,      kMoney,      kKyc,
                                                        kCatalogue,     kSeed,       kMoneyRecords,
                                                        kRegistrations, kOtpOwners,  kTemporaryPasswordDigests,
                                                        kOtpDays,       kMobileMoves};
    return migrations;
}

bool Schema::IsCurrent(Connection& connection) { return Version(connection) == static_cast<int>(Migrations().size()); }

int Schema::Version(Connection& connection) { return connection.SchemaVersion(); }

std::string Schema::Migrate(Connection& connection) {
    const auto& migrations = Migrations();
    try {
        // The version is read under the write lock: another process on the same store (a node of a cluster)
        // may have run the same migrations while this one waited for it.
        for (;;) {
            connection.BeginWrite();
            try {
                const int version = Version(connection);
                if (version >= static_cast<int>(migrations.size())) {
                    connection.Execute("COMMIT");
                    break;
                }
                connection.Execute(migrations[static_cast<std::size_t>(version)]);
                connection.SetSchemaVersion(version + 1);
                connection.Execute("COMMIT");
            } catch (const StoreError&) {
                connection.Execute("ROLLBACK");
                throw;
            }
        }
    } catch (const StoreError& fault) {
        return std::string("schema migration failed: ") + fault.what();
    }
    return {};
}

}  // namespace server::store
