#pragma once

#include <string>

namespace testsupport {

// The store of one back-end test, chosen for the whole test program by QUILLA_TEST_STORE: an SQLite file in
// the test's folder (unset, or "sqlite"), or a fresh database of a PostgreSQL cluster ("postgresql" or
// "postgresql:FILE"). The cluster is the one whose folder FILE holds (CTest's fixture starts it before the
// tests and stops it after them), or else one this program starts for itself on first use and stops when
// it ends. The database is dropped when the object goes.
class TestStore {
public:
    explicit TestStore(const std::string& folder);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // What --db takes: the file's path or the database's address.
    const std::string& Address() const { return address_; }
    static bool IsPostgres();

private:
    std::string database_;
    std::string address_;
};

}  // namespace testsupport
