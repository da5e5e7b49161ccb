// Alarm events of a site's period: 5,000,000 rows of 9,997 devices (bench/SiteTable.h: a
// warning every 50th row, a communication alarm every 1,000th), against the private server.
//   events_fetch_ms          the core fetch (FetchPeriod: statement, store, statistics and
//                            events), best of three
//   events_ms                finding the events of every device over the fetched rows
//   events_statistics_ms     the statistics' own pass over the same rows, for scale
//   events_fetch_overhead    events_ms against the fetch without them, in percent
//   events_count             the events found
//   events_list_ms           listing them for the "Zdarzenia" page by start (ListEvents,
//                            on the window's thread when the page is shown)
//   events_list_duration_ms  the same by duration
//   events_csv_mb_per_s      events_<stamp>.csv, written as the export writes it
//   summary_csv_mb_per_s     the summary file through the same cell-by-cell writer
//   follow_pass_ms           one pass of following the live view over the fetched period: a
//                            reading newer than its newest added to every device (statistics
//                            and events kept), best of three
// ORVEK_BENCH_EVENTS_ROWS overrides the row count (for trying things out).
#include "BenchLine.h"
#include "SiteTable.h"
#include "TestDatabase.h"
#include "common/NaiveDateTime.h"
#include "db/CDataBase.h"
#include "history/AlarmEvents.h"
#include "history/CsvExport.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"
#include "history/SummaryAccumulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace orvek;

namespace {

constexpr int DeviceCount = 9997;
const QString Table = QStringLiteral("zdarzenia");

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Work>
double bestOfThree(const Work &work)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = msSince(timer);
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Megabytes a second of writing `fileName` with `write`.
template <typename Write>
double megabytesPerSecond(const QString &fileName, const Write &write)
{
    const double ms = bestOfThree([&] { write(fileName); });
    return double(QFileInfo(fileName).size()) / 1e6 / (ms / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_events: no private database server\n");
        return 1;
    }
    try {
        const qint64 rowCount = qEnvironmentVariableIntValue("ORVEK_BENCH_EVENTS_ROWS") > 0
            ? qEnvironmentVariableIntValue("ORVEK_BENCH_EVENTS_ROWS")
            : 5000000;
        test::TestDatabase db(QStringLiteral("bench"));
        QElapsedTimer build;
        build.start();
        bench::CreateSiteTable(db, Table, DeviceCount, rowCount);
        db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));
        std::fprintf(stderr, "bench_events: %lld rows written in %.0f s\n", static_cast<long long>(rowCount),
                     msSince(build) / 1000);

        DeviceTable devices = bench::SiteDevices(DeviceCount);
        CDataBase connection;
        if (!bench::ConnectToDatabase(db, Table, connection)) {
            std::fprintf(stderr, "bench_events: cannot connect\n");
            return 1;
        }
        PeriodStore store;
        store.reset(&devices, true);
        const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime end = makeNaive(QDate(2025, 12, 31), QTime(23, 59, 59));
        FetchPeriod(connection, Table, store, start, end); // warms the server's buffer pool
        const double fetchMs = bestOfThree([&] { FetchPeriod(connection, Table, store, start, end); });

        std::size_t events = 0;
        const double eventsMs = bestOfThree([&] {
            events = 0;
            const AlarmTextIds texts(store.textPool());
            for (int i = 0; i < DeviceCount; ++i)
                events += FindAlarmEvents(store.deviceRows(i).rows, texts).size();
        });
        const double statisticsMs = bestOfThree([&] {
            const SummaryAccumulator::AlarmIds texts(store.textPool());
            for (int i = 0; i < DeviceCount; ++i) {
                const StoredRows &rows = store.deviceRows(i).rows;
                SummaryAccumulator accumulator;
                SensorSummary summary;
                accumulator.reset(summary);
                for (std::size_t r = 0; r < rows.size(); ++r)
                    accumulator.add(summary, rows[r], texts, r);
                accumulator.finish(summary, [](std::size_t) { return QString(); });
            }
        });
        printBench("events_fetch_ms", fetchMs, 0);
        printBench("events_ms", eventsMs, 1);
        printBench("events_statistics_ms", statisticsMs, 1);
        printBench("events_fetch_overhead", 100.0 * eventsMs / std::max(fetchMs - eventsMs, 1.0), 2);
        printBench("events_count", double(events), 0);
        printBench("events_list_ms", bestOfThree([&] { ListEvents(store); }), 1);
        printBench("events_list_duration_ms", bestOfThree([&] { ListEvents(store, EventOrder::Duration, true); }), 1);

        NaiveSeconds newest = 0;
        for (int i = 0; i < DeviceCount; ++i)
            if (!store.deviceRows(i).rows.empty())
                newest = std::max(newest, store.deviceRows(i).rows.front().dt);
        const QByteArray warning("H");
        printBench("follow_pass_ms", bestOfThree([&] {
                       newest += 60;
                       for (int i = 0; i < DeviceCount; ++i) {
                           PeriodRowFields row;
                           row.dt = newest;
                           row.value = float(i % 100);
                           if (i % 50 == 0)
                               row.alarmI = QByteArrayView(warning);
                           store.appendNewest(i, row);
                       }
                   }),
                   1);

        QTemporaryDir folder;
        printBench("events_csv_mb_per_s",
                   megabytesPerSecond(folder.filePath(QStringLiteral("events.csv")),
                                      [&](const QString &f) { writeEventsCsv(f, store); }),
                   1);
        printBench("summary_csv_mb_per_s",
                   megabytesPerSecond(folder.filePath(QStringLiteral("summary.csv")),
                                      [&](const QString &f) { writeSummaryCsv(f, store); }),
                   1);
        db.exec(QStringLiteral("DROP TABLE `%1`").arg(Table));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_events: %s\n", e.what());
        return 1;
    }
    return 0;
}
