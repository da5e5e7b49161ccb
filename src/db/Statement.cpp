/*
 * Carries one prepared statement through the MySQL C API, from prepare to stored result. Texts and
 * date-times are collected in two separate vectors, and execute() merges them back into
 * placeholder order before binding. A failed API call ends in an exception carrying the most
 * specific message there is: the statement's, then the connection's, then a fixed text.
 */
#include "db/Statement.h"

#include "common/AppError.h"

#include <cstring>

namespace orvek {

namespace {

// The server's (or client library's) own message, under a Polish first line.
[[noreturn]] void throwDatabaseError(const char *message)
{
    throw DatabaseError(QString::fromUtf8(message));
}

[[noreturn]] void throwClientError(MYSQL *mysql)
{
    const char *message = mysql ? mysql_error(mysql) : "";
    if (message && *message)
        throwDatabaseError(message);
    throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
}

} // namespace

MYSQL_TIME toMysqlTime(const QDateTime &naive)
{
    MYSQL_TIME t;
    // Clears the fraction and sign fields as well, so 12:30:45.900 is sent as 12:30:45.
    std::memset(&t, 0, sizeof t);
    const QDate date = naive.date();
    const QTime time = naive.time();
    t.year = unsigned(date.year());
    t.month = unsigned(date.month());
    t.day = unsigned(date.day());
    t.hour = unsigned(time.hour());
    t.minute = unsigned(time.minute());
    t.second = unsigned(time.second());
    t.time_type = MYSQL_TIMESTAMP_DATETIME;
    return t;
}

Statement::Statement(MYSQL *mysql, const QByteArray &sql)
{
    if (!mysql)
        throwClientError(nullptr);
    m_stmt.reset(mysql_stmt_init(mysql));
    if (!m_stmt)
        throwClientError(mysql);
    if (mysql_stmt_prepare(m_stmt.get(), sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        fail();
}

void Statement::fail() const
{
    const char *message = mysql_stmt_error(m_stmt.get());
    if (message && *message)
        throwDatabaseError(message);
    // The client library clears this pointer when the connection is closed, which leads to the
    // fixed text.
    throwClientError(m_stmt->mysql);
}

void Statement::addText(const QString &text)
{
    m_texts.push_back(text.toUtf8());
    m_kinds.push_back(0);
}

void Statement::addDateTime(const QDateTime &naive)
{
    if (!naive.isValid())
        throw AppError(QStringLiteral("Nieprawidłowa data."));
    m_times.push_back(toMysqlTime(naive));
    m_kinds.push_back(1);
}

void Statement::execute()
{
    if (!m_kinds.empty()) {
        std::vector<MYSQL_BIND> binds(m_kinds.size());
        std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
        // Sized before the loop because each bind keeps a pointer to its element, and growth would
        // move them. It is a member because mysql_stmt_execute reads the lengths after `binds` is
        // gone; the library copies the bind array but not what it points to.
        m_lengths.assign(m_kinds.size(), 0);
        // Each kind has its own cursor: kinds 0, 1, 1 take m_texts[0], m_times[0], m_times[1].
        std::size_t text = 0, time = 0;
        for (std::size_t i = 0; i < m_kinds.size(); ++i) {
            if (m_kinds[i] == 0) {
                QByteArray &value = m_texts[text++];
                binds[i].buffer_type = MYSQL_TYPE_STRING;
                binds[i].buffer = value.data();
                m_lengths[i] = static_cast<unsigned long>(value.size());
                binds[i].buffer_length = m_lengths[i];
                binds[i].length = &m_lengths[i];
            } else {
                binds[i].buffer_type = MYSQL_TYPE_DATETIME;
                binds[i].buffer = &m_times[time++];
            }
        }
        if (mysql_stmt_bind_param(m_stmt.get(), binds.data()) != 0)
            fail();
    }
    if (mysql_stmt_execute(m_stmt.get()) != 0)
        fail();
}

void Statement::storeResult()
{
    if (mysql_stmt_store_result(m_stmt.get()) != 0)
        fail();
}

} // namespace orvek
