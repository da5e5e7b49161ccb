#include "db/PeriodRowEstimate.h"

#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "db/Statement.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvek {

std::optional<quint64> EstimatedPeriodRows(CDataBase &db, const QString &table, const QDateTime &start,
                                           const QDateTime &end)
{
    MYSQL *mysql = db.handle();
    if (!mysql)
        throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
    Statement statement(mysql, "EXPLAIN SELECT 1 FROM " + QuoteIdentifier(table).toUtf8()
                                   + " WHERE DT >= ? AND DT <= ?");
    statement.addDateTime(start);
    statement.addDateTime(end);
    statement.execute();

    // The plan's columns differ between servers: "rows" is found by its name.
    const ResultHandle meta(mysql_stmt_result_metadata(statement.handle()));
    if (!meta)
        statement.fail();
    const unsigned int count = mysql_num_fields(meta.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(meta.get());
    int rowsColumn = -1;
    int typeColumn = -1;
    for (unsigned int i = 0; i < count; ++i) {
        const QByteArray name(fields[i].name, qsizetype(fields[i].name_length));
        if (name.compare("rows", Qt::CaseInsensitive) == 0)
            rowsColumn = int(i);
        else if (name.compare("type", Qt::CaseInsensitive) == 0)
            typeColumn = int(i);
    }

    std::vector<std::array<char, 256>> buffers(count);
    std::vector<unsigned long> lengths(count, 0);
    std::vector<my_bool> nulls(count, 1);
    std::vector<MYSQL_BIND> binds(count);
    for (unsigned int i = 0; i < count; ++i) {
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = buffers[i].data();
        binds[i].buffer_length = buffers[i].size();
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (count > 0 && mysql_stmt_bind_result(statement.handle(), binds.data()) != 0)
        statement.fail();
    statement.storeResult();
    const auto column = [&](int i) {
        if (i < 0 || nulls[std::size_t(i)])
            return QByteArray();
        const std::size_t length = std::min<std::size_t>(lengths[std::size_t(i)], buffers[std::size_t(i)].size());
        return QByteArray(buffers[std::size_t(i)].data(), qsizetype(length));
    };
    std::optional<quint64> rows;
    bool wholeTable = false;
    for (int status = mysql_stmt_fetch(statement.handle()); status != MYSQL_NO_DATA;
         status = mysql_stmt_fetch(statement.handle())) {
        if (status == 1)
            statement.fail();
        // A plan that reads the whole table or index estimates the table, not the period.
        const QByteArray type = column(typeColumn);
        if (type.isEmpty() || type.compare("ALL", Qt::CaseInsensitive) == 0
            || type.compare("index", Qt::CaseInsensitive) == 0)
            wholeTable = true;
        bool ok = false;
        const quint64 value = column(rowsColumn).toULongLong(&ok);
        if (ok)
            rows = rows.value_or(0) + value;
    }
    return wholeTable ? std::nullopt : rows;
}

} // namespace orvek
