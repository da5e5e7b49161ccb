// Period fetch at scale: 1,000,000 rows over 20 devices, against the private server.
//   fetch_ms             the whole fetch of all 20 devices (queries, store, statistics,
//                        chart lines, tables ready to show)
//   fetch_cli_ms         the mariadb client running the same 20 statements into /dev/null
//   fetch_ratio          fetch_ms / fetch_cli_ms
//   fetch_bytes_per_row  store memory (PeriodStore::memoryBytes) plus the chart's point
//                        data (QCPGraphData per point), per fetched row; the tables hold
//                        no per-row data
//   chart_replot_ms      one replot of those points at 1000 x 600 (median of 7); the
//                        readings drift slowly with a little noise, as sensors do
//   chart_replot_noise_ms the same with 1,000,000 points of pure noise over the whole
//                        value range (worst case: every pixel column a full-height stroke)
//   tables_build_ms      BuildDataTables for 9,997 devices, up to the first paint
#include "BenchLine.h"
#include "SiteTable.h"
#include "TestDatabase.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceColor.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "history/PeriodStore.h"
#include "historyview/PeriodCommands.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <qcustomplot.h>

using namespace orvek;

namespace {

// The row count is a multiple of the device count, so each device gets the same share: 1,000,000 /
// 20 = 50,000 readings. The insert in main and the noise chart both rely on this split.
constexpr int DeviceCount = 20;
constexpr int RowCount = 1000000;
const QString Table = QStringLiteral("pomiary");

// Flushed after each figure, so results already measured are not lost in a buffer if a later,
// longer step fails.
void print(const char *name, double value)
{
    printBench(name, value, 2);
    std::fflush(stdout);
}

// Runs the statements of all devices in one client process and returns the wall time, which
// therefore includes starting the process and connecting. A failed run returns -1, which main
// carries through to the printed ratio.
double cliMilliseconds(const test::TestDatabase &db, const QDateTime &start, const QDateTime &end)
{
    QString sql;
    const QString from = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString to = end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (int i = 0; i < DeviceCount; ++i)
        sql += QStringLiteral("SELECT * FROM `%1` WHERE SENSOR = 'G_D%2' AND DT >= '%3' AND DT <= '%4' ORDER BY DT DESC;\n")
                   .arg(Table).arg(i).arg(from, to);
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), db.password()); // kept off the command line
    client.setProcessEnvironment(env);
    // The rows are discarded by the system; through a pipe, the time would also include this
    // process reading and buffering them.
    client.setStandardOutputFile(QProcess::nullDevice());
    // The client accepts --no-defaults only as its first option; it keeps a user's option files
    // from changing the run. --quick passes rows on as they arrive instead of holding the whole
    // result in memory first.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--quick"), QStringLiteral("--batch"),
                     QStringLiteral("--protocol=TCP"), QStringLiteral("--host=127.0.0.1"),
                     QStringLiteral("--port=%1").arg(db.port()), QStringLiteral("--user=%1").arg(db.user()),
                     QStringLiteral("--database=%1").arg(db.name()), QStringLiteral("--execute=%1").arg(sql)};
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), args);
    // The wait is also false when the client could not be started or ran past ten minutes, so
    // those cases end here like a non-zero exit code.
    if (!client.waitForFinished(600000) || client.exitCode() != 0) {
        std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The chart must already be visible. Sorting the seven times and taking index 3 keeps one slow
// replot, such as the first, from setting the figure.
double medianReplotMilliseconds(TrendChart &chart)
{
    chart.plot()->setFixedSize(1000, 600);
    // Lets the resize take effect before timing, so its layout work is not counted in the first
    // replot.
    QApplication::processEvents();
    std::vector<double> replots;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer replot;
        replot.start();
        // An immediate refresh repaints the widget inside the call; a queued one would leave that
        // painting outside the timer.
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        replots.push_back(double(replot.nsecsElapsed()) / 1e6);
    }
    std::sort(replots.begin(), replots.end());
    return replots[replots.size() / 2];
}

double noiseReplotMilliseconds()
{
    TrendChart chart;
    const int perLine = RowCount / DeviceCount;
    for (int i = 0; i < DeviceCount; ++i) {
        chart.addLine(QStringLiteral("Czujnik %1").arg(i), DeviceColor(bench::SiteDevice(i)));
        std::vector<PeriodStore::Point> points(static_cast<std::size_t>(perLine));
        for (int k = 0; k < perLine; ++k)
            points[std::size_t(k)] = {1.7e9 + 10.0 * k, double((std::uint32_t(k * 20 + i) * 7919u) % 10000u) / 100.0};
        chart.setPoints(i, points);
    }
    chart.rescale();
    chart.show();
    return medianReplotMilliseconds(chart);
}

// The tab is shown and its pending events handled before the timer starts, so creating the window
// is not counted. The closing repaint is synchronous, which brings the first paint inside the
// measured time.
double tablesBuildMilliseconds()
{
    DeviceTable devices = bench::SiteDevices(9997);
    PeriodStore store;
    ReportsTab tab(store);
    tab.resize(1000, 700);
    tab.show();
    tab.pageControlData()->setCurrentIndex(0);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    tab.BuildDataTables(devices, true);
    QApplication::processEvents();
    tab.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_fetch: no private database server\n");
        return 1;
    }
    try {
        test::TestDatabase db(QStringLiteral("bench"));
        db.createMeasurementTable(Table);
        // seq MOD 20 picks the device and seq DIV 20 the 10-second step: seq 41 is G_D1 at
        // 00:00:20. The sequence includes its end, hence RowCount - 1, and the last reading falls
        // on 2024-01-06 18:53:10. Multiples of 50 leave only remainders 0 and 10, so just G_D0 and
        // G_D10 carry the 'H' alarm, and only G_D0 the 'C'; the NULL values, every 97th row, reach
        // all devices.
        db.exec(QStringLiteral(
            "INSERT INTO `%1` (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE)"
            " SELECT '2024-01-01 00:00:00' + INTERVAL (seq DIV %2) * 10 SECOND, CONCAT('G_D', seq MOD %2),"
            " IF(seq MOD 97 = 0, NULL, ROUND(20 + 8 * SIN((seq DIV %2) / 3000 + seq MOD %2) + ((seq * 7919) MOD 100) / 200, 2)),"
            " '°C', 'T', '-71',"
            " IF(seq MOD 50 = 0, 90.5, NULL), IF(seq MOD 50 = 0, 'H', NULL), NULL, NULL,"
            " IF(seq MOD 1000 = 0, 'C', NULL), 'pomiar'"
            " FROM seq_0_to_%3").arg(Table).arg(DeviceCount).arg(RowCount - 1));
        db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));

        DeviceTable devices = bench::SiteDevices(DeviceCount);
        CDataBase connection;
        if (!bench::ConnectToDatabase(db, Table, connection)) {
            std::fprintf(stderr, "bench_fetch: cannot connect\n");
            return 1;
        }

        // The tab holds on to the store, so the store is declared first and destroyed last.
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1000, 700);
        // Lines are added in device order, which lets the point count below use the device index
        // as the line index.
        for (const DeviceRecord &d : devices.records())
            tab.trendChart()->addLine(DeviceDisplayName(d, true), DeviceColor(d));
        tab.BuildDataTables(devices, true);
        const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime end = makeNaive(QDate(2024, 12, 31), QTime(23, 59, 59));
        // The fetch call takes no dates, so the period has to be set on the tab beforehand. It
        // matches the dates given to the client.
        tab.setPeriodStart(start);
        tab.setPeriodEnd(end);
        tab.show();
        QApplication::processEvents();

        FetchPeriodData(tab, connection, Table); // warms the server's buffer pool
        cliMilliseconds(db, start, end);

        // Best of three, the two taken in turns, so a busy moment of the machine does not
        // land on one side only.
        double fetchMs = 0;
        double cliMs = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            FetchPeriodData(tab, connection, Table);
            const double f = double(timer.nsecsElapsed()) / 1e6;
            const double c = cliMilliseconds(db, start, end);
            fetchMs = run == 0 ? f : std::min(fetchMs, f);
            // A failed client run stays the minimum as -1 whatever the other runs take, and the
            // ratio is then printed as -1 too.
            cliMs = run == 0 ? c : std::min(cliMs, c);
        }
        print("fetch_ms", fetchMs);
        print("fetch_cli_ms", cliMs);
        print("fetch_ratio", cliMs > 0 ? fetchMs / cliMs : -1);

        std::size_t rows = 0;
        std::size_t points = 0;
        for (int i = 0; i < DeviceCount; ++i) {
            // The grid counts one row more than the readings, so one is taken off per device.
            rows += std::size_t(store.gridRowCount(i) - 1);
            points += std::size_t(tab.trendChart()->pointCount(i));
        }
        const double bytes = double(store.memoryBytes()) + double(points) * sizeof(QCPGraphData);
        std::fprintf(stderr, "bench_fetch: %zu rows, %zu chart points\n", rows, points);
        // The lower bound of one row avoids dividing by zero when nothing was fetched.
        print("fetch_bytes_per_row", bytes / double(std::max<std::size_t>(rows, 1)));

        TrendChart &chart = *tab.trendChart();
        // Brings the chart's page to the front, so the replots are timed on a visible widget.
        tab.pageControlData()->setCurrentIndex(1);
        print("chart_replot_ms", medianReplotMilliseconds(chart));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_fetch: %s\n", error.what());
        return 1;
    }

    // These two need no database and run after the block above has released the fetched rows and
    // the tab, so that memory does not weigh on them.
    print("chart_replot_noise_ms", noiseReplotMilliseconds());
    print("tables_build_ms", tablesBuildMilliseconds());
    return 0;
}
