#include "db/PeriodScanQuery.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/ExplainPlan.h"
#include "db/MeasurementQueries.h"
#include "db/MeasurementResult.h"
#include "db/Statement.h"

#include <algorithm>

namespace orvek {

namespace {

// A statement may carry at most 65,535 placeholders.
constexpr std::size_t MaxTexts = 60000;

MYSQL *openHandle(CDataBase &db)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
    return mysql;
}

// Character set and collation names become part of the statement's text, since a placeholder
// cannot stand for them. A name with other characters makes the twin check give nullopt.
bool isPlainName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Character set and collation of the table's SENSOR column, when it is a text column.
std::optional<std::pair<QByteArray, QByteArray>> sensorCollation(MYSQL *mysql, const QString &table)
{
    Statement statement(mysql, "SELECT CHARACTER_SET_NAME, COLLATION_NAME FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = 'SENSOR'");
    statement.addText(table);
    statement.execute();
    char names[2][80];
    unsigned long lengths[2] = {0, 0};
    my_bool nulls[2] = {1, 1};
    MYSQL_BIND binds[2]{};
    for (int i = 0; i < 2; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = names[i];
        binds[i].buffer_length = sizeof names[i];
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(statement.handle(), binds) != 0)
        statement.fail();
    statement.storeResult();
    std::optional<std::pair<QByteArray, QByteArray>> found;
    const int status = mysql_stmt_fetch(statement.handle());
    if (status == 1)
        statement.fail();
    // The names are NULL for a column that is not text. A name that fills its 80-byte buffer
    // counts as not found rather than being used cut short.
    if (status == 0 && !nulls[0] && !nulls[1] && lengths[0] < sizeof names[0] && lengths[1] < sizeof names[1])
        found.emplace(QByteArray(names[0], qsizetype(lengths[0])), QByteArray(names[1], qsizetype(lengths[1])));
    while (status == 0 && mysql_stmt_fetch(statement.handle()) == 0) {
    }
    return found;
}

} // namespace

PeriodScanShape ChoosePeriodScanShape(std::size_t keyCount, std::optional<quint64> distinctSensors)
{
    // From about this many keys the server's ranges (or the table of values it turns a long
    // IN list into) cost more than one pass, whatever share of the table they hold.
    constexpr std::size_t ManyKeys = 1000;
    // A row read through a SENSOR range costs about as much as this many rows of one pass
    // when the table does not fit the server's memory.
    constexpr quint64 RangeRowCost = 32;
    if (keyCount >= ManyKeys)
        return PeriodScanShape::DtRange;
    if (!distinctSensors || *distinctSensors == 0)
        return PeriodScanShape::KeyList; // the server reads one pass either way and filters
    return quint64(keyCount) * RangeRowCost < *distinctSensors ? PeriodScanShape::KeyList
                                                               : PeriodScanShape::DtRange;
}

namespace {

QByteArray periodScanSql(const QString &table, std::size_t keyCount, PeriodScanShape shape)
{
    // The alias names the statement for whoever looks at the server's process list.
    QByteArray sql = "SELECT m.SENSOR AS orvek_sensor, m.* FROM " + QuoteIdentifier(table).toUtf8() + " AS m WHERE ";
    if (shape == PeriodScanShape::KeyList) {
        sql.reserve(sql.size() + qsizetype(keyCount) * 2 + 64);
        sql += "m.SENSOR IN (";
        for (std::size_t i = 0; i < keyCount; ++i)
            sql += i == 0 ? "?" : ",?";
        sql += ") AND ";
    }
    sql += "m.DT >= ? AND m.DT <= ?";
    return sql;
}

void bindPeriodScan(Statement &statement, const std::vector<QByteArray> &keys, PeriodScanShape shape,
                    const QDateTime &start, const QDateTime &end)
{
    if (shape == PeriodScanShape::KeyList)
        for (const QByteArray &key : keys)
            statement.addText(QString::fromUtf8(key));
    statement.addDateTime(start);
    statement.addDateTime(end);
}

// The cardinality of the table's index that starts with SENSOR, nullopt when none does.
std::optional<quint64> readDistinctSensorEstimate(MYSQL *mysql, const QString &table)
{
    Statement statement(mysql, "SELECT MAX(COALESCE(CARDINALITY, 0)), COUNT(*) FROM information_schema.STATISTICS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND SEQ_IN_INDEX = 1 "
                               "AND COLUMN_NAME = 'SENSOR'");
    statement.addText(table);
    statement.execute();
    long long values[2] = {0, 0};
    my_bool nulls[2] = {1, 1};
    MYSQL_BIND binds[2]{};
    for (int i = 0; i < 2; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_LONGLONG;
        binds[i].buffer = &values[i];
        binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(statement.handle(), binds) != 0)
        statement.fail();
    statement.storeResult();
    const int status = mysql_stmt_fetch(statement.handle());
    if (status == 1)
        statement.fail();
    if (status != 0 || nulls[1] || values[1] <= 0)
        return std::nullopt;
    return quint64(nulls[0] || values[0] < 0 ? 0 : values[0]);
}

// The same, nullopt when the server cannot tell (the choice then goes by the key count).
std::optional<quint64> distinctSensorEstimate(MYSQL *mysql, const QString &table)
{
    try {
        return readDistinctSensorEstimate(mysql, table);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// EXPLAIN of the scan: how the server reads the table and how many rows it expects.
void explainPeriodScan(MYSQL *mysql, const QString &table, const std::vector<QByteArray> &keys,
                       const QDateTime &start, const QDateTime &end, PeriodScanPlan &plan)
{
    Statement statement(mysql, "EXPLAIN " + periodScanSql(table, keys.size(), plan.shape));
    bindPeriodScan(statement, keys, plan.shape, start, end);
    statement.execute();
    for (const PlanStep &step : ReadExplainPlan(statement)) {
        if (step.table != "m" || !step.rows)
            continue;
        if (step.readsWholeTable())
            plan.tableRows = step.rows;
        else
            plan.rangeRows = step.rows;
    }
}

} // namespace

PeriodScanPlan PlanPeriodScan(CDataBase &db, const QString &table, const std::vector<QByteArray> &keys,
                              const QDateTime &start, const QDateTime &end, PeriodScanShape shape)
{
    MYSQL *mysql = openHandle(db);
    PeriodScanPlan plan;
    plan.shape = shape != PeriodScanShape::Chosen ? shape
                                                  : ChoosePeriodScanShape(keys.size(), distinctSensorEstimate(mysql, table));
    if (plan.shape == PeriodScanShape::KeyList && keys.size() > MaxTexts)
        return plan; // the scan itself says so
    try {
        explainPeriodScan(mysql, table, keys, start, end, plan);
    } catch (const AppError &) {
        // Without an estimate the progress follows the period's time instead.
        plan.rangeRows.reset();
        plan.tableRows.reset();
    }
    return plan;
}

quint64 QueryPeriodScan(CDataBase &db, const QString &table, const std::vector<QByteArray> &keys,
                        const QDateTime &start, const QDateTime &end, PeriodScanShape shape, PeriodScanSink &sink)
{
    if (keys.empty())
        return 0;
    if (shape == PeriodScanShape::Chosen)
        shape = ChoosePeriodScanShape(keys.size(), distinctSensorEstimate(openHandle(db), table));
    if (shape == PeriodScanShape::KeyList && keys.size() > MaxTexts)
        throw AppError(QStringLiteral("Zbyt wiele urządzeń w jednym zapytaniu."));
    Statement statement(openHandle(db), periodScanSql(table, keys.size(), shape));
    bindPeriodScan(statement, keys, shape, start, end);
    statement.execute();
    MeasurementResult result(statement, MeasurementResult::Purpose::ForPeriod, MeasurementResult::Leading::Text);
    // Rows are taken as the server sends them: nothing of the result is buffered here.
    const LocaleRules &rules = LocaleRules::current();
    PeriodRowFields fields;
    quint64 delivered = 0;
    while (result.fetch()) {
        if (result.leadingIsNull())
            continue; // a row of no device
        result.periodFields(rules, fields);
        sink.row(result.leadingBytes(), fields);
        ++delivered;
    }
    return delivered;
}

// An entry is true when another of the texts compares equal to it; nullopt means the question
// could not be answered. Under a case-insensitive collation A1, a1 and B2 form groups of 2 and 1,
// which gives true, true, false.
std::optional<std::vector<bool>> SensorTextsWithCollationTwin(CDataBase &db, const QString &table,
                                                              const std::vector<QByteArray> &texts)
{
    std::vector<bool> twin(texts.size(), false);
    if (texts.size() < 2)
        return twin;
    if (texts.size() > MaxTexts)
        return std::nullopt;
    MYSQL *mysql = openHandle(db);
    const auto collation = sensorCollation(mysql, table);
    if (!collation || !isPlainName(collation->first) || !isPlainName(collation->second))
        return std::nullopt;
    // Each text converted to the column's character set and compared in its collation,
    // as the server compares SENSOR with a bound key.
    const QByteArray value = "CONVERT(? USING " + collation->first + ") COLLATE " + collation->second;
    QByteArray sql = "SELECT t.n, COUNT(*) OVER (PARTITION BY t.v) FROM (";
    sql.reserve(sql.size() + qsizetype(texts.size()) * (value.size() + 32));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            sql += " UNION ALL ";
        // The text's index travels along as n, because the result rows may come back in any order.
        sql += "SELECT " + QByteArray::number(qulonglong(i)) + " AS n, " + value + " AS v";
    }
    sql += ") AS t";
    // An AppError raised inside this block becomes nullopt, a broken connection included, while
    // one from openHandle() or sensorCollation() above still reaches the caller.
    try {
        Statement statement(mysql, sql);
        for (const QByteArray &text : texts)
            statement.addText(QString::fromUtf8(text));
        statement.execute();
        long long number = 0;
        long long members = 0;
        my_bool nulls[2] = {0, 0};
        MYSQL_BIND binds[2]{};
        binds[0].buffer_type = MYSQL_TYPE_LONGLONG;
        binds[0].buffer = &number;
        binds[0].is_null = &nulls[0];
        binds[1].buffer_type = MYSQL_TYPE_LONGLONG;
        binds[1].buffer = &members;
        binds[1].is_null = &nulls[1];
        if (mysql_stmt_bind_result(statement.handle(), binds) != 0)
            statement.fail();
        statement.storeResult();
        int status;
        while ((status = mysql_stmt_fetch(statement.handle())) == 0) {
            if (!nulls[0] && !nulls[1] && number >= 0 && std::size_t(number) < texts.size())
                twin[std::size_t(number)] = members > 1;
        }
        if (status == 1)
            statement.fail();
    } catch (const AppError &) {
        // Servers before window functions (MySQL 5.7, MariaDB 10.1) cannot tell.
        return std::nullopt;
    }
    return twin;
}

} // namespace orvek

namespace orvek {

std::optional<std::vector<bool>> SensorKeysWithCollationTwin(CDataBase &db, const QString &table,
                                                             const std::vector<QByteArray> &keys,
                                                             const std::vector<QByteArray> &others)
{
    if (keys.size() >= MaxTexts)
        return std::nullopt;
    // Every share holds all keys, so a twin among the keys shows in each and a twin of a
    // key among the others in the share that holds it.
    const std::size_t share = MaxTexts - keys.size();
    std::vector<bool> twin(keys.size(), false);
    std::size_t from = 0;
    do {
        const std::size_t to = std::min(others.size(), from + share);
        std::vector<QByteArray> texts(keys);
        texts.insert(texts.end(), others.begin() + std::ptrdiff_t(from), others.begin() + std::ptrdiff_t(to));
        const std::optional<std::vector<bool>> found = SensorTextsWithCollationTwin(db, table, texts);
        if (!found)
            return std::nullopt;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if ((*found)[i])
                twin[i] = true;
        from = to;
    } while (from < others.size());
    return twin;
}

} // namespace orvek
