#pragma once

#include "db/CDataBase.h"
#include "db/MeasurementRow.h"

#include <QDateTime>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvek {

// All queries throw AppError (with the server's message) when the server rejects the
// statement or the connection breaks. The table name is quoted as an identifier; the key
// and the instants are bound parameters.

// `table` quoted as an identifier: backticks, every backtick inside doubled.
// Throws AppError for an empty name or one holding NUL.
QString QuoteIdentifier(const QString &table);

// Row with the smallest DT of the table, or nullopt for an empty table.
std::optional<MeasurementRow> QueryOldestRow(CDataBase &db, const QString &table);

// Newest row of one key, or nullopt.
std::optional<MeasurementRow> QueryLatestRow(CDataBase &db, const QString &table, const QString &key);

// Newest row of each key (result[i] belongs to keys[i]), the same rows that QueryLatestRow
// gives per key, read with a few group-wise statements instead of one per key.
std::vector<std::optional<MeasurementRow>> QueryLatestRows(CDataBase &db, const QString &table,
                                                           const QStringList &keys);

// Rows of `key` with start <= DT <= end (naive instants, whole seconds), newest first.
// Returns the row count, which equals the number of rows handed to the sink.
quint64 QueryPeriodRows(CDataBase &db, const QString &table, const QString &key,
                        const QDateTime &start, const QDateTime &end, PeriodRowSink &sink);

} // namespace orvek
