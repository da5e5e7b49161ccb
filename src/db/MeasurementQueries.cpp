#include "db/MeasurementQueries.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/MeasurementResult.h"
#include "db/Statement.h"

#include <mysql.h>

namespace orvek {

namespace {

// Keys per group-wise statement of QueryLatestRows.
constexpr qsizetype LatestRowsBatch = 1000;

MYSQL *openHandle(CDataBase &db)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
    return mysql;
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
    // Rows without a DT have no place in time; they are left out.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE DT IS NOT NULL ORDER BY DT ASC LIMIT 1")
                            .arg(QuoteIdentifier(table));
    Statement statement(openHandle(db), sql.toUtf8());
    statement.execute();
    return firstRow(statement);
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
    const QString quoted = QuoteIdentifier(table);
    MYSQL *mysql = openHandle(db);
    const LocaleRules &rules = LocaleRules::current();

    // Every key gets the very statement of QueryLatestRow, tagged with its position, so
    // the key comparison (collation, trailing blanks) and the NULL ordering are the same.
    const QByteArray partHead = "(SELECT ";
    const QByteArray partTail = " AS orvek_key_no, m.* FROM " + quoted.toUtf8()
        + " AS m WHERE m.SENSOR = ? ORDER BY m.DT DESC LIMIT 1)";
    for (qsizetype first = 0; first < keys.size(); first += LatestRowsBatch) {
        const qsizetype count = std::min(LatestRowsBatch, keys.size() - first);
        QByteArray sql;
        sql.reserve(count * (partHead.size() + partTail.size() + 16));
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                sql += " UNION ALL ";
            sql += partHead + QByteArray::number(i) + partTail;
        }
        Statement statement(mysql, sql);
        for (qsizetype i = 0; i < count; ++i)
            statement.addText(keys[first + i]);
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows, true);
        statement.storeResult();
        while (result.fetch()) {
            const long long index = result.leadingValue();
            if (index < 0 || index >= count)
                continue;
            std::optional<MeasurementRow> &slot = rows[std::size_t(first + index)];
            if (!slot)
                slot = result.row(rules);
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
