#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store/Statement.h"

struct pg_result;

namespace server::store {

class PostgresConnection;

// A statement prepared on a PostgreSQL session under a name of its own. It runs on its first Step with the
// values bound as text (the server infers their types), and its rows are read from the whole result. After
// the connection comes back from a loss, it is prepared again on the new session before it runs.
class PostgresStatement final : public Statement {
public:
    PostgresStatement(PostgresConnection& connection, std::string name, std::string sql)
        : connection_(connection), name_(std::move(name)), sql_(std::move(sql)) {}
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void Bind(int index, std::int64_t value) override;
    void Bind(int index, std::string_view value) override;
    void BindNull(int index) override;
    bool Step() override;
    void Send() override;
    std::int64_t Int(int column) const override;
    std::string Text(int column) const override;
    bool IsNull(int column) const override;
    void Reset() override;

private:
    std::optional<std::string>& Slot(int index);

    PostgresConnection& connection_;
    std::string name_;
    std::string sql_;
    long preparedOnSession_ = -1;  // the connection's session number it was prepared on
    std::vector<std::optional<std::string>> values_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    int rows_ = 0;

    friend class PostgresConnection;
};

}  // namespace server::store
