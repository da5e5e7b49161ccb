#include "db/TableLayout.h"

#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"

#include <QMap>
#include <memory>
#include <mysql.h>

namespace orvek {

namespace {

using Result = std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)>;

Result run(MYSQL *mysql, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    Result result(mysql_store_result(mysql), &mysql_free_result);
    if (!result)
        throw AppError(QString::fromUtf8(mysql_error(mysql)));
    return result;
}

QString cell(MYSQL_ROW row, const unsigned long *lengths, unsigned int column)
{
    return row[column] ? QString::fromUtf8(row[column], qsizetype(lengths[column])) : QString();
}

} // namespace

TableLayout ReadTableLayout(CDataBase &db, const QString &table)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("not connected"));
    const QString quoted = QuoteIdentifier(table);
    TableLayout layout;

    const Result columns = run(mysql, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted));
    const unsigned int count = mysql_num_fields(columns.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(columns.get());
    for (unsigned int i = 0; i < count; ++i)
        layout.columns << QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));

    // SHOW INDEX: Key_name (2), Seq_in_index (3), Column_name (4).
    const Result indexes = run(mysql, QStringLiteral("SHOW INDEX FROM %1").arg(quoted));
    if (mysql_num_fields(indexes.get()) < 5)
        throw AppError(QStringLiteral("unexpected SHOW INDEX result"));
    QMap<QString, QMap<int, QString>> byName;
    while (MYSQL_ROW row = mysql_fetch_row(indexes.get())) {
        const unsigned long *lengths = mysql_fetch_lengths(indexes.get());
        byName[cell(row, lengths, 2)][cell(row, lengths, 3).toInt()] = cell(row, lengths, 4);
    }
    for (const auto &index : byName)
        layout.indexes.push_back(index.values());
    return layout;
}

bool hasIndexOn(const TableLayout &layout, const QString &first, const QString &second)
{
    for (const QStringList &index : layout.indexes) {
        if (index.size() >= 2 && index[0].compare(first, Qt::CaseInsensitive) == 0
            && index[1].compare(second, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace orvek
