#pragma once

#include "config/DeviceTable.h"
#include "db/MeasurementRow.h"
#include "history/SummaryColumns.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace orvek {

struct DeviceRows;
struct SensorSummary;
struct StoredRow;
class TextPool;

// What the last period fetch left for every device: its rows (compact, typed), its
// statistics and its chart points. The device grids, the summary grid, the CSV files and
// the reports all read their texts from here, so they can never disagree.
// Device grid: row 0 is the header; rows 1.. are the readings, newest first; a device
// never filled (or filled with no rows) has one empty row.
class PeriodStore {
public:
    static constexpr int GridColumnCount = 10;

    PeriodStore();
    ~PeriodStore();

    // (Re)starts with every device empty, as the tables are right after they are built.
    void reset(const DeviceTable *devices, bool fullName);
    // Exchanges the whole content with another store in one step (a store filled on a
    // worker thread takes the place of the one the views read).
    void swap(PeriodStore &other) noexcept;
    int deviceCount() const;

    // Device grid i.
    int gridRowCount(int device) const; // header included
    QString gridCell(int device, int row, int column) const;
    static QString gridHeader(int column);
    static int gridColumnWidth(int column); // pixels: 150, then 100

    // Summary grid: row 0 header, row i + 1 device i; columns as history/SummaryColumns.h
    // describes them.
    int summaryRowCount() const;
    QString summaryCell(int row, SummaryColumn column) const;
    QString summaryCell(int row, int column) const; // column: a SummaryColumn's position

    const SensorSummary &summary(int device) const;
    // True once a fetch has filled the device (its summary row then has all columns).
    bool summaryFilled(int device) const;
    const DeviceTable *devices() const;
    bool fullName() const;

    // The stored rows and shared texts, for writers of whole grids (GridCellWriter).
    const DeviceRows &deviceRows(int device) const;
    const TextPool &textPool() const;

    // Chart points of device i in time order (oldest first): x naive seconds, y value.
    struct Point {
        double x;
        double y;
    };
    std::vector<Point> chartPoints(int device) const;

    // Filling one device during a fetch: a sink for QueryPeriodRows. begin() empties the
    // device (rows, statistics, points); the statistics are finished (and the summary row
    // filled) when the sink is destroyed. A device whose query gives no rows is emptied too.
    std::unique_ptr<PeriodRowSink> deviceSink(int device);

    // Filling devices from one scan of the period, rows in any order: startScan() empties
    // the device, scanRow() adds a row, finishScan() puts the rows newest first (rows of
    // the same DT keep the reverse of their arrival order), finishes the statistics and
    // fills the summary row.
    void startScan(int device);
    // Before a new fetch: every device's rows go, and with them the shared texts, so the
    // texts of one fetch never pile up over a long run.
    void startFetch();
    void scanRow(int device, const PeriodRowFields &fields);
    std::size_t scannedRowCount(int device) const;
    void finishScan(int device);
    // The same in two steps, for rows kept elsewhere in between (PeriodSpool): the row with
    // its texts shared (its DT text is not kept), then the row added with that DT text.
    StoredRow sharedRow(const PeriodRowFields &fields);
    void scanStoredRow(int device, const StoredRow &row, std::optional<QByteArrayView> dtText);
    // Room for `rows` more scanned rows of the device.
    void reserveScan(int device, std::size_t rows);
    // Frees the device's rows; its statistics and summary row stay.
    void releaseRows(int device);

    // Following the live view: a row newer than every row of a filled device is put at the
    // top of its grid, and its statistics and summary row are made again. False (nothing
    // changes) when the device is not filled or the row is not newer than its newest one.
    bool appendNewest(int device, const PeriodRowFields &fields);

    // Memory held for the rows, roughly, in bytes (for the benchmarks).
    std::size_t memoryBytes() const;

private:
    void summarize(int device); // statistics of the rows as they are, summary row filled
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orvek
