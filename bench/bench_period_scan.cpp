// Period fetch on a site-shaped table: 5,000,000 rows of 200 devices written as an
// acquisition writes them (every device once a minute, so a device's rows are spread over
// the whole table), on a server whose buffer pool (128 MB) is smaller than the table.
// Each figure is the viewer's fetch of the whole period divided by the mariadb client's
// one scan of the period (SELECT * ... WHERE DT BETWEEN, --quick, to /dev/null), measured
// in the same run, best of two taken in turns:
//   fetch_scan_ratio           index on (SENSOR, DT)
//   fetch_scan_ratio_dt_index  index on DT only
//   fetch_scan_ratio_pk_only   only the primary key
// and orvek-report on the same table (index on (SENSOR, DT)), all 200 devices:
//   report_all_scan_ratio      orvek-report, CSV and both reports, whole period / the scan
//                              (best of two taken in turns)
//   report_csv_peak_rss_mb     peak memory of orvek-report --csv, whole period
//   report_all_peak_rss_mb     peak memory of orvek-report, CSV and both reports
//   report_rss_growth          report_all_peak_rss_mb / the same on the first 1,000,000 rows
// ORVEK_BENCH_SCAN_ROWS overrides the row count (for trying things out).
#include "BenchLine.h"
#include "ClientScan.h"
#include "SiteTable.h"
#include "TestDatabase.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "history/PeriodStore.h"
#include "history/StoredRow.h"
#include "historyview/PeriodCommands.h"
#include "historyview/ReportsTab.h"
#include "historyview/TrendChart.h"
#include "config/DeviceColor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace orvek;

namespace {

constexpr int DeviceCount = 200;
const QString Table = QStringLiteral("pomiary");

void print(const char *name, double value)
{
    printBench(name, value, 2);
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

struct ChildRun {
    double seconds = -1;
    double peakMb = -1;
};

// Runs a program to its end with stdout and stderr thrown away; its own peak memory, as
// GNU time reports it (a child started straight from this process would count this
// process's memory too: Linux keeps the peak of the memory a child replaced by exec).
ChildRun runMeasured(const QStringList &command, const QString &peakFile)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peakFile} + command);
    ChildRun run;
    if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_period_scan: %s failed\n", qPrintable(command.join(QLatin1Char(' '))));
        return run;
    }
    run.seconds = seconds(timer);
    QFile peak(peakFile);
    if (peak.open(QIODevice::ReadOnly))
        run.peakMb = peak.readAll().trimmed().toDouble() / 1024.0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_period_scan: no private database server\n");
        return 1;
    }
    const int rowCount = qEnvironmentVariableIntValue("ORVEK_BENCH_SCAN_ROWS") > 0
        ? qEnvironmentVariableIntValue("ORVEK_BENCH_SCAN_ROWS")
        : 5000000;
    try {
        test::TestDatabase db(QStringLiteral("scan"));
        const QString pool = bench::ShrinkBufferPool(db);
        QElapsedTimer build;
        build.start();
        bench::CreateSiteTable(db, Table, DeviceCount, rowCount);
        std::fprintf(stderr, "bench_period_scan: %d rows written in %s s\n", rowCount, fixedText(seconds(build), 1).c_str());

        DeviceTable devices = bench::SiteDevices(DeviceCount);
        CDataBase connection;
        if (!bench::ConnectToDatabase(db, Table, connection)) {
            std::fprintf(stderr, "bench_period_scan: cannot connect\n");
            return 1;
        }
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1000, 700);
        for (const DeviceRecord &d : devices.records())
            tab.trendChart()->addLine(DeviceDisplayName(d, true), DeviceColor(d));
        tab.BuildDataTables(devices, true);
        const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime end = makeNaive(QDate(2025, 12, 31), QTime(23, 59, 59));
        tab.setPeriodStart(start);
        tab.setPeriodEnd(end);
        tab.show();
        QApplication::processEvents();

        struct Shape {
            const char *figure;
            const char *index; // added before the figure is taken
            const char *dropped; // removed before the next shape
        };
        const Shape shapes[] = {
            {"fetch_scan_ratio_pk_only", nullptr, nullptr},
            {"fetch_scan_ratio_dt_index", "ADD KEY dt (DT)", "DROP KEY dt"},
            {"fetch_scan_ratio", "ADD KEY sensor_dt (SENSOR, DT)", nullptr},
        };
        for (const Shape &shape : shapes) {
            if (shape.index)
                db.exec(QStringLiteral("ALTER TABLE `%1` %2").arg(Table, QString::fromLatin1(shape.index)));
            db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));
            double fetch = 0;
            double client = 0;
            for (int run = 0; run < 2; ++run) {
                const double c = bench::ClientScanSeconds(db, Table, start, end, 600000);
                QElapsedTimer timer;
                timer.start();
                FetchPeriodData(tab, connection, Table);
                const double f = seconds(timer);
                fetch = run == 0 ? f : std::min(fetch, f);
                client = run == 0 ? c : std::min(client, c);
            }
            std::size_t rows = 0;
            for (int i = 0; i < DeviceCount; ++i)
                rows += store.deviceRows(i).rows.size();
            std::fprintf(stderr, "bench_period_scan: %s: %zu rows, fetch %s s, client scan %s s\n", shape.figure,
                         rows, fixedText(fetch, 2).c_str(), fixedText(client, 2).c_str());
            print(shape.figure, client > 0 ? fetch / client : -1);
            if (shape.dropped)
                db.exec(QStringLiteral("ALTER TABLE `%1` %2").arg(Table, QString::fromLatin1(shape.dropped)));
        }
        // orvek-report on the same table, as cron runs it.
        QTemporaryDir work;
        const QString configDir = work.filePath(QStringLiteral("config"));
        const QString outDir = work.filePath(QStringLiteral("out"));
        QDir().mkpath(configDir);
        QDir().mkpath(outDir);
        if (!bench::WriteSiteProgramFolder(configDir, db, Table, DeviceCount, "[Reports]\nUser=Bench\n"))
            throw std::runtime_error("cannot write the report configuration");
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/orvek-report");
        qputenv("LC_ALL", "pl_PL.UTF-8");
        auto report = [&](const QStringList &what, const QDateTime &to) {
            QDir(outDir).removeRecursively();
            QDir().mkpath(outDir);
            const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            return runMeasured(QStringList{program, QStringLiteral("--config-dir"), configDir, QStringLiteral("--out"),
                                           outDir, QStringLiteral("--from"), start.toString(format),
                                           QStringLiteral("--to"), to.toString(format)} + what,
                               work.filePath(QStringLiteral("peak")));
        };
        const ChildRun csv = report({QStringLiteral("--csv")}, end);
        // Best of two taken in turns with the scan, as the fetch figures; the higher peak.
        double scan = -1;
        ChildRun all;
        for (int run = 0; run < 2; ++run) {
            const double c = bench::ClientScanSeconds(db, Table, start, end, 600000);
            const ChildRun a = report({}, end);
            scan = run == 0 ? c : std::min(scan, c);
            all.seconds = run == 0 ? a.seconds : std::min(all.seconds, a.seconds);
            all.peakMb = std::max(all.peakMb, a.peakMb);
        }
        // The first 1,000,000 rows: 5,000 minutes of 200 devices.
        const ChildRun small = report({}, start.addSecs(5000LL * 60 - 1));
        std::fprintf(stderr, "bench_period_scan: orvek-report --csv %s s, all %s s, all on 1M rows %s s, scan %s s\n",
                     fixedText(csv.seconds, 2).c_str(), fixedText(all.seconds, 2).c_str(),
                     fixedText(small.seconds, 2).c_str(), fixedText(scan, 2).c_str());
        print("report_all_scan_ratio", scan > 0 && all.seconds > 0 ? all.seconds / scan : -1);
        print("report_csv_peak_rss_mb", csv.peakMb);
        print("report_all_peak_rss_mb", all.peakMb);
        print("report_rss_growth", small.peakMb > 0 ? all.peakMb / small.peakMb : -1);
        QDir(outDir).removeRecursively();
        bench::RestoreBufferPool(db, pool);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_period_scan: %s\n", error.what());
        return 1;
    }
    return 0;
}
