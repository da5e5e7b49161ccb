#pragma once

#include "db/CDataBase.h"
#include "history/PeriodStore.h"

#include <QDateTime>
#include <QString>

namespace orvek {

// Told about the progress of a fetch; every call is on the fetching thread.
class FetchObserver {
public:
    virtual ~FetchObserver() = default;
    virtual void deviceStarted(int /*device*/, quint64 /*rowCount*/) {}
    virtual void rowRead(int /*device*/) {}
    virtual void deviceDone(int /*device*/) {}
};

// Where the report period starts by default: the DT of the oldest reading of the table, or
// the current time when the table has none.
QDateTime OldestReadingOrNow(CDataBase &db, const QString &table);

// Reads the rows of [start, end] of every device of the store, in device order, into the
// store. Does nothing while the database is not connected. An AppError (query failure,
// unparsable DT) ends the fetch there; what was already read stays.
void FetchPeriod(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                 const QDateTime &end, FetchObserver *observer = nullptr);

} // namespace orvek
