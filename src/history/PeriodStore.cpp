/*
 * Readings are kept per device as compact rows whose repeated texts live in one pool shared by the
 * devices, and grid cells, summary cells and chart points are made from them on request. A device
 * is filled either through a sink, which adds to the statistics row by row, or by a scan, whose
 * rows are sorted and summarized at the end. Both ways finish with the summary, the sum of values,
 * the alarm events and the filled mark, which appendNewest() then keeps up to date for single new
 * rows. Row order matters throughout: newest first is what the grid, the chart and the appending
 * rely on.
 */
#include "history/PeriodStore.h"

#include "history/AlarmEvents.h"
#include "history/GridCellWriter.h"
#include "history/SensorSummary.h"
#include "history/StoredRow.h"
#include "history/SummaryAccumulator.h"

#include <algorithm>
#include <array>

namespace orvek {

namespace {

// The texts of one column set, each remembering its last text.
struct RowTextCaches {
    TextPoolColumnCache unit, valueType, rssi, alarmI, alarmII, alarm, type;
};

// Packs the fields into a fixed-size row. The flags tell a missing number from a real 0, so
// readers must test them before using a value. A DT text goes into the given device's own storage,
// so such a row belongs in that device.
StoredRow storedRow(const PeriodRowFields &fields, DeviceRows &device, TextPool &pool, RowTextCaches &caches)
{
    StoredRow stored;
    stored.dt = fields.dt;
    if (fields.value) {
        stored.value = *fields.value;
        stored.flags |= StoredRow::HasValue;
    }
    if (fields.exceedI) {
        stored.exceedI = *fields.exceedI;
        stored.flags |= StoredRow::HasExceedI;
    }
    if (fields.exceedII) {
        stored.exceedII = *fields.exceedII;
        stored.flags |= StoredRow::HasExceedII;
    }
    stored.unit = caches.unit.intern(pool, fields.unit);
    stored.valueType = caches.valueType.intern(pool, fields.valueType);
    stored.rssi = caches.rssi.intern(pool, fields.rssi);
    stored.alarmI = caches.alarmI.intern(pool, fields.alarmI);
    stored.alarmII = caches.alarmII.intern(pool, fields.alarmII);
    stored.alarm = caches.alarm.intern(pool, fields.alarm);
    stored.type = caches.type.intern(pool, fields.type);
    if (fields.dtText)
        stored.dtText = StoreDtText(device, *fields.dtText);
    return stored;
}

} // namespace

struct PeriodStore::Impl {
    const DeviceTable *devices = nullptr;
    bool fullName = false;
    std::vector<DeviceRows> rows;
    TextPool pool;
    // Made on demand inside const methods, without a lock: even gridCell() changes it, so one
    // store's cells are to be read from one thread at a time.
    mutable std::unique_ptr<GridCellWriter> viewWriter; // UTF-8 texts for gridCell
    RowTextCaches scanCaches;

    GridCellWriter &writerForView(const PeriodStore &store) const
    {
        const LocaleRules &rules = LocaleRules::current();
        // A change of the locale rules makes a new writer here, so the next cell read already
        // follows them.
        if (!viewWriter || !viewWriter->follows(rules))
            viewWriter = std::make_unique<GridCellWriter>(store, rules, encodeUtf8);
        return *viewWriter;
    }

    QString dtText(const PeriodStore &store, const DeviceRows &device, std::size_t rowIndex) const
    {
        std::string text;
        writerForView(store).appendDtText(text, device, device.rows[rowIndex]);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    class DeviceSink;
};

// Fills one device during a fetch; the statistics are finished when it goes.
class PeriodStore::Impl::DeviceSink final : public PeriodRowSink {
public:
    // Keeps references to the store and its Impl, so the store must outlive the sink and must not
    // be swapped meanwhile.
    DeviceSink(const PeriodStore &owner, PeriodStore::Impl &store, int device)
        : m_owner(owner), m_store(store), m_device(device)
    {
    }
    // Runs also when an exception ends the fetch, so the rows read until then still get their
    // statistics.
    ~DeviceSink() override { finish(); }

    void begin(quint64 rowCount) override
    {
        DeviceRows &device = target();
        device = DeviceRows();
        // Only a reservation: the query may deliver more or fewer rows than announced.
        device.rows.reserve(std::size_t(rowCount));
        m_accumulator.reset(device.summary);
        m_begun = true;
        m_finished = false;
    }

    void row(const PeriodRowFields &fields) override
    {
        // Rows arriving without begin() still start from an emptied device and a reset
        // accumulator.
        if (!m_begun)
            begin(0);
        DeviceRows &device = target();
        const StoredRow stored = storedRow(fields, device, m_store.pool, m_texts);
        // Must come before push_back: the size is then the index this row is about to get, 0 for
        // the first one.
        m_accumulator.add(device.summary, fields, device.rows.size());
        device.rows.push_back(stored);
    }

    void finish()
    {
        // Without begin() the device keeps what it had, and a second call does nothing.
        if (!m_begun || m_finished)
            return;
        m_finished = true;
        DeviceRows &device = target();
        device.rows.shrink_to_fit();
        device.dtTexts.shrink_to_fit();
        // The DT texts are fetched by row index, so the rows must stay in place until this is
        // done.
        m_accumulator.finish(device.summary,
                             [this, &device](std::size_t row) { return m_store.dtText(m_owner, device, row); });
        // Kept so that appendNewest() can go on from it without adding up the rows again.
        device.valueSum = m_accumulator.sum();
        device.events = FindAlarmEvents(device.rows, AlarmTextIds(m_store.pool));
        device.filled = true;
    }

private:
    // Looked up by index on each use, so no reference to the device is held between calls.
    DeviceRows &target() { return m_store.rows[std::size_t(m_device)]; }

    const PeriodStore &m_owner;
    PeriodStore::Impl &m_store;
    int m_device;
    SummaryAccumulator m_accumulator;
    RowTextCaches m_texts;
    bool m_begun = false;
    bool m_finished = false;
};

PeriodStore::PeriodStore() : d(std::make_unique<Impl>()) {}
PeriodStore::~PeriodStore() = default;

void PeriodStore::reset(const DeviceTable *devices, bool fullName)
{
    // Only the pointer is kept: the table must live as long as the store uses it. A null table
    // gives a store with no devices.
    d->devices = devices;
    d->fullName = fullName;
    d->rows.clear();
    // Clearing alone would keep the old list's capacity.
    d->rows.shrink_to_fit();
    d->rows.resize(devices ? std::size_t(devices->count()) : 0);
    d->pool.clear();
    d->viewWriter.reset();
}

void PeriodStore::swap(PeriodStore &other) noexcept
{
    // Only the pointers change hands, so no row is copied, and a DeviceRows reference taken
    // earlier follows its data into the other store.
    d.swap(other.d);
    // A view writer reads through the store object it was made for.
    d->viewWriter.reset();
    other.d->viewWriter.reset();
}

int PeriodStore::deviceCount() const
{
    return int(d->rows.size());
}

const DeviceTable *PeriodStore::devices() const
{
    return d->devices;
}

bool PeriodStore::fullName() const
{
    return d->fullName;
}

int PeriodStore::gridRowCount(int device) const
{
    // A device with no rows gives 2 (header and one empty row), one with 5 rows gives 6.
    return 1 + std::max<int>(1, int(d->rows[std::size_t(device)].rows.size()));
}

QString PeriodStore::gridCell(int device, int row, int column) const
{
    std::string text;
    d->writerForView(*this).append(text, device, row, column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const DeviceRows &PeriodStore::deviceRows(int device) const
{
    return d->rows[std::size_t(device)];
}

const TextPool &PeriodStore::textPool() const
{
    return d->pool;
}

int PeriodStore::summaryRowCount() const
{
    return deviceCount() + 1;
}

QString PeriodStore::summaryCell(int row, int column) const
{
    // Checked before the cast, so a column outside the grid gives an empty text.
    if (column < 0 || column >= kSummaryColumnCount)
        return QString();
    return summaryCell(row, SummaryColumn(column));
}

QString PeriodStore::summaryCell(int row, SummaryColumn column) const
{
    // The header is answered first, because row - 1 would be -1 for it. Rows above deviceCount()
    // are not checked.
    if (row == 0)
        return SummaryColumnHeader(column);
    const int device = row - 1;
    const DeviceRows &rows = d->rows[std::size_t(device)];
    // Before a fetch fills the device only its name is shown.
    if (!rows.filled && column != SummaryColumn::Name)
        return QString();
    return SummaryColumnText(column, SummaryCellSource{d->devices->at(device), rows.summary, d->fullName});
}

const SensorSummary &PeriodStore::summary(int device) const
{
    return d->rows[std::size_t(device)].summary;
}

bool PeriodStore::summaryFilled(int device) const
{
    return d->rows[std::size_t(device)].filled;
}

std::vector<PeriodStore::Point> PeriodStore::chartPoints(int device) const
{
    const StoredRows &rows = d->rows[std::size_t(device)].rows;
    std::vector<Point> points;
    points.reserve(rows.size());
    // Rows lie newest first, so they are walked backwards; those without a value are skipped. Rows
    // at 30, 20 (no value) and 10 give points at 10 and 30. During a scan, before finishScan(),
    // the order would not be by time.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->flags & StoredRow::HasValue)
            points.push_back({double(it->dt), double(it->value)});
    return points;
}

std::unique_ptr<PeriodRowSink> PeriodStore::deviceSink(int device)
{
    return std::make_unique<Impl::DeviceSink>(*this, *d, device);
}

// Unlike reset(), keeps the device table and the number of devices.
void PeriodStore::startFetch()
{
    for (DeviceRows &rows : d->rows)
        rows = DeviceRows();
    d->pool.clear();
    // The caches remember texts of the pool just cleared, so they must go with it.
    d->scanCaches = RowTextCaches();
    d->viewWriter.reset();
}

void PeriodStore::startScan(int device)
{
    d->rows[std::size_t(device)] = DeviceRows();
}

void PeriodStore::scanRow(int device, const PeriodRowFields &fields)
{
    DeviceRows &rows = d->rows[std::size_t(device)];
    // Rows are kept in arrival order and no statistics are touched until finishScan().
    rows.rows.push_back(storedRow(fields, rows, d->pool, d->scanCaches));
}

StoredRow PeriodStore::sharedRow(const PeriodRowFields &fields)
{
    PeriodRowFields withoutDtText = fields;
    // Taken out because storedRow() would put it into the throwaway device below; the caller keeps
    // the text and hands it to scanStoredRow(). The returned row refers to this store's pool, so
    // it is of use only until the pool is cleared.
    withoutDtText.dtText.reset();
    DeviceRows unused;
    return storedRow(withoutDtText, unused, d->pool, d->scanCaches);
}

void PeriodStore::scanStoredRow(int device, const StoredRow &row, std::optional<QByteArrayView> dtText)
{
    AppendStoredRow(d->rows[std::size_t(device)], row, dtText);
}

void PeriodStore::reserveScan(int device, std::size_t rows)
{
    StoredRows &list = d->rows[std::size_t(device)].rows;
    // reserve() takes a total, so the rows already held are added: 200 held and 300 to come
    // reserve 500.
    list.reserve(list.size() + rows);
}

// The filled mark stays, so summaryCell() goes on showing every column, while the grid falls back
// to its one empty row and chartPoints() gives none.
void PeriodStore::releaseRows(int device)
{
    DeviceRows &rows = d->rows[std::size_t(device)];
    rows.rows = StoredRows();
    std::string().swap(rows.dtTexts);
}

std::size_t PeriodStore::scannedRowCount(int device) const
{
    return d->rows[std::size_t(device)].rows.size();
}

void PeriodStore::finishScan(int device)
{
    DeviceRows &rows = d->rows[std::size_t(device)];
    StoredRows &list = rows.rows;
    // Must come before summarize(), which passes each row's index on and fetches DT texts by it.
    SortNewestFirst(list);
    list.shrink_to_fit();
    rows.dtTexts.shrink_to_fit();
    summarize(device);
}

bool PeriodStore::appendNewest(int device, const PeriodRowFields &fields)
{
    if (device < 0 || device >= deviceCount())
        return false;
    DeviceRows &rows = d->rows[std::size_t(device)];
    // An equal DT is refused too: after a newest row at 1000, 1000 is turned down and 1001 taken.
    // A filled device without rows takes any DT. The test comes before storedRow(), so a refused
    // row leaves nothing in the pool.
    if (!rows.filled || (!rows.rows.empty() && fields.dt <= rows.rows.front().dt))
        return false;
    // Moves the older rows down by one index, so the new row's DT text is read as row 0 below.
    rows.rows.push_front(storedRow(fields, rows, d->pool, d->scanCaches));
    const StoredRow &newest = rows.rows.front();
    const AlarmTextIds alarms(d->pool);
    if (!SummaryAccumulator::addNewest(rows.summary, rows.valueSum, newest, alarms,
                                       [this, &rows] { return d->dtText(*this, rows, 0); })) {
        // When the new row cannot simply be added to the statistics, they are made again from the
        // rows. That rebuilds the events as well, with the new row in them, so AddNewestReading()
        // must not follow.
        summarize(device);
        return true;
    }
    AddNewestReading(rows.events, newest, alarms);
    return true;
}

// Starts from a reset summary, so the result depends only on the rows held now and it can be
// called repeatedly. The rows must already be in their final order.
void PeriodStore::summarize(int device)
{
    DeviceRows &rows = d->rows[std::size_t(device)];
    const StoredRows &list = rows.rows;
    SummaryAccumulator accumulator;
    accumulator.reset(rows.summary);
    const SummaryAccumulator::AlarmIds alarms(d->pool);
    for (std::size_t i = 0; i < list.size(); ++i)
        accumulator.add(rows.summary, list[i], alarms, i);
    accumulator.finish(rows.summary, [this, &rows](std::size_t row) { return d->dtText(*this, rows, row); });
    rows.valueSum = accumulator.sum();
    rows.events = FindAlarmEvents(list, alarms);
    // From here on summaryCell() shows the other columns and appendNewest() accepts rows.
    rows.filled = true;
}

std::size_t PeriodStore::memoryBytes() const
{
    // Capacities are counted rather than sizes, since reserved room takes memory too.
    std::size_t bytes = sizeof(Impl) + d->rows.capacity() * sizeof(DeviceRows) + d->pool.memoryBytes();
    if (d->viewWriter)
        bytes += d->viewWriter->memoryBytes();
    for (const DeviceRows &device : d->rows) {
        bytes += device.rows.capacity() * sizeof(StoredRow) + device.dtTexts.capacity()
            + device.events.capacity() * sizeof(AlarmEvent);
        // QString capacity counts characters of 2 bytes: room for 19 is 38 bytes.
        bytes += std::size_t(device.summary.minDt.capacity() + device.summary.maxDt.capacity())
            * sizeof(QChar);
    }
    return bytes;
}

} // namespace orvek
