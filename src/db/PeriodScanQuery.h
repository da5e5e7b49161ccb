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

// How one statement reads the period of many keys.
enum class PeriodScanShape {
    Chosen,  // from the key count and the table's statistics (ChoosePeriodScanShape)
    KeyList, // SENSOR IN (keys) and the DT range: the server may read each key's index range
    DtRange, // the DT range alone, in one pass (a DT index or the table); the caller picks its keys
};

// The shape for `keyCount` keys. distinctSensors: the server's estimate of the SENSOR
// texts of the table (the cardinality of an index that starts with SENSOR), nullopt when
// no index starts with SENSOR. The key list only pays when its index ranges hold a small
// share of the table: each row of a range costs a lookup of its own.
PeriodScanShape ChoosePeriodScanShape(std::size_t keyCount, std::optional<quint64> distinctSensors);

// The statement a period scan will run, and the server's estimate of the rows it reads.
struct PeriodScanPlan {
    PeriodScanShape shape = PeriodScanShape::KeyList;
    // Rows of the range the server reads (EXPLAIN's estimate), nullopt when it reads the
    // whole table (then tableRows, when known, is its estimate of the table).
    std::optional<quint64> rangeRows;
    std::optional<quint64> tableRows;
};

// Asks the server (index statistics, EXPLAIN) how the scan of `keys` over [start, end]
// goes; `shape` Chosen picks the shape, any other is kept. The estimates are left out
// when the server cannot tell (an error of EXPLAIN is not one of the scan).
PeriodScanPlan PlanPeriodScan(CDataBase &db, const QString &table, const std::vector<QByteArray> &keys,
                              const QDateTime &start, const QDateTime &end, PeriodScanShape shape);

// The rows with start <= DT <= end, read with one statement in no particular order; with
// the shape KeyList only those whose SENSOR equals one of `keys` under the column's
// collation, with DtRange every row of the range (the sink picks its keys). Rows with a
// NULL SENSOR never come. Returns the number of rows passed to the sink. Throws AppError
// as QueryPeriodRows does.
quint64 QueryPeriodScan(CDataBase &db, const QString &table, const std::vector<QByteArray> &keys,
                        const QDateTime &start, const QDateTime &end, PeriodScanShape shape, PeriodScanSink &sink);

// For each text, whether it equals another text of the list under the collation of the
// table's SENSOR column (the list holds byte-distinct UTF-8 texts). nullopt when that
// cannot be told (no such column, a server without window functions, too many texts).
std::optional<std::vector<bool>> SensorTextsWithCollationTwin(CDataBase &db, const QString &table,
                                                              const std::vector<QByteArray> &texts);

// For each key, whether it equals another key or one of `others` under the column's
// collation (keys and others byte-distinct UTF-8 texts); any number of others, asked a
// share at a time. nullopt as SensorTextsWithCollationTwin.
std::optional<std::vector<bool>> SensorKeysWithCollationTwin(CDataBase &db, const QString &table,
                                                             const std::vector<QByteArray> &keys,
                                                             const std::vector<QByteArray> &others);

} // namespace orvek
