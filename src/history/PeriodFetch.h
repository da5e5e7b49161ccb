#pragma once

#include "db/CDataBase.h"
#include "db/PeriodScanQuery.h"
#include "history/PeriodStore.h"
#include "history/TextPool.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orvek {

// Told about the progress of a fetch; every call is on the fetching thread.
class FetchObserver {
public:
    virtual ~FetchObserver() = default;
    // During the one scan of the period, before any device starts: rows read so far.
    virtual void scanRowRead(quint64 /*rows*/) {}
    // During the scan, at its first row and every few thousand after: rows read so far and
    // the estimate of all the scan will read (ScanProgress), never below `rows`.
    virtual void scanEstimated(quint64 /*rows*/, quint64 /*estimatedRows*/) {}
    // After the scan, before the first device; an exception here keeps every scanned row.
    virtual void scanEnded() {}
    virtual void deviceStarted(int /*device*/, quint64 /*rowCount*/) {}
    virtual void rowRead(int /*device*/) {}
    virtual void deviceDone(int /*device*/) {}
};

// Where the report period starts by default: the DT of the oldest reading of the table, or
// the current time when the table has none.
QDateTime OldestReadingOrNow(CDataBase &db, const QString &table);

// Reads the rows of [start, end] of every device of the store into the store: one scan of
// the period for all devices (its shape as `shape` says, chosen by default), then per device in device order its rows newest first, the
// same rows as QueryPeriodRows gives for its key (a key that the scan cannot match byte for
// byte gets that statement). Does nothing while the database is not connected. An
// AppError (query failure, unparsable DT) ends the fetch there; what was already read
// stays. Uses no widgets: the observer is called on the fetching thread.
// With a memoryBudget (bytes, 0: none), a fetch whose rows would hold more (the store plus a
// chart point per row) stops with an AppError naming the rows read; what was read stays.
void FetchPeriod(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                 const QDateTime &end, FetchObserver *observer = nullptr, std::size_t memoryBudget = 0,
                 PeriodScanShape shape = PeriodScanShape::Chosen);

// The memory budget of a viewer fetch: limitMb megabytes when above 0, otherwise half of
// the physical memory.
std::size_t PeriodMemoryBudget(int limitMb);

} // namespace orvek

namespace orvek {

class PeriodSpool;

// The rows the scan of a streamed fetch kept in its temporary file, readable from any
// thread for as long as this object lives (it keeps the file), with the texts their ids
// name as the scan left them (the store's own texts grow while the fetch goes on).
class ScannedRows {
public:
    ScannedRows(std::shared_ptr<PeriodSpool> spool, std::vector<bool> held, TextPool texts);
    int deviceCount() const { return int(m_held.size()); }
    const TextPool &texts() const { return m_texts; }
    // False for a device whose rows came from its own statement: only the store has them.
    bool holds(int device) const { return m_held[std::size_t(device)]; }
    // Device's rows, newest first, exactly as the store holds them after the fetch; each
    // device once (the fetch frees what it held once it has loaded the device too).
    void takeNewestFirst(int device, DeviceRows &rows);

private:
    std::shared_ptr<PeriodSpool> m_spool;
    std::vector<bool> m_held;
    TextPool m_texts;
};

// As FetchPeriod, for a reader that takes each device once, with memory that does not grow
// with the rows: the scanned rows wait in `spool` (new, for the store's devices), and each
// device in turn gets its rows into the store, then deviceReady(device) runs, then the store frees the rows
// (statistics and summary row stay). An exception from deviceReady ends the fetch.
// scanKept (if given) gets the scanned rows once the scan is over, before the first
// device, for a reader on other threads that takes each device it holds.
void FetchPeriodStreamed(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                         const QDateTime &end, std::shared_ptr<PeriodSpool> spool, FetchObserver *observer,
                         const std::function<void(int device)> &deviceReady,
                         const std::function<void(std::shared_ptr<ScannedRows>)> &scanKept = {},
                         PeriodScanShape shape = PeriodScanShape::Chosen);

} // namespace orvek
