/*
 * Closes or frees Connector/C handles when their unique_ptr owners let go; unique_ptr skips the
 * call for null.
 */
#include "db/ClientHandles.h"

#include <mysql.h>

namespace orvek {

void ConnectionCloser::operator()(MYSQL *mysql) const noexcept { mysql_close(mysql); }
void StatementCloser::operator()(MYSQL_STMT *stmt) const noexcept { mysql_stmt_close(stmt); }
void ResultFreer::operator()(MYSQL_RES *result) const noexcept { mysql_free_result(result); }

} // namespace orvek
