#include "db/MeasurementQueries.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/MeasurementResult.h"
#include "db/Statement.h"
#include "db/TableLayout.h"

#include <algorithm>
#include <cstring>
#include <mysql.h>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvek {

namespace {

// QueryLatestRows: keys per tagged statement, and the list length from which one scan
// of every SENSOR group of the table is cheaper than tagged statements.
constexpr std::size_t LatestRowsBatch = 1000;
constexpr qsizetype GroupScanMinimumKeys = 100;
// The newest rows read through an index on DT: per key, and the growth of a second read
// when fewer than half of the keys were found.
constexpr qulonglong NewestRowsPerKey = 2;
constexpr qulonglong WindowGrowth = 8;
// Rows per key from which the newest rows are read first, and how long what was found out
// about a table holds.
constexpr quint64 NewestFirstRowsPerKey = 16;
constexpr std::chrono::minutes TableFactsLifetime{10};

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

using LatestRows = std::vector<std::optional<MeasurementRow>>;

// Keys by their UTF-8 bytes.
struct KeyPositions {
    explicit KeyPositions(const QStringList &keys)
        : bytes(std::size_t(keys.size())), firstOf(std::size_t(keys.size()))
    {
        first.reserve(std::size_t(keys.size()));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QByteArray &text = bytes[std::size_t(i)] = keys[i].toUtf8();
            const auto [at, added] = first.emplace(std::string_view(text.constData(), std::size_t(text.size())), i);
            firstOf[std::size_t(i)] = at->second;
            if (added)
                distinct.push_back(i);
        }
    }
    // The first position of a key byte for byte equal to `text`, or -1.
    qsizetype find(QByteArrayView text) const
    {
        const auto found = first.find(std::string_view(text.data(), std::size_t(text.size())));
        return found == first.end() ? -1 : found->second;
    }

    std::vector<QByteArray> bytes;
    std::vector<qsizetype> firstOf;  // the first position holding the same key
    std::vector<qsizetype> distinct; // the first position of every key
    std::unordered_map<std::string_view, qsizetype> first;
};

std::vector<qsizetype> withoutRow(const std::vector<qsizetype> &positions, const LatestRows &rows)
{
    std::vector<qsizetype> left;
    for (const qsizetype i : positions) {
        if (!rows[std::size_t(i)])
            left.push_back(i);
    }
    return left;
}

// Whether the newest rows of the table are worth reading first: an index starts with DT,
// and the table holds many rows per key (with few, one scan of all groups reads little).
bool readNewestFirst(CDataBase &db, MYSQL *mysql, const QString &table, std::size_t keyCount,
                     LatestRowsCache *cache)
{
    LatestRowsCache once;
    LatestRowsCache &known = cache ? *cache : once;
    const unsigned long connectionId = mysql_thread_id(mysql);
    const auto now = std::chrono::steady_clock::now();
    if (!known.known || known.connection != mysql || known.connectionId != connectionId || known.table != table
        || now - known.knownSince > TableFactsLifetime) {
        known.known = false;
        known.dtFirstIndex = hasIndexStartingWith(ReadTableIndexes(db, table), QStringLiteral("DT"));
        known.estimatedRows = known.dtFirstIndex ? EstimatedTableRows(db, table).value_or(0) : 0;
        known.connection = mysql;
        known.connectionId = connectionId;
        known.table = table;
        known.knownSince = now;
        known.known = true;
    }
    return known.dtFirstIndex && known.estimatedRows >= NewestFirstRowsPerKey * keyCount;
}

// The `limit` newest dated rows, newest first. A stored SENSOR text's first row among them
// is its newest row: every row with a later DT came before it. The key of that very text
// takes the row unless another text of the same collation group is among these rows (the
// key's statement would match that one too); such keys, and keys not found, stay without
// a row. The statement counts the groups of the same rows; only when they are fewer than
// the distinct texts are the rows read again with a mark on those of mixed groups.
// Returns whether all `limit` rows were there.
bool readNewestWindow(MYSQL *mysql, const QByteArray &quoted, qulonglong limit, const KeyPositions &keys,
                      LatestRows &rows, const LocaleRules &rules)
{
    const QByteArray window = " FROM " + quoted + " WHERE DT IS NOT NULL ORDER BY DT DESC LIMIT "
        + QByteArray::number(limit);
    std::vector<std::pair<qsizetype, MeasurementRow>> found;
    std::unordered_set<std::string> texts;
    qulonglong read = 0;
    long long groups = 0;
    {
        Statement statement(mysql, "SELECT (SELECT COUNT(DISTINCT SENSOR) FROM (SELECT SENSOR" + window
                                       + ") AS orvek_window) AS orvek_groups, " + quoted + ".*" + window);
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows, MeasurementResult::Leading::Integer);
        while (result.fetch()) {
            ++read;
            groups = result.leadingValue();
            const std::optional<QByteArrayView> sensor = result.sensorBytes();
            if (!sensor || !texts.emplace(sensor->data(), std::size_t(sensor->size())).second)
                continue;
            const qsizetype key = keys.find(*sensor);
            if (key >= 0 && !rows[std::size_t(key)])
                found.emplace_back(key, result.row(rules));
        }
    }
    if (groups == qint64(texts.size())) {
        for (auto &[key, row] : found)
            rows[std::size_t(key)] = std::move(row);
        return read == limit;
    }

    Statement statement(mysql, "SELECT MIN(BINARY w.SENSOR) OVER (PARTITION BY w.SENSOR) <> MAX(BINARY w.SENSOR)"
                               " OVER (PARTITION BY w.SENSOR) AS orvek_mixed, w.* FROM (SELECT *"
                                   + window + ") AS w ORDER BY w.DT DESC");
    statement.execute();
    MeasurementResult result(statement, MeasurementResult::Purpose::ForRows, MeasurementResult::Leading::Integer);
    texts.clear();
    read = 0;
    while (result.fetch()) {
        ++read;
        const std::optional<QByteArrayView> sensor = result.sensorBytes();
        if (result.leadingValue() != 0 || !sensor
            || !texts.emplace(sensor->data(), std::size_t(sensor->size())).second)
            continue;
        const qsizetype key = keys.find(*sensor);
        if (key >= 0 && !rows[std::size_t(key)])
            rows[std::size_t(key)] = result.row(rules);
    }
    return read == limit;
}

// The newest row of every SENSOR group of the table, read with one scan of the index
// (SENSOR, DT) (a loose scan where groups are large). STRAIGHT_JOIN keeps the groups
// first: otherwise the optimizer may choose to scan the whole table and compute each
// row's group maximum again ("lateral derived"). A key that is byte for byte the group's
// own SENSOR text belongs to that group, since equal texts compare equal under any
// collation; the group's newest DT is then the newest of the key's rows.
void readGroups(MYSQL *mysql, const QByteArray &quoted, const KeyPositions &keys, LatestRows &rows,
                const LocaleRules &rules)
{
    Statement statement(mysql, groupScanPrefix(mysql)
                                   + "SELECT STRAIGHT_JOIN g.SENSOR AS orvek_group, m.* FROM (SELECT SENSOR, "
                                     "MAX(DT) AS orvek_max FROM "
                                   + quoted + " GROUP BY SENSOR) AS g JOIN " + quoted
                                   + " AS m ON m.SENSOR = g.SENSOR AND m.DT = g.orvek_max");
    statement.execute();
    MeasurementResult result(statement, MeasurementResult::Purpose::ForRows, MeasurementResult::Leading::Text);
    // Rows are read as the server sends them (no storeResult), so converting them
    // overlaps with the server's join.
    while (result.fetch()) {
        const qsizetype key = keys.find(result.leadingBytes());
        if (key >= 0 && !rows[std::size_t(key)])
            rows[std::size_t(key)] = result.row(rules);
    }
}

// The very statement of QueryLatestRow for each of `positions` (keys without rows, only
// undated rows or another spelling than the stored one, or a short list), tagged with its
// position, many per statement.
void readPerKey(MYSQL *mysql, const QByteArray &quoted, const QStringList &keys,
                const std::vector<qsizetype> &positions, LatestRows &rows, const LocaleRules &rules)
{
    const QByteArray partHead = "(SELECT ";
    const QByteArray partTail = " AS orvek_key_no, m.* FROM " + quoted
        + " AS m WHERE m.SENSOR = ? ORDER BY m.DT DESC LIMIT 1)";
    for (std::size_t first = 0; first < positions.size(); first += LatestRowsBatch) {
        const std::size_t count = std::min<std::size_t>(LatestRowsBatch, positions.size() - first);
        QByteArray sql;
        sql.reserve(qsizetype(count) * (partHead.size() + partTail.size() + 16));
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                sql += " UNION ALL ";
            sql += partHead + QByteArray::number(qulonglong(i)) + partTail;
        }
        Statement statement(mysql, sql);
        for (std::size_t i = 0; i < count; ++i)
            statement.addText(keys[positions[first + i]]);
        statement.execute();
        MeasurementResult result(statement, MeasurementResult::Purpose::ForRows, MeasurementResult::Leading::Integer);
        statement.storeResult();
        while (result.fetch()) {
            const long long index = result.leadingValue();
            if (index < 0 || index >= qint64(count))
                continue;
            std::optional<MeasurementRow> &row = rows[std::size_t(positions[first + std::size_t(index)])];
            if (!row)
                row = result.row(rules);
        }
    }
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
                                                           const QStringList &keys, LatestRowsCache *cache)
{
    LatestRows rows(std::size_t(keys.size()));
    if (keys.isEmpty())
        return rows;
    const QByteArray quoted = QuoteIdentifier(table).toUtf8();
    MYSQL *mysql = openHandle(db);
    const LocaleRules &rules = LocaleRules::current();
    try {
        const KeyPositions positions(keys);
        std::vector<qsizetype> pending = positions.distinct;
        if (qsizetype(pending.size()) >= GroupScanMinimumKeys && readNewestFirst(db, mysql, table, pending.size(), cache)) {
            // 1. The newest rows of the table, through the index on DT: where every device
            //    writes often, they hold each one's newest row.
            qulonglong limit = qulonglong(NewestRowsPerKey) * pending.size();
            for (int round = 0; round < 2; ++round) {
                const std::size_t before = pending.size();
                const bool full = readNewestWindow(mysql, quoted, limit, positions, rows, rules);
                pending = withoutRow(pending, rows);
                if (!full || (before - pending.size()) * 2 >= before)
                    break;
                limit *= WindowGrowth; // few keys were found: once more, further back
            }
        }
        // 2. For a long list, one scan of every SENSOR group; 3. every other key one by one.
        if (qsizetype(pending.size()) >= GroupScanMinimumKeys) {
            readGroups(mysql, quoted, positions, rows, rules);
            pending = withoutRow(pending, rows);
        }
        readPerKey(mysql, quoted, keys, pending, rows, rules);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const qsizetype first = positions.firstOf[std::size_t(i)];
            if (first != i)
                rows[std::size_t(i)] = rows[std::size_t(first)];
        }
    } catch (...) {
        if (cache)
            cache->known = false; // the table may have changed: look again next time
        throw;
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
