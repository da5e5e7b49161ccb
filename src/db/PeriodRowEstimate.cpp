/*
 * Has the server EXPLAIN a select over the DT range, without running it, and adds up the row
 * estimates of the plan's steps.
 */
#include "db/PeriodRowEstimate.h"

#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/ExplainPlan.h"
#include "db/MeasurementQueries.h"
#include "db/Statement.h"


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

    std::optional<quint64> rows;
    bool wholeTable = false;
    for (const PlanStep &step : ReadExplainPlan(statement)) {
        wholeTable = wholeTable || step.readsWholeTable();
        // The sum stays nullopt until some step gives a number.
        if (step.rows)
            rows = rows.value_or(0) + *step.rows;
    }
    // A whole-table step's estimate describes the table, not the period, so it voids the sum.
    return wholeTable ? std::nullopt : rows;
}

} // namespace orvek
