/*
 * Runs the period fetch against tables built in a private test database and compares what reaches
 * the stores with the result of one statement per device. Data goes from SQL inserts through
 * FetchPeriod or FetchPeriodStreamed into a PeriodStore, whose grids, summaries and CSV files are
 * then read back. initTestCase has to succeed first: it opens the shared connection and builds the
 * device list, and a device's index in that list ties stores, observer counts and file paths
 * together. Tables stay in place, so each test that creates one uses a name of its own. The
 * estimate test feeds times straight to ScanProgress.
 */
#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "history/PeriodFetch.h"
#include "history/PeriodSpool.h"
#include "history/CsvExport.h"
#include "history/PeriodStore.h"
#include "history/ScanProgress.h"
#include "history/ScannedRowsCsv.h"
#include "history/StoredRow.h"
#include "StoreFixture.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QtTest>
#include <algorithm>
#include <mutex>

using namespace orvek;

// QTest::addColumn and QFETCH need these types known to the meta-type system, and the macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(orvek::PeriodScanShape)
Q_DECLARE_METATYPE(std::optional<quint64>)

namespace {

// Device grid i as its rows' texts.
QStringList gridRows(const PeriodStore &store, int device)
{
    // Starts at row 1 because row 0 is the heading. A device without readings still yields one
    // entry, since its grid keeps one row below the heading.
    QStringList rows;
    for (int r = 1; r < store.gridRowCount(device); ++r) {
        QStringList cells;
        for (int c = 0; c < PeriodStore::GridColumnCount; ++c)
            cells << store.gridCell(device, r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Column 0 alone, in grid order. Times can be compared in sequence where whole rows cannot,
// because rows of equal DT may come in either order.
QStringList gridTimes(const PeriodStore &store, int device)
{
    QStringList times;
    for (int r = 1; r < store.gridRowCount(device); ++r)
        times << store.gridCell(device, r, 0);
    return times;
}

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Counts the fetch's callbacks.
struct CountingObserver : FetchObserver {
    // The callback passes a running total, so this is overwritten rather than added to and ends as
    // the number of rows the scan read.
    quint64 scanned = 0;
    // Both are sized up front because the callbacks index them by device without a check; devices
    // that get no callback stay at 0.
    std::vector<quint64> announced, read;
    // Devices in the order they were finished, so that a repeated, missing or misplaced one shows.
    std::vector<int> done;
    explicit CountingObserver(int devices) : announced(std::size_t(devices)), read(std::size_t(devices)) {}
    quint64 estimates = 0;
    bool estimateBelowRows = false;
    void scanRowRead(quint64 rows) override { scanned = rows; }
    void scanEstimated(quint64 rows, quint64 estimated) override
    {
        // The flag sticks: a single estimate below the rows already read marks the whole fetch,
        // even if later estimates are right again.
        ++estimates;
        estimateBelowRows = estimateBelowRows || estimated < rows;
    }
    void deviceStarted(int device, quint64 rows) override { announced[std::size_t(device)] = rows; }
    void rowRead(int device) override { ++read[std::size_t(device)]; }
    void deviceDone(int device) override { done.push_back(device); }
};

} // namespace

// The test database and its connection live as long as the test object, and the slots run one
// after another on that connection.
class TestPeriodFetch : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    CDataBase m_conn;
    DeviceTable m_devices;

private slots:
    void initTestCase()
    {
        // A skip here skips the slots of the whole class, including the estimate test, which asks
        // nothing of the server.
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server");
        m_db = std::make_unique<test::TestDatabase>(QStringLiteral("scan"));
        const ConnectionSettings s = m_db->connectionSettings();
        m_conn.SetParameters(s.user, s.password, s.host, s.name);
        QCOMPARE(m_conn.Connect(), 0);
        // A_1 stands at index 0 and again at 5, so the rows of one key must reach two devices. The
        // quote in F_'x tests escaping in the statements and Ł_ż tests text outside ASCII. Each
        // key is split at its underscore into the two parts given to the device.
        for (const char *key : {"A_1", "B_1", "C_1", "D_1", "E_1", "A_1", "F_'x", "G_1", "H_1", "Ł_ż"}) {
            const QStringList parts = QString::fromUtf8(key).split(QLatin1Char('_'));
            m_devices.append(test::device(parts[0], parts[1], QString::fromUtf8(key), 2));
        }
    }
    void init() { test::pinPolishLocale(); }

    // Every device gets exactly the rows (and statistics) of its own period statement,
    // whatever indexes the table has and whatever its collation makes equal.
    void sameRowsAsPerDeviceStatement_data()
    {
        // Each row pairs an index set and a collation with a scan shape. The collation decides
        // which stored texts equal a key: b_1 matches B_1 only where case is ignored, and 'C_1 '
        // matches C_1 only where trailing spaces are.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("collation");
        QTest::addColumn<PeriodScanShape>("shape");
        const auto chosen = PeriodScanShape::Chosen, keyList = PeriodScanShape::KeyList, dtRange = PeriodScanShape::DtRange;
        QTest::newRow("index on SENSOR, DT") << "KEY sensor_dt (SENSOR, DT)" << "utf8mb4_general_ci" << chosen;
        QTest::newRow("index on DT") << "KEY dt (DT)" << "utf8mb4_general_ci" << chosen;
        // Empty keys leave the table with its primary key on ID, which helps with neither SENSOR
        // nor DT.
        QTest::newRow("primary key only") << "" << "utf8mb4_general_ci" << chosen;
        QTest::newRow("binary collation") << "KEY sensor_dt (SENSOR, DT)" << "utf8mb4_bin" << chosen;
        QTest::newRow("no-pad collation") << "" << "utf8mb4_nopad_bin" << chosen;
        // Only the SENSOR column is latin2; the table's default stays utf8mb4, so keys and column
        // differ in character set.
        QTest::newRow("latin2 column") << "KEY dt (DT)" << "latin2_general_ci" << chosen;
        // The two shapes of the scan, each where the other would be chosen.
        QTest::newRow("key list, index on SENSOR, DT") << "KEY sensor_dt (SENSOR, DT)" << "utf8mb4_general_ci" << keyList;
        QTest::newRow("DT range, index on DT") << "KEY dt (DT)" << "utf8mb4_general_ci" << dtRange;
        QTest::newRow("DT range, primary key only") << "" << "utf8mb4_general_ci" << dtRange;
        QTest::newRow("DT range, no-pad collation") << "" << "utf8mb4_nopad_bin" << dtRange;
        QTest::newRow("DT range, latin2 column") << "KEY dt (DT)" << "latin2_general_ci" << dtRange;
    }
    void sameRowsAsPerDeviceStatement()
    {
        QFETCH(QString, keys);
        QFETCH(QString, collation);
        QFETCH(PeriodScanShape, shape);
        // The data tag becomes part of the table name, so rows do not collide; its spaces and
        // commas are why the SQL puts the name in backquotes.
        const QString table = QStringLiteral("okres %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // A collation's name begins with its character set: latin2_general_ci gives latin2. The
        // two must agree or the server rejects the column.
        const QString charset = collation.section(QLatin1Char('_'), 0, 0);
        m_db->exec(QStringLiteral(
                       "CREATE TABLE `%1` (ID BIGINT PRIMARY KEY, DT DATETIME NULL,"
                       " SENSOR VARCHAR(60) CHARACTER SET %2 COLLATE %3 NULL, VALUE DOUBLE NULL,"
                       " UNIT VARCHAR(32) NULL, VALUETYPE VARCHAR(32) NULL, RSSI VARCHAR(32) NULL,"
                       " EXCEEDI DOUBLE NULL, ALARMI VARCHAR(8) NULL, EXCEEDII DOUBLE NULL,"
                       " ALARMII VARCHAR(8) NULL, ALARM VARCHAR(8) NULL, TYPE VARCHAR(64) NULL%4%5)"
                       " DEFAULT CHARSET=utf8mb4")
                       .arg(table, charset, collation, keys.isEmpty() ? QString() : QStringLiteral(", "), keys));
        // Out of time order by ID; case and trailing-space twins; a key stored only in
        // another case; ties of DT; rows just outside the period; a NULL SENSOR.
        m_db->exec(QStringLiteral(
                       "INSERT INTO `%1` (ID, DT, SENSOR, VALUE, UNIT, ALARMI, ALARM, TYPE) VALUES"
                       " (1, '2024-03-01 12:00:00', 'A_1', 5, 'mm', 'H', NULL, NULL),"
                       " (2, '2024-03-01 08:00:00', 'A_1', 1, 'mm', NULL, 'C', NULL),"
                       " (3, '2024-03-01 16:00:00', 'A_1', 9, 'mm', 'L', NULL, 'x'),"
                       " (4, '2024-03-01 07:59:59', 'A_1', 100, 'mm', NULL, NULL, NULL),"
                       " (5, '2024-03-01 16:00:01', 'A_1', -100, 'mm', NULL, NULL, NULL),"
                       " (6, '2024-03-01 10:00:00', 'B_1', 2, 'V', NULL, NULL, NULL),"
                       " (7, '2024-03-01 11:00:00', 'b_1', 3, 'V', NULL, NULL, 'case'),"
                       " (8, '2024-03-01 09:00:00', 'C_1', 4, NULL, NULL, NULL, NULL),"
                       " (9, '2024-03-01 09:30:00', 'C_1 ', 6, NULL, NULL, NULL, 'space'),"
                       " (10, '2024-03-01 09:00:00', 'd_1', 7, NULL, NULL, NULL, NULL),"
                       " (11, '2024-03-01 13:00:00', 'F_''x', 8, 'kPa', NULL, NULL, NULL),"
                       " (12, '2024-02-01 13:00:00', 'G_1', 8, NULL, NULL, NULL, NULL),"
                       " (13, '2024-03-01 14:00:00', 'H_1', 1, NULL, NULL, NULL, 'first'),"
                       " (14, '2024-03-01 14:00:00', 'H_1', 2, NULL, NULL, NULL, 'second'),"
                       " (15, '2024-03-01 14:00:00', 'H_1', NULL, NULL, 'H', NULL, 'third'),"
                       " (16, '2024-03-01 15:00:00', 'Z_9', 1, NULL, NULL, NULL, NULL),"
                       " (17, '2024-03-01 15:00:00', NULL, 1, NULL, NULL, NULL, NULL),"
                       " (18, '2024-03-01 08:30:00', 'Ł_ż', 3.25, '°C', NULL, NULL, NULL),"
                       " (19, '2024-03-01 08:40:00', 'ł_Ż', 3.5, '°C', NULL, NULL, NULL),"
                       " (20, '2024-03-01 08:00:00', 'A_1', 0.5, 'mm', NULL, NULL, 'same DT')")
                       .arg(table));

        // Both ends belong to the period: the readings at 08:00:00 and 16:00:00 count, those at
        // 07:59:59 and 16:00:01 do not. Their values 100 and -100 would also upset the minimum and
        // maximum if they slipped in.
        const QDateTime start = test::at(2024, 3, 1, 8, 0, 0);
        const QDateTime end = test::at(2024, 3, 1, 16, 0, 0);
        // The reference store is filled by a separate statement for each device, so it does not
        // depend on how the shared scan hands rows out.
        PeriodStore expected;
        expected.reset(&m_devices, true);
        for (int i = 0; i < m_devices.count(); ++i) {
            auto sink = expected.deviceSink(i);
            QueryPeriodRows(m_conn, table, SensorKey(m_devices.at(i)), start, end, *sink);
        }
        PeriodStore store;
        store.reset(&m_devices, true);
        CountingObserver observer(m_devices.count());
        FetchPeriod(m_conn, table, store, start, end, &observer, 0, shape);

        // Together with the check in the loop this means each device is reported done exactly once
        // and in list order.
        QCOMPARE(int(observer.done.size()), m_devices.count());
        for (int i = 0; i < m_devices.count(); ++i) {
            const QByteArray name = SensorKey(m_devices.at(i)).toUtf8();
            QCOMPARE(observer.done[std::size_t(i)], i);
            // Times are compared in order but whole rows only after sorting: H_1 has three rows at
            // 14:00:00 and A_1 two at 08:00:00, and DT alone does not say which of them comes
            // first.
            QVERIFY2(gridTimes(store, i) == gridTimes(expected, i), name);
            QStringList rows = gridRows(store, i), expectedRows = gridRows(expected, i);
            std::sort(rows.begin(), rows.end());
            std::sort(expectedRows.begin(), expectedRows.end());
            QVERIFY2(rows == expectedRows, name);
            // Summary row 0 is the heading, so device i is found in row i + 1.
            for (const SummaryColumnSpec &column : SummaryColumns())
                QVERIFY2(store.summaryCell(i + 1, column.column) == expected.summaryCell(i + 1, column.column), name);
            QCOMPARE(store.summary(i).minDt, expected.summary(i).minDt);
            QCOMPARE(store.summary(i).maxDt, expected.summary(i).maxDt);
            // The count announced before a device's rows must equal both the rows stored and the
            // rowRead calls, or a progress display built on them would not end at its total.
            QCOMPARE(observer.announced[std::size_t(i)], quint64(store.deviceRows(i).rows.size()));
            QCOMPARE(observer.read[std::size_t(i)], observer.announced[std::size_t(i)]);
        }
        // The streamed fetch hands each device over complete, as the viewer's fetch has it,
        // and the CSV files written on other threads from what its scan kept are the files
        // of the viewer's store; a device the scan could not settle is left to the caller.
        PeriodStore streamed;
        streamed.reset(&m_devices, true);
        std::vector<int> ready;
        QTemporaryDir folder;
        QStringList paths;
        for (int i = 0; i < m_devices.count(); ++i)
            paths << folder.filePath(QStringLiteral("scan_%1.csv").arg(i));
        std::shared_ptr<ScannedRows> kept;
        ScannedRowsCsv files(m_devices, paths, {}, 3);
        // Each grid is compared inside the device callback because that is when the streamed store
        // has its rows; the checks below expect them gone once the fetch has returned.
        FetchPeriodStreamed(
            m_conn, table, streamed, start, end, std::make_shared<PeriodSpool>(folder.path(), streamed.deviceCount()),
            nullptr,
            [&](int device) {
                ready.push_back(device);
                QVERIFY(gridRows(streamed, device) == gridRows(store, device));
            },
            [&](std::shared_ptr<ScannedRows> rows) {
                // A second reference is taken before the pointer is moved on, so that holds() can
                // still be asked after the files are written.
                kept = rows;
                files.start(std::move(rows));
            },
            shape);
        QCOMPARE(int(ready.size()), m_devices.count());
        // The files are written on other threads, so nothing may be read from the folder before
        // finish() has returned; it also throws if one could not be written.
        files.finish();
        QVERIFY(kept);
        for (int i = 0; i < m_devices.count(); ++i) {
            // Rows the scan did not settle must not leave a file behind, not even a partial one.
            if (!kept->holds(i)) {
                QVERIFY(!QFile::exists(paths[i]));
                continue;
            }
            // Compared byte for byte with the viewer's own export, so the order of rows with equal
            // DT has to agree here as well.
            const QString viewer = folder.filePath(QStringLiteral("viewer_%1.csv").arg(i));
            writeDeviceGridCsv(viewer, store, i);
            QVERIFY2(readAll(paths[i]) == readAll(viewer), qPrintable(SensorKey(m_devices.at(i))));
        }
        // Streaming drops a device's rows after its callback but keeps its statistics, which must
        // still equal those of the store that holds all rows.
        for (int i = 0; i < m_devices.count(); ++i) {
            QCOMPARE(ready[std::size_t(i)], i);
            QVERIFY(streamed.deviceRows(i).rows.empty());
            for (const SummaryColumnSpec &column : SummaryColumns())
                QCOMPARE(streamed.summaryCell(i + 1, column.column), store.summaryCell(i + 1, column.column));
        }

        // A_1 is read by the scan, newest first: 16:00, 12:00, then the two rows of 08:00.
        QCOMPARE(store.deviceRows(0).rows.size(), std::size_t(4));
        // All four values are non-NULL, so the count equals the row count.
        QCOMPARE(store.summary(0).count, 4u);
        // Only a lower bound, because how many rows of other sensors the scan passes over depends
        // on its shape.
        QVERIFY(observer.scanned >= 4);
    }

    // One pass over the period for many devices: a key that the table also holds in
    // another letter case gets its own statement even when that text is one of a hundred
    // thousand other devices' texts (more than one statement can compare at once); the
    // other keys keep what the scan read.
    void twinsAmongManyOtherDevices()
    {
        // Two rows a second put the last of the 120,000 at 16:39:59, so the named devices' rows at
        // 20:00 and their twins at 21:00 come after all of them in time.
        m_db->createMeasurementTable(QStringLiteral("wiele"));
        m_db->exec(QStringLiteral("INSERT INTO wiele (DT, SENSOR, VALUE) SELECT '2024-03-01 00:00:00' + INTERVAL (seq DIV 2) SECOND,"
                                  " CONCAT('X_', seq), seq FROM seq_0_to_119999"));
        m_db->exec(QStringLiteral("INSERT INTO wiele (DT, SENSOR, VALUE) VALUES ('2024-03-01 20:00:00', 'A_1', 1),"
                                  " ('2024-03-01 20:00:00', 'B_1', 1), ('2024-03-01 20:00:00', 'C_1', 1),"
                                  " ('2024-03-01 20:00:00', 'D_1', 1), ('2024-03-01 20:00:00', 'E_1', 1),"
                                  " ('2024-03-01 20:00:00', 'F_''x', 1), ('2024-03-01 20:00:00', 'G_1', 1),"
                                  " ('2024-03-01 20:00:00', 'H_1', 1), ('2024-03-01 20:00:00', 'Ł_ż', 1),"
                                  " ('2024-03-01 21:00:00', 'a_1', 2), ('2024-03-01 21:00:00', 'c_1', 2),"
                                  " ('2024-03-01 21:00:00', 'e_1', 2), ('2024-03-01 21:00:00', 'g_1', 2),"
                                  " ('2024-03-01 21:00:00', 'h_1', 2), ('2024-03-01 21:00:00', 'ł_Ż', 2)"));
        PeriodStore store;
        store.reset(&m_devices, true);
        CountingObserver observer(m_devices.count());
        std::shared_ptr<ScannedRows> kept;
        QTemporaryDir folder;
        // The DT range shape is forced so that the scan passes every row of the period, the other
        // sensors' included; the exact row count below relies on that.
        FetchPeriodStreamed(
            m_conn, QStringLiteral("wiele"), store, test::at(2024, 3, 1, 0, 0, 0), test::at(2024, 3, 2, 0, 0, 0),
            std::make_shared<PeriodSpool>(folder.path(), store.deviceCount()), &observer, {},
            [&](std::shared_ptr<ScannedRows> rows) { kept = std::move(rows); }, PeriodScanShape::DtRange);
        QVERIFY(kept);
        for (int i = 0; i < m_devices.count(); ++i) {
            const QByteArray key = SensorKey(m_devices.at(i)).toUtf8();
            // Only these three keys have no second spelling in the table. The others must get 2
            // rows, one of each spelling, and must not be held by the scan.
            const bool twinned = !QByteArrayList{"B_1", "D_1", "F_'x"}.contains(key);
            QVERIFY2(kept->holds(i) == !twinned, key);
            QVERIFY2(store.summary(i).count == (twinned ? 2u : 1u), key);
        }
        // 120,000 rows plus 9 at 20:00 and 6 at 21:00, each read once; the extra statements for
        // twins are not counted here.
        QCOMPARE(observer.scanned, quint64(120015));
        // Integer division gives 29, so an estimate has to arrive at least about once in 4,096
        // rows.
        QVERIFY(observer.estimates >= 120015 / 4096);
        QVERIFY(!observer.estimateBelowRows);
    }

    // The estimate of a scan's rows: from the share of the period covered while rows come
    // in time order and the server's estimate of its range (else of its table), the lower.
    void scanEstimates_data()
    {
        QTest::addColumn<bool>("inOrder");
        QTest::addColumn<qint64>("nowAfterStart");
        QTest::addColumn<std::optional<quint64>>("rangeRows");
        QTest::addColumn<std::optional<quint64>>("tableRows");
        QTest::addColumn<quint64>("expected");
        // The empty optional stands for an estimate the server did not give, as distinct from an
        // estimate of 0.
        const std::optional<quint64> none, range(9000), table(20000);
        // 4,000 rows, two a second, over the first half of a period of 4,000 seconds.
        QTest::newRow("in time order") << true << qint64(5000) << range << none << quint64(8000);
        // Now is 1,999 seconds after the start, where the rows end. The time that can hold
        // readings is thus fully covered, and the estimate stays at 4,000 instead of doubling.
        QTest::newRow("period reaching past now") << true << qint64(1999) << none << none << quint64(4000);
        // Half the period covered would suggest 8,000 rows, but the table is estimated at 5,000,
        // and the lower figure wins.
        QTest::newRow("period reaching past the newest reading") << true << qint64(5000) << none
                                                                 << std::optional<quint64>(5000) << quint64(5000);
        // Out of time order the share covered says nothing, so the range's 9,000 is used and the
        // table's 20,000 only when the range is unknown.
        QTest::newRow("out of order: range") << false << qint64(5000) << range << table << quint64(9000);
        QTest::newRow("out of order: table") << false << qint64(5000) << none << table << quint64(20000);
        // With nothing to go by, the estimate falls back to the rows read so far.
        QTest::newRow("out of order: nothing known") << false << qint64(5000) << none << none << quint64(4000);
    }
    void scanEstimates()
    {
        QFETCH(bool, inOrder);
        QFETCH(qint64, nowAfterStart);
        QFETCH(std::optional<quint64>, rangeRows);
        QFETCH(std::optional<quint64>, tableRows);
        QFETCH(quint64, expected);
        // The end is inclusive, so start + 3999 makes a period of 4,000 seconds.
        const NaiveSeconds start = 1'700'000'000, end = start + 3999;
        ScanProgress progress(start, end, start + nowAfterStart, rangeRows, tableRows);
        QCOMPARE(progress.estimatedTotal(), 0ULL);
        // In order, i / 2 gives two rows a second from start to start + 1999. Otherwise odd rows
        // sit at start and even ones step back from end, so the time jumps with each row.
        for (int i = 0; i < 4000; ++i)
            progress.row(inOrder ? start + i / 2 : (i % 2 ? start : end - i / 2));
        QCOMPARE(progress.rows(), 4000ULL);
        // One percent is allowed, 80 rows for an expected 8,000. The subtraction is done in double
        // because an unsigned difference would wrap when the estimate is low.
        QVERIFY2(std::abs(double(progress.estimatedTotal()) - double(expected)) <= double(expected) / 100,
                 qPrintable(QString::number(progress.estimatedTotal())));
    }

    // The scan's CSV files appear in device order: after one that cannot be written, the
    // failure names it, the files before it are there and none after it.
    void scannedRowsFilesStopAtTheFirstFailure()
    {
        // Ten rows a minute for 4,000 minutes, under three days, so all lie inside the period. ELT
        // hands them to the keys in turn, with A_1 named twice, so each device has rows to write.
        m_db->createMeasurementTable(QStringLiteral("pliki"));
        m_db->exec(QStringLiteral("INSERT INTO pliki (DT, SENSOR, VALUE) SELECT '2024-03-01 00:00:00' + INTERVAL"
                                  " (seq DIV 10) MINUTE, ELT(1 + seq MOD 10, 'A_1', 'B_1', 'C_1', 'D_1', 'E_1',"
                                  " 'F_''x', 'G_1', 'H_1', 'Ł_ż', 'A_1'), seq FROM seq_0_to_39999"));
        PeriodStore store;
        store.reset(&m_devices, true);
        QTemporaryDir folder;
        QStringList paths;
        // Device 3 gets a path in a subfolder that is never created, so opening its file fails;
        // the other paths lead to the folder itself.
        for (int i = 0; i < m_devices.count(); ++i)
            paths << folder.filePath(QStringLiteral("%1/plik_%2.csv").arg(i == 3 ? "brak" : ".").arg(i));
        // The callback can run on the writing threads, so the list it appends to is guarded.
        std::mutex lock;
        std::vector<int> written;
        ScannedRowsCsv files(m_devices, paths, [&](int device) {
            const std::lock_guard<std::mutex> hold(lock);
            written.push_back(device);
        }, 3);
        FetchPeriodStreamed(m_conn, QStringLiteral("pliki"), store, test::at(2024, 3, 1, 0, 0, 0),
                            test::at(2024, 3, 31, 0, 0, 0),
                            std::make_shared<PeriodSpool>(folder.path(), store.deviceCount()), nullptr, {},
                            [&](std::shared_ptr<ScannedRows> rows) { files.start(std::move(rows)); });
        QString message;
        try {
            // A failure on a writing thread surfaces here as an exception on the calling thread;
            // if none came, the message would stay empty and the next check fail.
            files.finish();
        } catch (const AppError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(paths[3])), qPrintable(message));
        QCOMPARE(files.failedPath(), paths[3]);
        // Files of later devices may already be in work when number 3 fails, yet none of them may
        // be reported as written.
        QCOMPARE(written, (std::vector<int>{0, 1, 2}));
        // The spool was given the same folder, so the exact list also shows that neither it nor an
        // abandoned CSV has left an ordinary file there.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("plik_0.csv"), QStringLiteral("plik_1.csv"), QStringLiteral("plik_2.csv")}));
    }

    // A fetch that would pass its memory budget stops with a message naming the rows read
    // and keeps them, newest first and counted.
    void memoryBudget()
    {
        // 200,000 rows, one a second: even numbers go to A_1 and odd ones to B_1, 100,000 each.
        m_db->createMeasurementTable(QStringLiteral("duza"));
        m_db->exec(QStringLiteral("INSERT INTO duza (DT, SENSOR, VALUE) SELECT '2024-03-01 00:00:00' + INTERVAL seq SECOND,"
                                  " IF(seq MOD 2 = 0, 'A_1', 'B_1'), seq FROM seq_0_to_199999"));
        PeriodStore store;
        store.reset(&m_devices, true);
        const QDateTime start = test::at(2024, 3, 1, 0, 0, 0);
        const QDateTime end = test::at(2024, 3, 31, 0, 0, 0);
        QString message;
        try {
            // The budget is 4,194,304, about 21 for each of the 200,000 rows, too little to hold
            // them all, so the fetch has to stop partway.
            FetchPeriod(m_conn, QStringLiteral("duza"), store, start, end, nullptr, 4u << 20);
        } catch (const AppError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QStringLiteral("odczytano")) && message.contains(QStringLiteral("krótszy okres")),
                 qPrintable(message));
        // The searched text is 10 characters long with its space, so the position lands on the
        // first digit.
        const qsizetype at = message.indexOf(QStringLiteral("odczytano ")) + 10;
        // The number ends at the next ordinary space. Its thousands are grouped with no-break
        // spaces, which are removed before parsing; text that does not parse gives 0 and fails the
        // check below.
        const quint64 read = message.mid(at).section(QLatin1Char(' '), 0, 0).remove(QChar(0x00A0)).toULongLong();
        const auto &a = store.deviceRows(0).rows;
        QVERIFY(read > 0 && read < 200000);
        // Devices 0 and 1 are A_1 and B_1. The second A_1 at index 5 is left out, as its rows are
        // not further rows read from the table.
        QCOMPARE(quint64(a.size() + store.deviceRows(1).rows.size()), read);
        QVERIFY(std::is_sorted(a.begin(), a.end(), [](const StoredRow &x, const StoredRow &y) { return x.dt > y.dt; }));
        QCOMPARE(store.summary(0).count, quint32(a.size()));

        // The same fetch with the budget PeriodMemoryBudget gives must run to its end, which shows
        // that it was the small budget that stopped the first one.
        PeriodStore roomy;
        roomy.reset(&m_devices, true);
        FetchPeriod(m_conn, QStringLiteral("duza"), roomy, start, end, nullptr, PeriodMemoryBudget(0));
        QCOMPARE(roomy.deviceRows(1).rows.size(), std::size_t(100000));
    }

    // A failing statement ends the fetch with the server's message; the devices keep a
    // consistent state (rows newest first, statistics finished).
    void missingTable()
    {
        PeriodStore store;
        store.reset(&m_devices, true);
        QVERIFY_THROWS_EXCEPTION(AppError, FetchPeriod(m_conn, QStringLiteral("brak"), store,
                                                       test::at(2024, 1, 1, 0, 0, 0), test::at(2025, 1, 1, 0, 0, 0)));
        // Two grid rows are the heading and the single row of an empty device, the same state a
        // fetch that found no readings would leave.
        for (int i = 0; i < m_devices.count(); ++i)
            QCOMPARE(store.gridRowCount(i), 2);
    }
};

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPeriodFetch)
#include "tst_period_fetch.moc"
