/*
 * Counts the cells whose number is too large for a float without fetching the ordinary values. A
 * query with LIMIT 0 first tells which of the three columns are numeric; one aggregate scan counts
 * those on the server, and each text column gets its own query, whose candidate texts are parsed
 * here. Columns with a count of zero are left out of the answer.
 */
#include "db/OutOfRangeNumbers.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/CDataBase.h"
#include "db/ClientHandles.h"
#include "db/MeasurementQueries.h"
#include "db/TableNumbers.h"

#include <QByteArrayList>
#include <mysql.h>

namespace orvek {

namespace {

// Takes the whole result over to the client, which frees the connection for the next query. It
// suits just statements that return a result set; without one the null from mysql_store_result()
// throws.
ResultHandle run(MYSQL *mysql, const QByteArray &sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    ResultHandle result(mysql_store_result(mysql));
    if (!result)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    return result;
}

} // namespace

std::vector<std::pair<QString, quint64>> CountOutOfRangeNumbers(CDataBase &db, const QString &table)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("not connected"));
    const QByteArray quoted = QuoteIdentifier(table).toUtf8();
    const char *const columns[] = {"VALUE", "EXCEEDI", "EXCEEDII"};
    const ResultHandle layout = run(mysql, "SELECT VALUE, EXCEEDI, EXCEEDII FROM " + quoted + " LIMIT 0");
    const MYSQL_FIELD *fields = mysql_fetch_fields(layout.get());

    // Numeric columns: the server's number is the one the queries read; one scan for all.
    quint64 counts[3] = {0, 0, 0};
    QByteArrayList sums;
    for (int c = 0; c < 3; ++c) {
        // The comparison yields 1, 0 or NULL, and SUM skips NULL: cells 1e39, 5 and NULL give 1. A
        // column without a single value sums to NULL, which leaves its count at 0.
        if (IS_NUM(fields[c].type))
            sums << "SUM(ABS(" + QByteArray(columns[c]) + ") > 3.4028234663852886e38)";
    }
    if (!sums.isEmpty()) {
        const ResultHandle result = run(mysql, "SELECT " + sums.join(", ") + " FROM " + quoted);
        if (MYSQL_ROW row = mysql_fetch_row(result.get())) {
            int at = 0;
            for (int c = 0; c < 3; ++c) {
                if (!IS_NUM(fields[c].type))
                    continue;
                // `at` moves on for numeric columns alone: if EXCEEDI is text, EXCEEDII is row[1]
                // although c is 2.
                if (const char *sum = row[at++])
                    counts[c] = QByteArray(sum).toULongLong();
            }
        }
    }
    // Text columns: only a text with an exponent or 39 digits in a row can pass a float's
    // range; those few distinct texts are read as the queries read them.
    const LocaleRules &rules = LocaleRules::current();
    for (int c = 0; c < 3; ++c) {
        if (IS_NUM(fields[c].type))
            continue;
        const QByteArray column = columns[c];
        const ResultHandle result = run(mysql, "SELECT " + column + ", COUNT(*) FROM " + quoted + " WHERE " + column
                                                   + " REGEXP '[eE]|[0-9]{39}' GROUP BY " + column);
        while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
            const unsigned long *lengths = mysql_fetch_lengths(result.get());
            // row[0] cannot be NULL, because NULL REGEXP gives NULL and fails the WHERE.
            const std::optional<double> number = numberFromText(rules, QByteArrayView(row[0], qsizetype(lengths[0])));
            if (number && !measuredFloat(*number))
                counts[c] += QByteArray(row[1]).toULongLong();
        }
    }
    std::vector<std::pair<QString, quint64>> found;
    for (int c = 0; c < 3; ++c) {
        if (counts[c] > 0)
            found.emplace_back(QString::fromLatin1(columns[c]), counts[c]);
    }
    return found;
}

} // namespace orvek
