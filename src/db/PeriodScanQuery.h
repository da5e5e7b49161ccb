#pragma once

#include "db/CDataBase.h"
#include "db/MeasurementRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace orvek {

// Receives the rows of a period scan in the order the server sends them.
class PeriodScanSink {
public:
    virtual ~PeriodScanSink() = default;
    // `sensor` is the row's SENSOR text (UTF-8); both views are valid only during the call.
    virtual void row(QByteArrayView sensor, const PeriodRowFields &fields) = 0;
};

// The rows with start <= DT <= end whose SENSOR equals one of `keys` under the column's
// collation, read with one statement in no particular order (the server picks the
// cheapest way: one scan of the table, a DT range, or the SENSOR ranges of an index).
// Rows with a NULL SENSOR never match. Returns the number of rows passed to the sink.
// Throws AppError as QueryPeriodRows does.
quint64 QueryPeriodScan(CDataBase &db, const QString &table, const std::vector<QByteArray> &keys,
                        const QDateTime &start, const QDateTime &end, PeriodScanSink &sink);

// For each text, whether it equals another text of the list under the collation of the
// table's SENSOR column (the list holds byte-distinct UTF-8 texts). nullopt when that
// cannot be told (no such column, a server without window functions, too many texts).
std::optional<std::vector<bool>> SensorTextsWithCollationTwin(CDataBase &db, const QString &table,
                                                              const std::vector<QByteArray> &texts);

} // namespace orvek
