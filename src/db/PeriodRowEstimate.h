#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace orvek {

class CDataBase;

// The server's estimate (its query plan) of the rows of `table` with start <= DT <= end,
// of every sensor; nullopt when the plan gives none for the period (without an index that
// starts with DT it reads the whole table). Throws AppError with the server's message
// (for example when the table does not exist).
std::optional<quint64> EstimatedPeriodRows(CDataBase &db, const QString &table, const QDateTime &start,
                                           const QDateTime &end);

} // namespace orvek
