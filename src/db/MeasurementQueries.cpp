#include "db/MeasurementQueries.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/MeasurementResult.h"
#include "db/Statement.h"

#include <algorithm>
#include <cstring>
#include <mysql.h>
#include <string_view>
#include <unordered_map>

namespace orvek {

namespace {

// QueryLatestRows: keys per tagged statement, and the list length from which one scan
// of every SENSOR group of the table is cheaper than tagged statements.
constexpr std::size_t LatestRowsBatch = 1000;
constexpr qsizetype GroupScanMinimumKeys = 100;

MYSQL *openHandle(CDataBase &db)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
    return mysql;
}

// MariaDB (from 10.3.4) weighs a "split" of the grouped derived table even where the join
// order rules it out, and then groups through a temporary table and a sort instead of
// reading the index in order: about a third of the statement's time. The switch only
// changes the plan, never the rows.
QByteArray groupScanPrefix(MYSQL *mysql)
{
    const char *server = mysql_get_server_info(mysql);
    if (server && std::strstr(server, "MariaDB") && mysql_get_server_version(mysql) >= 100304)
        return "SET STATEMENT optimizer_switch='split_materialized=off' FOR ";
    return QByteArray();
}

std::optional<MeasurementRow> firstRow(Statement &statement)
{
    MeasurementResult result(statement, MeasurementResult::Purpose::ForRows);
    statement.storeResult();
    if (!result.fetch())
        return std::nullopt;
    return result.row(LocaleRules::current());
}

} // namespace

QString QuoteIdentifier(const QString &table)
{
    if (table.isEmpty() || table.contains(QChar(0)))
        throw AppError(QStringLiteral("Nieprawidłowa nazwa tabeli: '%1'").arg(QString(table).remove(QChar(0))));
    QString quoted = table;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

std::optional<MeasurementRow> QueryOldestRow(CDataBase &db, const QString &table)
{
    // Rows without a DT have no place in time; they are left out, and so are rows whose DT
    // cannot be read as a date (a zero date, a text of another form). Such rows sort first,
    // so the pages grow until one readable row is found.
    const QString quoted = QuoteIdentifier(table);
    MYSQL *mysql = openHandle(db);
    const LocaleRules &rules = LocaleRules::current();
    std::optional<MeasurementRow> firstUnreadable;
    qulonglong offset = 0;
    for (qulonglong page = 16;; page = std::min<qulonglong>(page * 16, 1u << 20)) {
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE DT IS NOT NULL ORDER BY DT ASC LIMIT %2 OFFSET %3")
                                .arg(quoted).arg(page).arg(offset);
        Statement statement(mysql, sql.toUtf8());
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows);
        statement.storeResult();
        qulonglong read = 0;
        while (result.fetch()) {
            ++read;
            MeasurementRow row = result.row(rules);
            if (row.DTValue)
                return row;
            if (!firstUnreadable)
                firstUnreadable = std::move(row);
        }
        if (read < page)
            break;
        offset += read;
    }
    // Only unreadable dates: the row is still the table's first, without a date value.
    return firstUnreadable;
}

std::optional<MeasurementRow> QueryLatestRow(CDataBase &db, const QString &table, const QString &key)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE SENSOR = ? ORDER BY DT DESC LIMIT 1")
                            .arg(QuoteIdentifier(table));
    Statement statement(openHandle(db), sql.toUtf8());
    statement.addText(key);
    statement.execute();
    return firstRow(statement);
}

std::vector<std::optional<MeasurementRow>> QueryLatestRows(CDataBase &db, const QString &table,
                                                           const QStringList &keys)
{
    std::vector<std::optional<MeasurementRow>> rows(std::size_t(keys.size()));
    if (keys.isEmpty())
        return rows;
    const QByteArray quoted = QuoteIdentifier(table).toUtf8();
    MYSQL *mysql = openHandle(db);
    const LocaleRules &rules = LocaleRules::current();

    // 1. For a long key list: the newest row of every SENSOR group of the table, read
    //    with one scan of the index (SENSOR, DT) (a loose scan where groups are large).
    //    STRAIGHT_JOIN keeps the groups first: otherwise the optimizer may choose to scan
    //    the whole table and compute each row's group maximum again ("lateral derived").
    //    A key that is byte for byte the group's own SENSOR text belongs to that group,
    //    since equal texts compare equal under any collation; the group's newest DT is
    //    then the newest of the key's rows.
    std::vector<qsizetype> pending;
    if (keys.size() >= GroupScanMinimumKeys) {
        // firstOf[i]: the first position holding the same key as position i.
        std::vector<QByteArray> keyBytes(std::size_t(keys.size()));
        std::vector<qsizetype> firstOf(std::size_t(keys.size()));
        std::unordered_map<std::string_view, qsizetype> firstPosition;
        firstPosition.reserve(std::size_t(keys.size()));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QByteArray &bytes = keyBytes[std::size_t(i)] = keys[i].toUtf8();
            firstOf[std::size_t(i)] =
                firstPosition.emplace(std::string_view(bytes.constData(), std::size_t(bytes.size())), i).first->second;
        }
        Statement statement(mysql, groupScanPrefix(mysql)
                                       + "SELECT STRAIGHT_JOIN g.SENSOR AS orvek_group, m.* FROM (SELECT SENSOR, "
                                         "MAX(DT) AS orvek_max FROM "
                                       + quoted + " GROUP BY SENSOR) AS g JOIN " + quoted
                                       + " AS m ON m.SENSOR = g.SENSOR AND m.DT = g.orvek_max");
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows,
                                 MeasurementResult::Leading::Text);
        // Rows are read as the server sends them (no storeResult), so converting them
        // overlaps with the server's join.
        while (result.fetch()) {
            const QByteArrayView group = result.leadingBytes();
            const auto found = firstPosition.find(std::string_view(group.data(), std::size_t(group.size())));
            if (found == firstPosition.end())
                continue;
            std::optional<MeasurementRow> &row = rows[std::size_t(found->second)];
            if (!row)
                row = result.row(rules);
        }
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const qsizetype first = firstOf[std::size_t(i)];
            if (!rows[std::size_t(first)])
                pending.push_back(i);
            else if (first != i)
                rows[std::size_t(i)] = rows[std::size_t(first)];
        }
    } else {
        for (qsizetype i = 0; i < keys.size(); ++i)
            pending.push_back(i);
    }

    // 2. Every other key (no rows, only undated rows, another spelling than the stored
    //    one, or a short list) gets the very statement of QueryLatestRow, tagged with its
    //    position, many per statement.
    const QByteArray partHead = "(SELECT ";
    const QByteArray partTail = " AS orvek_key_no, m.* FROM " + quoted
        + " AS m WHERE m.SENSOR = ? ORDER BY m.DT DESC LIMIT 1)";
    for (std::size_t first = 0; first < pending.size(); first += LatestRowsBatch) {
        const std::size_t count = std::min<std::size_t>(LatestRowsBatch, pending.size() - first);
        QByteArray sql;
        sql.reserve(qsizetype(count) * (partHead.size() + partTail.size() + 16));
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                sql += " UNION ALL ";
            sql += partHead + QByteArray::number(qulonglong(i)) + partTail;
        }
        Statement statement(mysql, sql);
        for (std::size_t i = 0; i < count; ++i)
            statement.addText(keys[pending[first + i]]);
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows,
                                 MeasurementResult::Leading::Integer);
        statement.storeResult();
        while (result.fetch()) {
            const long long index = result.leadingValue();
            if (index < 0 || index >= qint64(count))
                continue;
            std::optional<MeasurementRow> &row = rows[std::size_t(pending[first + std::size_t(index)])];
            if (!row)
                row = result.row(rules);
        }
    }
    return rows;
}

quint64 QueryPeriodRows(CDataBase &db, const QString &table, const QString &key, const QDateTime &start,
                        const QDateTime &end, PeriodRowSink &sink)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE SENSOR = ? AND DT >= ? AND DT <= ? "
                                       "ORDER BY DT DESC")
                            .arg(QuoteIdentifier(table));
    Statement statement(openHandle(db), sql.toUtf8());
    statement.addText(key);
    statement.addDateTime(start);
    statement.addDateTime(end);
    statement.execute();
    MeasurementResult result(statement, MeasurementResult::Purpose::ForPeriod);
    // Buffering the whole result gives the exact row count before the first row.
    statement.storeResult();
    const quint64 count = mysql_stmt_num_rows(statement.handle());
    sink.begin(count);
    const LocaleRules &rules = LocaleRules::current();
    PeriodRowFields fields;
    quint64 delivered = 0;
    while (result.fetch()) {
        result.periodFields(rules, fields);
        sink.row(fields);
        ++delivered;
    }
    Q_ASSERT(delivered == count);
    return delivered;
}

} // namespace orvek
