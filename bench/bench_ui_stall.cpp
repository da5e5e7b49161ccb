// How the window answers while long work runs, on a site's table: 10,000,000 rows of 9,997
// devices (every device once a minute), index on (SENSOR, DT), a 128 MB buffer pool. The
// main window as a user has it (live view, tables, chart), shown; a 10 ms timer on the
// window's thread notes the longest gap between two of its ticks:
//   ui_max_stall_fetch_ms  during a period fetch of about 5,000,000 rows, hand-over included
//   ui_max_stall_live_ms   during ten live passes, one after the other
//   ui_max_stall_ms        the larger of the two (goal: 50 ms)
//   ui_max_stall_summary_report_ms  during the summary report of the fetched rows: its
//                          pages are drawn on the worker, its chart (9,997 lines) is recorded
//                          on the window's thread in one step
//   fetch_stop_ms          from "Przerwij" during a fetch to the worker having ended (its
//                          rows handed over) and the server running no statement of the
//                          viewer (goal: 500 ms)
// ORVEK_BENCH_STALL_ROWS overrides the row count (for trying things out).
#include "BenchLine.h"
#include "SiteTable.h"
#include "SiteWindow.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "app/BackgroundTask.h"
#include "BenchPrompts.h"
#include "app/Prompts.h"
#include "app/TFMain.h"
#include "common/NaiveDateTime.h"
#include "historyview/ReportsTab.h"
#include "live/LiveUpdater.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace orvek;

namespace {

constexpr int DeviceCount = 9997;
const QString Table = QStringLiteral("pomiary");

// The longest gap between two ticks of a 10 ms timer on this thread.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_longestMs = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

void idleFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    bench::WaitUntil([&] { return clock.elapsed() >= ms; });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_ui_stall: no private database server (run scripts/bench)\n");
        return 1;
    }
    const qint64 rowCount = qEnvironmentVariableIntValue("ORVEK_BENCH_STALL_ROWS") > 0
        ? qEnvironmentVariableIntValue("ORVEK_BENCH_STALL_ROWS")
        : 10000000;
    bench::BenchPrompts prompts("bench_ui_stall");
    Prompts::install(&prompts);
    try {
        test::TestDatabase db(QStringLiteral("stall"));
        const QString pool = bench::ShrinkBufferPool(db);
        QElapsedTimer build;
        build.start();
        bench::CreateSiteTable(db, Table, DeviceCount, rowCount);
        db.exec(QStringLiteral("ALTER TABLE `%1` ADD KEY sensor_dt (SENSOR, DT)").arg(Table));
        db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));
        std::fprintf(stderr, "bench_ui_stall: %lld rows written in %s s\n", rowCount,
                     fixedText(double(build.elapsed()) / 1000, 1).c_str());

        QTemporaryDir folder;
        if (!bench::WriteSiteProgramFolder(folder.path(), db, Table, DeviceCount, "[View]\nRefresh=0\n"))
            throw std::runtime_error("cannot write the program folder");
        std::unique_ptr<TFMain> window = bench::OpenSiteWindow(folder.path());

        // (a) The first half of the table's minutes: about 5,000,000 rows.
        const qint64 minutes = (rowCount / 2 + DeviceCount - 1) / DeviceCount;
        const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
        window->reportsTab->setPeriodStart(start);
        window->reportsTab->setPeriodEnd(start.addSecs(minutes * 60 - 1));
        StallMeter meter;
        QElapsedTimer fetchClock;
        meter.start();
        fetchClock.start();
        window->GetDataButtonClick();
        bench::WaitUntil([&] { return !window->workRunning(); });
        // The views drawing what came (the chart's replot) count with the fetch.
        idleFor(1500);
        const double fetchStall = meter.stop();
        std::size_t rows = 0;
        for (int i = 0; i < window->store.deviceCount(); ++i)
            rows += std::size_t(window->store.gridRowCount(i) - 1);
        std::fprintf(stderr, "bench_ui_stall: fetch of about %zu rows in %s s\n", rows,
                     fixedText(double(fetchClock.elapsed()) / 1000, 1).c_str());

        // (b) Ten live passes.
        meter.start();
        for (int pass = 0; pass < 10; ++pass) {
            window->liveUpdater->refresh();
            bench::WaitUntil([&] { return !window->liveUpdater->passRunning(); });
        }
        idleFor(1500);
        const double liveStall = meter.stop();

        // (c) The summary report of what was fetched.
        QTemporaryDir reports;
        window->ReportsFolder = reports.path() + QLatin1Char('/');
        QElapsedTimer reportClock;
        meter.start();
        reportClock.start();
        window->SpeedButton2Click();
        bench::WaitUntil([&] { return !window->workRunning(); });
        const double reportStall = meter.stop();
        std::fprintf(stderr, "bench_ui_stall: summary report in %s s\n",
                     fixedText(double(reportClock.elapsed()) / 1000, 1).c_str());

        // Stop: a fetch well into its scan (the scan executing, not its EXPLAIN or prepare).
        auto scanRunning = [&db] {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                            " WHERE ID <> CONNECTION_ID() AND COMMAND = 'Execute'"
                                            " AND INFO LIKE 'SELECT %orvek_sensor%'"))
                != QStringLiteral("0");
        };
        window->GetDataButtonClick();
        QElapsedTimer scanning;
        scanning.start();
        bench::WaitUntil([&] { return scanRunning() || scanning.elapsed() > 60000; });
        idleFor(2000);
        QElapsedTimer stopClock;
        stopClock.start();
        window->StopWork();
        bench::WaitUntil([&] { return !window->workRunning() && !scanRunning(); });
        const double stopMs = double(stopClock.nsecsElapsed()) / 1e6;

        printBench("ui_max_stall_fetch_ms", fetchStall, 1);
        printBench("ui_max_stall_live_ms", liveStall, 1);
        printBench("ui_max_stall_ms", std::max(fetchStall, liveStall), 1);
        printBench("fetch_stop_ms", stopMs, 1);
        printBench("ui_max_stall_summary_report_ms", reportStall, 1);
        window.reset();
        bench::RestoreBufferPool(db, pool);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_ui_stall: %s\n", error.what());
        Prompts::install(nullptr);
        return 1;
    }
    Prompts::install(nullptr);
    return prompts.failed ? 1 : 0;
}
