// Live pass on a big table: 9,997 devices with 1,000 rows each (9,997,000 rows, every
// device once a minute, so rows of all devices are interleaved in time as an acquisition
// writes them) against 4 rows each (39,988 rows), both with the primary key, the index on
// (SENSOR, DT) that the other live figures use and an index on DT, on a server whose buffer
// pool (128 MB) is smaller than the big table. The pass is the worker's half (with its
// cache of the table's indexes): the read of every device's newest row and its formatting.
// Median of 5 passes each, taken in turns.
//   live_pass_big_ratio        pass on the big table / pass on the small one
//   live_pass_big_ratio_fits   the same with a buffer pool that holds both tables (1 GB),
//                              to tell the reads from the server's memory from the work
//   live_pass_big_ratio_sensor_dt_only
//                              the same once the index on DT is dropped (informational:
//                              each device's newest row sits on its own leaf page of the
//                              index (SENSOR, DT), about 10,000 pages a pass, which a
//                              128 MB pool cannot keep, so the ratio stays far above 2)
// ORVEK_BENCH_LIVE_ROWS overrides the rows per device of the big table (for trying things out).
#include "BenchLine.h"
#include "SiteTable.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "live/LiveRefresh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvek;

namespace {

constexpr int kDevices = 9997;

DeviceTable generatedDevices()
{
    DeviceTable devices;
    for (int i = 0; i < kDevices; ++i) {
        DeviceRecord d;
        d.dev_group = QStringLiteral("G%1").arg(i % 7);
        d.dev_name = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        d.dev_name_ext = QStringLiteral("Czujnik pomiarowy %1").arg(i);
        d.dev_val_unit = QStringLiteral("°C");
        d.dev_decimal = 1 + i % 2;
        devices.append(d);
    }
    return devices;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A table of rowsPerDevice minutes of every device; both indexes are added after the rows,
// as one sorted build. The plain row-by-row insert is used: on MariaDB 10.11 the bulk load
// of an empty table (unique_checks = 0) took 65 s for the 10 million rows, this 41 s.
void writeTable(test::TestDatabase &db, const QString &table, int rowsPerDevice)
{
    QElapsedTimer timer;
    timer.start();
    bench::CreateMeasurementTable(db, table);
    db.exec(QStringLiteral(
                "INSERT INTO `%1` (DT, SENSOR, VALUE, UNIT, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM)"
                " SELECT TIMESTAMP'2024-02-03 10:00:00' + INTERVAL (seq DIV %2) MINUTE,"
                " CONCAT('G', (seq MOD %2) MOD 7, '_D', LPAD(seq MOD %2, 4, '0')),"
                " 20 + (seq MOD 97) / 10, '°C',"
                " IF(seq MOD 5 = 0, 0.5, NULL), IF(seq MOD 5 = 0, 'H', NULL),"
                " IF(seq MOD 11 = 0, -0.25, NULL), IF(seq MOD 11 = 0, 'L', NULL),"
                " IF(seq MOD 13 = 0, 'C', NULL)"
                " FROM seq_0_to_%3")
                .arg(table)
                .arg(kDevices)
                .arg(qint64(kDevices) * rowsPerDevice - 1));
    db.exec(QStringLiteral("ALTER TABLE `%1` ADD KEY sensor_dt (SENSOR, DT), ADD KEY dt (DT)").arg(table));
    db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(table));
    std::fprintf(stderr, "bench_live_big: %s: %lld rows written in %s s\n", qPrintable(table),
                 qint64(kDevices) * rowsPerDevice, fixedText(seconds(timer), 1).c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_live_big: no private database server (run scripts/bench)\n");
        return 1;
    }
    const int bigRows = qEnvironmentVariableIntValue("ORVEK_BENCH_LIVE_ROWS") > 0
        ? qEnvironmentVariableIntValue("ORVEK_BENCH_LIVE_ROWS")
        : 1000;
    try {
        const DeviceTable devices = generatedDevices();
        const QStringList keys = SensorKeys(devices);

        test::TestDatabase database(QStringLiteral("livebig"));
        const QString pool = database.scalar(QStringLiteral("SELECT @@innodb_buffer_pool_size"));
        const QString small = QStringLiteral("pomiary_small");
        const QString big = QStringLiteral("pomiary_big");
        writeTable(database, small, 4);
        writeTable(database, big, bigRows);
        database.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 134217728"));

        const ConnectionSettings settings = database.connectionSettings();
        CDataBase db;
        db.SetParameters(settings.user, settings.password, settings.host, settings.name);
        if (db.Connect() != 0)
            throw AppError(QStringLiteral("bench_live_big: cannot connect"));

        // One cache per table, as each live worker keeps its own.
        LatestRowsCache smallCache, bigCache;
        auto passMs = [&](const QString &table) {
            QElapsedTimer timer;
            timer.start();
            const std::vector<LiveRowValues> rows =
                ReadLiveRows(db, table, keys, devices, table == small ? &smallCache : &bigCache);
            if (rows.size() != std::size_t(kDevices))
                throw AppError(QStringLiteral("bench_live_big: a pass missed rows"));
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // Median pass on each table, after one pass each to settle the buffer pool.
        auto ratio = [&](double *smallMedian, double *bigMedian) {
            passMs(small);
            passMs(big);
            std::vector<double> smallMs, bigMs;
            for (int run = 0; run < 5; ++run) {
                smallMs.push_back(passMs(small));
                bigMs.push_back(passMs(big));
            }
            std::sort(smallMs.begin(), smallMs.end());
            std::sort(bigMs.begin(), bigMs.end());
            *smallMedian = smallMs[smallMs.size() / 2];
            *bigMedian = bigMs[bigMs.size() / 2];
            return *bigMedian / *smallMedian;
        };
        double smallMedian = 0, bigMedian = 0, smallFits = 0, bigFits = 0, smallOnly = 0, bigOnly = 0;
        const double bigRatio = ratio(&smallMedian, &bigMedian);
        // The big table's newest rows are those of the last minute: spot-check them against
        // the per-device statement.
        const std::vector<std::optional<MeasurementRow>> latest = QueryLatestRows(db, big, keys);
        for (int i = 0; i < kDevices; i += 97) {
            const std::optional<MeasurementRow> one = QueryLatestRow(db, big, keys.at(i));
            if (!one || !latest[std::size_t(i)] || one->DT != latest[std::size_t(i)]->DT
                || one->VALUE != latest[std::size_t(i)]->VALUE)
                throw AppError(QStringLiteral("bench_live_big: newest row of %1 differs").arg(keys.at(i)));
        }
        database.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 1073741824"));
        const double fitsRatio = ratio(&smallFits, &bigFits);
        database.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 134217728"));
        for (const QString &table : {small, big})
            database.exec(QStringLiteral("ALTER TABLE `%1` DROP KEY dt").arg(table));
        smallCache = bigCache = LatestRowsCache();
        const double onlyRatio = ratio(&smallOnly, &bigOnly);

        std::fprintf(stderr, "bench_live_big: pass on %d rows %s ms, on %lld rows %s ms; pool of 1 GB: %s ms, %s ms;"
                             " without the index on DT: %s ms, %s ms\n",
                     kDevices * 4, fixedText(smallMedian, 1).c_str(), qint64(kDevices) * bigRows,
                     fixedText(bigMedian, 1).c_str(), fixedText(smallFits, 1).c_str(), fixedText(bigFits, 1).c_str(),
                     fixedText(smallOnly, 1).c_str(), fixedText(bigOnly, 1).c_str());
        printBench("live_pass_small_ms", smallMedian, 1);
        printBench("live_pass_big_ms", bigMedian, 1);
        printBench("live_pass_big_ratio", bigRatio, 2);
        printBench("live_pass_big_ratio_fits", fitsRatio, 2);
        printBench("live_pass_big_ratio_sensor_dt_only", onlyRatio, 2);
        database.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(pool));
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_live_big: %s\n", e.what());
        return 1;
    }
    return 0;
}
