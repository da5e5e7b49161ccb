#include "history/PeriodFetch.h"

#include "common/AppError.h"
#include "common/CountText.h"
#include "common/NaiveDateTime.h"
#include "db/MeasurementQueries.h"
#include "db/PeriodScanQuery.h"
#include "history/PeriodSpool.h"
#include "history/ScanProgress.h"
#include "history/StoredRow.h"

#include <QLocale>
#include <string>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <string_view>
#include <unordered_map>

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

// The devices of each distinct key, and what the scan found for it.
struct ScanKey {
    std::vector<int> devices;
    bool matched = false; // some row's SENSOR is the key byte for byte
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KeyMap = std::unordered_map<std::string, ScanKey, TextHash, std::equal_to<>>;

// Where the scanned rows of a device wait for its turn.
class ScanTarget {
public:
    virtual ~ScanTarget() = default;
    virtual void add(const std::vector<int> &devices, const PeriodRowFields &fields) = 0;
    // After the scan: which devices have all their rows here.
    virtual void scanEnded(const std::vector<bool> & /*fromScan*/) {}
    // Before the device's rows are finished in the store.
    virtual void load(int /*device*/) {}
};

// In the store itself (the viewer keeps every row), within a memory budget.
class StoreTarget final : public ScanTarget {
public:
    StoreTarget(PeriodStore &store, std::size_t budget) : m_store(store), m_budget(budget) {}
    void add(const std::vector<int> &devices, const PeriodRowFields &fields) override
    {
        if (m_budget && ++m_rows % RowsBetweenBudgetChecks == 0
            && m_store.memoryBytes() + m_rows * ChartBytesPerRow > m_budget)
            throw AppError(QStringLiteral("Za mało pamięci na dane okresu: odczytano ")
                           + CountText(std::int64_t(m_rows - 1), nouns::rows)
                           + QStringLiteral(". Wybierz krótszy okres."));
        for (const int device : devices)
            m_store.scanRow(device, fields);
    }

private:
    static constexpr quint64 RowsBetweenBudgetChecks = 1 << 16;
    static constexpr quint64 ChartBytesPerRow = 16; // the trend chart's copy of a point
    PeriodStore &m_store;
    std::size_t m_budget;
    quint64 m_rows = 0;
};

// In a temporary file, moved into the store one device at a time.
class SpoolTarget final : public ScanTarget {
public:
    using KeptHandler = std::function<void(std::shared_ptr<ScannedRows>)>;
    SpoolTarget(PeriodStore &store, std::shared_ptr<PeriodSpool> spool, const KeptHandler &kept)
        : m_store(store), m_spool(std::move(spool)), m_kept(kept)
    {
        if (m_kept)
            m_spool->setReaders(2); // the store and the taker of the kept rows
    }
    void add(const std::vector<int> &devices, const PeriodRowFields &fields) override
    {
        const StoredRow row = m_store.sharedRow(fields);
        for (const int device : devices)
            m_spool->add(device, row, fields.dtText);
    }
    void scanEnded(const std::vector<bool> &fromScan) override
    {
        for (std::size_t i = 0; i < fromScan.size(); ++i) // read by their own statements
            if (!fromScan[i])
                m_spool->release(int(i));
        if (m_kept)
            m_kept(std::make_shared<ScannedRows>(m_spool, fromScan, m_store.textPool()));
    }
    void load(int device) override
    {
        m_store.reserveScan(device, m_spool->rowCount(device));
        m_spool->read(device, [this, device](const StoredRow &row, std::optional<QByteArrayView> dtText) {
            m_store.scanStoredRow(device, row, dtText);
        });
        m_spool->doneReading(device);
    }

private:
    PeriodStore &m_store;
    std::shared_ptr<PeriodSpool> m_spool;
    KeptHandler m_kept;
};

// Hands every scanned row to the devices whose key is its SENSOR text byte for byte and
// notes the other texts (rows of other devices, or texts that equal some key only under
// the column's collation).
class ScanDistributor final : public PeriodScanSink {
public:
    ScanDistributor(KeyMap &keys, ScanTarget &target, FetchObserver &observer, ScanProgress progress)
        : m_keys(keys), m_target(target), m_observer(observer), m_progress(progress) {}

    void row(QByteArrayView sensor, const PeriodRowFields &fields) override
    {
        const std::string_view text(sensor.data(), std::size_t(sensor.size()));
        if (m_last == nullptr || m_lastText != text) {
            const auto found = m_keys.find(text);
            if (found == m_keys.end()) {
                if (m_others.find(text) == m_others.end())
                    m_others.emplace(text, ScanKey());
                m_last = nullptr;
                counted(fields);
                return;
            }
            m_last = &found->second;
            m_lastText = found->first;
        }
        m_last->matched = true;
        m_target.add(m_last->devices, fields);
        counted(fields);
    }

    const KeyMap &others() const { return m_others; }

private:
    void counted(const PeriodRowFields &fields)
    {
        m_progress.row(fields.dt);
        ++m_rows;
        if (m_rows % RowsBetweenEstimates == 1)
            m_observer.scanEstimated(m_rows, m_progress.estimatedTotal());
        m_observer.scanRowRead(m_rows);
    }

    static constexpr quint64 RowsBetweenEstimates = 4096;
    KeyMap &m_keys;
    ScanTarget &m_target;
    FetchObserver &m_observer;
    ScanProgress m_progress;
    KeyMap m_others;
    ScanKey *m_last = nullptr;
    std::string_view m_lastText;
    quint64 m_rows = 0;
};

// Keys whose rows the scan gave in full: matched byte for byte, and no other text of the
// scan nor another key equals them under the column's collation.
void markCollationTwins(CDataBase &db, const QString &table, KeyMap &keys, const KeyMap &others)
{
    std::vector<QByteArray> texts;
    std::vector<ScanKey *> owners;
    for (auto &[text, key] : keys) {
        if (!key.matched)
            continue;
        texts.emplace_back(text.data(), qsizetype(text.size()));
        owners.push_back(&key);
    }
    if (texts.empty())
        return;
    std::vector<QByteArray> otherTexts;
    otherTexts.reserve(others.size());
    for (const auto &other : others)
        otherTexts.emplace_back(other.first.data(), qsizetype(other.first.size()));
    const std::optional<std::vector<bool>> twins = SensorKeysWithCollationTwin(db, table, texts, otherTexts);
    for (std::size_t i = 0; i < owners.size(); ++i)
        if (!twins || (*twins)[i])
            owners[i]->matched = false;
}

void fetchInto(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
               const QDateTime &end, FetchObserver &watch, ScanTarget &target,
               const std::function<void(int)> &deviceReady, PeriodScanShape shape)
{
    const DeviceTable &devices = *store.devices();
    const int count = store.deviceCount();
    // A lost connection to a list of servers opens again from the first; when none answers,
    // the scan below fails with the usual error.
    db.ReconnectIfLost();

    // 1. One statement for the period of every device.
    KeyMap keys;
    std::vector<QByteArray> keyList;
    for (int i = 0; i < count; ++i) {
        const QByteArray key = SensorKey(devices.at(i)).toUtf8();
        auto [slot, added] = keys.try_emplace(key.toStdString());
        if (added)
            keyList.push_back(key);
        slot->second.devices.push_back(i);
    }
    store.startFetch();
    for (int i = 0; i < count; ++i)
        store.startScan(i);
    try {
        const PeriodScanPlan plan = PlanPeriodScan(db, table, keyList, start, end, shape);
        ScanDistributor distributor(keys, target, watch,
                                    ScanProgress(naiveToSeconds(start), naiveToSeconds(end), naiveToSeconds(naiveNow()),
                                                 plan.rangeRows, plan.tableRows));
        QueryPeriodScan(db, table, keyList, start, end, plan.shape, distributor);
        markCollationTwins(db, table, keys, distributor.others());
        watch.scanEnded();
    } catch (...) {
        // What was read stays, in order and counted.
        for (int i = 0; i < count; ++i)
            store.finishScan(i);
        throw;
    }

    // 2. Per device, in device order: the scanned rows, or the device's own statement for
    //    a key that the scan cannot settle byte for byte.
    std::vector<bool> fromScan(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i)
        fromScan[std::size_t(i)] = keys.find(SensorKey(devices.at(i)).toUtf8().toStdString())->second.matched;
    target.scanEnded(fromScan);
    int device = 0;
    try {
        for (; device < count; ++device) {
            if (fromScan[std::size_t(device)]) {
                target.load(device);
                const std::size_t rows = store.scannedRowCount(device);
                store.finishScan(device); // before the observer, which may end the fetch
                watch.deviceStarted(device, rows);
                for (std::size_t r = 0; r < rows; ++r)
                    watch.rowRead(device);
            } else {
                std::unique_ptr<PeriodRowSink> sink = store.deviceSink(device);
                ObservedSink observed(*sink, watch, device);
                QueryPeriodRows(db, table, SensorKey(devices.at(device)), start, end, observed);
            } // the store finishes the device's statistics here
            watch.deviceDone(device);
            if (deviceReady) {
                deviceReady(device);
                store.releaseRows(device);
            }
        }
    } catch (...) {
        // The devices not reached yet keep what the scan gave them; a device that needed
        // its own statement is left empty.
        for (int i = device + 1; i < count; ++i) {
            if (!fromScan[std::size_t(i)] || deviceReady)
                store.startScan(i);
            store.finishScan(i);
        }
        throw;
    }
}

} // namespace

QDateTime OldestReadingOrNow(CDataBase &db, const QString &table)
{
    const std::optional<MeasurementRow> oldest = QueryOldestRow(db, table);
    return oldest && oldest->DT && oldest->DTValue ? *oldest->DTValue : naiveNow();
}

std::size_t PeriodMemoryBudget(int limitMb)
{
    if (limitMb > 0)
        return std::size_t(limitMb) << 20;
#ifdef Q_OS_UNIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        return std::size_t(pages) * std::size_t(pageSize) / 2;
#endif
    return 0;
}

void FetchPeriod(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                 const QDateTime &end, FetchObserver *observer, std::size_t memoryBudget, PeriodScanShape shape)
{
    if (!db.connected() || !store.devices())
        return;
    FetchObserver quiet;
    StoreTarget target(store, memoryBudget);
    fetchInto(db, table, store, start, end, observer ? *observer : quiet, target, {}, shape);
}

ScannedRows::ScannedRows(std::shared_ptr<PeriodSpool> spool, std::vector<bool> held, TextPool texts)
    : m_spool(std::move(spool)), m_held(std::move(held)), m_texts(std::move(texts))
{
}

void ScannedRows::takeNewestFirst(int device, DeviceRows &rows)
{
    rows = DeviceRows();
    rows.rows.reserve(m_spool->rowCount(device));
    m_spool->read(device, [&rows](const StoredRow &row, std::optional<QByteArrayView> dtText) {
        AppendStoredRow(rows, row, dtText);
    });
    m_spool->doneReading(device);
    SortNewestFirst(rows.rows);
}

void FetchPeriodStreamed(CDataBase &db, const QString &table, PeriodStore &store, const QDateTime &start,
                         const QDateTime &end, std::shared_ptr<PeriodSpool> spool, FetchObserver *observer,
                         const std::function<void(int)> &deviceReady,
                         const std::function<void(std::shared_ptr<ScannedRows>)> &scanKept, PeriodScanShape shape)
{
    if (!db.connected() || !store.devices())
        return;
    FetchObserver quiet;
    SpoolTarget target(store, std::move(spool), scanKept);
    fetchInto(db, table, store, start, end, observer ? *observer : quiet, target,
              deviceReady ? deviceReady : [](int) {}, shape);
}

} // namespace orvek
