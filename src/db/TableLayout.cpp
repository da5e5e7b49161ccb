/*
 * Reads a table's column names, index columns and estimated row count from the server, and tests
 * which columns an index starts with. Layout queries go through run() as text with the table name
 * quoted, since an identifier cannot be a placeholder. The row estimate compares the name as an
 * ordinary value, so it uses a Statement instead.
 */
#include "db/TableLayout.h"

#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "db/Statement.h"

#include <QMap>
#include <algorithm>
#include <memory>
#include <mysql.h>

namespace orvek {

namespace {

// Only for statements that return a result set: mysql_store_result also gives null for one that
// has none, which ends in the throw. Storing the whole result frees the connection, so
// ReadTableLayout can run SHOW INDEX while it still holds the column result.
ResultHandle run(MYSQL *mysql, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    ResultHandle result(mysql_store_result(mysql));
    if (!result)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    return result;
}

QString cell(MYSQL_ROW row, const unsigned long *lengths, unsigned int column)
{
    // NULL becomes a null QString; the length comes from the server, not from a terminating zero.
    return row[column] ? QString::fromUtf8(row[column], qsizetype(lengths[column])) : QString();
}

MYSQL *openHandle(CDataBase &db)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("not connected"));
    return mysql;
}

std::vector<QStringList> readIndexes(MYSQL *mysql, const QString &quoted)
{
    // SHOW INDEX: Key_name (2), Seq_in_index (3), Column_name (4).
    const ResultHandle shown = run(mysql, QStringLiteral("SHOW INDEX FROM %1").arg(quoted));
    if (mysql_num_fields(shown.get()) < 5)
        throw AppError(QStringLiteral("unexpected SHOW INDEX result"));
    // Sorted by key name, then by sequence number, so the order of the rows does not matter:
    // column DT with number 2 and SENSOR with number 1 give SENSOR, DT.
    QMap<QString, QMap<int, QString>> byName;
    while (MYSQL_ROW row = mysql_fetch_row(shown.get())) {
        const unsigned long *lengths = mysql_fetch_lengths(shown.get());
        byName[cell(row, lengths, 2)][cell(row, lengths, 3).toInt()] = cell(row, lengths, 4);
    }
    std::vector<QStringList> indexes;
    for (const auto &index : byName)
        indexes.push_back(index.values());
    return indexes;
}

} // namespace

TableLayout ReadTableLayout(CDataBase &db, const QString &table)
{
    MYSQL *mysql = openHandle(db);
    const QString quoted = QuoteIdentifier(table);
    TableLayout layout;

    // LIMIT 0 brings the column metadata without any rows.
    const ResultHandle columns = run(mysql, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted));
    const unsigned int count = mysql_num_fields(columns.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(columns.get());
    for (unsigned int i = 0; i < count; ++i)
        layout.columns << QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));
    layout.indexes = readIndexes(mysql, quoted);
    return layout;
}

std::vector<QStringList> ReadTableIndexes(CDataBase &db, const QString &table)
{
    return readIndexes(openHandle(db), QuoteIdentifier(table));
}

std::optional<quint64> EstimatedTableRows(CDataBase &db, const QString &table)
{
    Statement statement(openHandle(db), "SELECT TABLE_ROWS FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?");
    statement.addText(table);
    statement.execute();
    unsigned long long rows = 0;
    my_bool isNull = 1;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    bind.buffer = &rows;
    bind.is_unsigned = 1;
    bind.is_null = &isNull;
    if (mysql_stmt_bind_result(statement.handle(), &bind) != 0)
        statement.fail();
    statement.storeResult();
    // 0 is a row and 1 an error; other codes, such as no row for an unknown table, give nullopt,
    // as does a NULL estimate.
    const int status = mysql_stmt_fetch(statement.handle());
    if (status == 1)
        statement.fail();
    if (status != 0 || isNull)
        return std::nullopt;
    return quint64(rows);
}

bool hasIndexOn(const TableLayout &layout, const QString &first, const QString &second)
{
    for (const QStringList &index : layout.indexes) {
        // The size is checked before the entries are read. An index on (SENSOR, DT, X) matches
        // SENSOR, DT; one on (DT, SENSOR) does not.
        if (index.size() >= 2 && index[0].compare(first, Qt::CaseInsensitive) == 0
            && index[1].compare(second, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool hasIndexStartingWith(const std::vector<QStringList> &indexes, const QString &first)
{
    return std::any_of(indexes.begin(), indexes.end(), [&](const QStringList &index) {
        return !index.isEmpty() && index[0].compare(first, Qt::CaseInsensitive) == 0;
    });
}

} // namespace orvek
