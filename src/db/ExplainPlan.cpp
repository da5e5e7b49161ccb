/*
 * Turns the result of an executed EXPLAIN into PlanStep values. The metadata gives the number and
 * names of the columns, every column is bound as text, and the positions found for three of them
 * pick the values out of each row. All rows pass through the same buffers, so each step copies its
 * texts before the next fetch.
 */
#include "db/ExplainPlan.h"

#include "db/Statement.h"

#include <algorithm>
#include <array>

namespace orvek {

std::vector<PlanStep> ReadExplainPlan(Statement &statement)
{
    const ResultHandle metadata(mysql_stmt_result_metadata(statement.handle()));
    if (!metadata)
        statement.fail();
    const unsigned int count = mysql_num_fields(metadata.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(metadata.get());
    // The binds point into these vectors, so none may be resized until the last fetch.
    std::vector<std::array<char, 256>> cells(count);
    std::vector<unsigned long> lengths(count, 0);
    std::vector<my_bool> nulls(count, 1);
    std::vector<MYSQL_BIND> binds(count);
    int tableColumn = -1, typeColumn = -1, rowsColumn = -1;
    for (unsigned int i = 0; i < count; ++i) {
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = cells[i].data();
        binds[i].buffer_length = cells[i].size();
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
        const QByteArray name(fields[i].name, qsizetype(fields[i].name_length));
        if (name.compare("table", Qt::CaseInsensitive) == 0)
            tableColumn = int(i);
        else if (name.compare("type", Qt::CaseInsensitive) == 0)
            typeColumn = int(i);
        else if (name.compare("rows", Qt::CaseInsensitive) == 0)
            rowsColumn = int(i);
    }
    if (count > 0 && mysql_stmt_bind_result(statement.handle(), binds.data()) != 0)
        statement.fail();
    statement.storeResult();
    const auto text = [&](int column) {
        if (column < 0 || nulls[std::size_t(column)])
            return QByteArray();
        const auto c = std::size_t(column);
        // The length is that of the full value even when it was cut: a 300-byte value yields its
        // first 256 bytes.
        return QByteArray(cells[c].data(), qsizetype(std::min<std::size_t>(lengths[c], cells[c].size())));
    };
    std::vector<PlanStep> plan;
    int status;
    // A value longer than its buffer still counts as a row.
    while ((status = mysql_stmt_fetch(statement.handle())) == 0 || status == MYSQL_DATA_TRUNCATED) {
        PlanStep step{text(tableColumn), text(typeColumn).toLower(), std::nullopt};
        bool ok = false;
        const quint64 rows = text(rowsColumn).toULongLong(&ok);
        // Empty text fails to convert, so a NULL or absent count stays unset instead of becoming
        // 0.
        if (ok)
            step.rows = rows;
        plan.push_back(std::move(step));
    }
    // 1 is a fetch error; MYSQL_NO_DATA is the normal end.
    if (status == 1)
        statement.fail();
    return plan;
}

} // namespace orvek
