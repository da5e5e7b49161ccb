#pragma once

#include "db/CDataBase.h"
#include "db/MeasurementRow.h"

#include <QDateTime>
#include <QStringList>
#include <chrono>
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

// What QueryLatestRows found out about a table on one connection: whether an index starts
// with DT and the server's estimate of its rows. Kept by a caller that reads the same table
// pass after pass; found out again for another table or connection, after a reconnect, after
// a failed query and once it is ten minutes old (the table grows).
struct LatestRowsCache {
    const void *connection = nullptr;
    unsigned long connectionId = 0;
    QString table;
    bool known = false;
    std::chrono::steady_clock::time_point knownSince;
    bool dtFirstIndex = false;
    quint64 estimatedRows = 0;
};

// Newest row of each key (result[i] belongs to keys[i]), the same rows that QueryLatestRow
// gives per key, read with a few group-wise statements instead of one per key. Without a
// cache the table's indexes are looked up on every call.
std::vector<std::optional<MeasurementRow>> QueryLatestRows(CDataBase &db, const QString &table,
                                                           const QStringList &keys,
                                                           LatestRowsCache *cache = nullptr);

// Rows of `key` with start <= DT <= end (naive instants, whole seconds), newest first.
// Returns the row count, which equals the number of rows handed to the sink.
quint64 QueryPeriodRows(CDataBase &db, const QString &table, const QString &key,
                        const QDateTime &start, const QDateTime &end, PeriodRowSink &sink);

} // namespace orvek
