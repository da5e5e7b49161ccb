#pragma once

#include <memory>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_res;

namespace orvek {

// Owners of Connector/C handles: each handle goes into its owner in the statement that
// made it, so no later throw or early return can lose it.
struct ConnectionCloser {
    void operator()(st_mysql *mysql) const noexcept;
};
struct StatementCloser {
    void operator()(st_mysql_stmt *stmt) const noexcept;
};
struct ResultFreer {
    void operator()(st_mysql_res *result) const noexcept;
};

using ConnectionHandle = std::unique_ptr<st_mysql, ConnectionCloser>;
using StatementHandle = std::unique_ptr<st_mysql_stmt, StatementCloser>;
using ResultHandle = std::unique_ptr<st_mysql_res, ResultFreer>;

} // namespace orvek
