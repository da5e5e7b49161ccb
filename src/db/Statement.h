#pragma once

#include <QByteArray>
#include <QDateTime>
#include "common/AppError.h"
#include "db/ClientHandles.h"
#include "db/DatabaseErrors.h"

#include <QString>
#include <mysql.h>
#include <vector>

namespace orvek {

// A prepared statement for one call of a query function: prepared on the current
// connection (so it also works after an automatic reconnect) and closed when it goes.
// Every failure throws AppError with the server's or the client's message.
class Statement {
public:
    Statement(MYSQL *mysql, const QByteArray &sql);
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters in the order of their placeholders, all added before execute().
    void addText(const QString &text);
    void addDateTime(const QDateTime &naive);
    void execute();
    void storeResult();

    MYSQL_STMT *handle() const { return m_stmt.get(); }
    [[noreturn]] void fail() const;

private:
    StatementHandle m_stmt;
    std::vector<QByteArray> m_texts;
    std::vector<MYSQL_TIME> m_times;
    std::vector<int> m_kinds; // per placeholder: 0 text, 1 date-time, taken in order
    std::vector<unsigned long> m_lengths;
};

// The MYSQL_TIME of a naive date-time, whole seconds.
MYSQL_TIME toMysqlTime(const QDateTime &naive);

} // namespace orvek
