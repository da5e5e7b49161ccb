#include "history/PeriodFetch.h"

#include "common/NaiveDateTime.h"
#include "db/MeasurementQueries.h"

namespace orvek {

namespace {

// Passes rows on to the store and tells the observer.
class ObservedSink final : public PeriodRowSink {
public:
    ObservedSink(PeriodRowSink &target, FetchObserver &observer, int device)
        : m_target(target), m_observer(observer), m_device(device) {}
    void begin(quint64 rowCount) override
    {
        m_target.begin(rowCount);
        m_observer.deviceStarted(m_device, rowCount);
    }
    void row(const PeriodRowFields &fields) override
    {
        m_target.row(fields);
        m_observer.rowRead(m_device);
    }

private:
    PeriodRowSink &m_target;
    FetchObserver &m_observer;
    int m_device;
};

} // namespace

QDateTime OldestReadingOrNow(CDataBase &db, const QString &table)
{
    const std::optional<MeasurementRow> oldest = QueryOldestRow(db, table);
    return oldest && oldest->DT && oldest->DTValue ? *oldest->DTValue : naiveNow();
}

void FetchPeriod(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                 const QDateTime &end, FetchObserver *observer)
{
    if (!db.connected() || !store.devices())
        return;
    FetchObserver quiet;
    FetchObserver &watch = observer ? *observer : quiet;
    const DeviceTable &devices = *store.devices();
    for (int i = 0; i < store.deviceCount(); ++i) {
        {
            std::unique_ptr<PeriodRowSink> sink = store.deviceSink(i);
            ObservedSink observed(*sink, watch, i);
            QueryPeriodRows(db, table, SensorKey(devices.at(i)), start, end, observed);
        } // the store finishes the device's statistics here
        watch.deviceDone(i);
    }
}

} // namespace orvek
