// The largest site: 10,000,000 rows of 9,997 devices (every device once a minute, rows
// interleaved), indexes on (SENSOR, DT) and on DT, a 128 MB buffer pool. Ratios are taken
// against the mariadb client's one scan of the same period (SELECT * ... WHERE DT BETWEEN,
// --quick, to /dev/null), best of two taken in turns:
//   startup_9997_ms              process start -> live view filled, splash ended with Esc
//                                (a child process that starts as orvek-viewer does)
//   fetch_progress_first_ms      "Pobierz dane" -> the first share of the rows on the bar
//   fetch_scan_ratio_9997        the viewer's fetch of about 5,000,000 rows (the first half
//                                of the table) / the client's scan; with the (SENSOR, DT)
//                                and DT indexes, then _dt_index with only DT, then _pk_only
//   fetch_peak_rss_ratio         peak memory during a second fetch of the same period /
//                                memory after the first
//   sensor_report_9997_extra_mb  peak memory during the sensor report (9,997 pages) of the
//                                fetched period less the memory before it
//   report_all_scan_ratio_9997   orvek-report, CSV and both reports of the period / the scan
// ORVEK_BENCH_BIG_ROWS overrides the row count (for trying things out).
#include "BenchLine.h"
#include "ProcessMemory.h"
#include "ClientScan.h"
#include "SiteTable.h"
#include "SiteWindow.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "app/ErrorGuard.h"
#include "app/LightStyle.h"
#include "BenchPrompts.h"
#include "app/Prompts.h"
#include "app/TFIntro.h"
#include "app/TFMain.h"
#include "common/NaiveDateTime.h"
#include "historyview/ReportsTab.h"
#include "live/LiveUpdater.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unistd.h>

using namespace orvek;

namespace {

constexpr int DeviceCount = 9997;
const QString Table = QStringLiteral("pomiary");

double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Milliseconds since this process started (its start time in /proc).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields[19].toDouble(); // field 22 of the line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Peak resident memory since the last resetPeak(), in megabytes.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The child: starts as orvek-viewer does, ends the splash with Esc and prints the time from
// its process start to the live view filled by the first pass.
int runStartup(int argc, char **argv, const QString &folder)
{
    ReportUncaughtErrors();
    QApplication app(argc, argv);
    bench::BenchPrompts prompts("bench_big_site");
    Prompts::install(&prompts);
    ApplyLightStyle(app);
    InstallPolishQtTexts(app);
    TFMain main(folder);
    RunGuarded([&] { main.FormCreate(); });
    QPointer<TFMain> window(&main);
    auto *splash = new TFIntro([window] {
        if (window)
            window->ShowThenConnect();
    });
    // Filled: the first pass has put every device's reading in the view.
    double filledMs = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (main.RefreshTimeField->text().isEmpty())
            return;
        filledMs = msSinceProcessStart();
        QCoreApplication::exit(0);
    });
    watch.start(1);
    splash->show();
    QTimer::singleShot(0, splash, [splash] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(splash, &escape);
    });
    const int status = app.exec();
    Prompts::install(nullptr);
    std::printf("%s\n", fixedText(filledMs, 1).c_str());
    return status == 0 && filledMs > 0 && !prompts.failed ? 0 : 1;
}

// orvek-report's run to its end, output thrown away; seconds.
double reportSeconds(const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/orvek-report"), arguments);
    if (!process.waitForFinished(3600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("orvek-report failed");
    return secondsOf(timer);
}

double startupMs(const QString &folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), folder});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        throw std::runtime_error("start-up child failed");
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--startup")
        return runStartup(argc, argv, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_big_site: no private database server (run scripts/bench)\n");
        return 1;
    }
    const qint64 rowCount = qEnvironmentVariableIntValue("ORVEK_BENCH_BIG_ROWS") > 0
        ? qEnvironmentVariableIntValue("ORVEK_BENCH_BIG_ROWS")
        : 10000000;
    bench::BenchPrompts prompts("bench_big_site");
    Prompts::install(&prompts);
    try {
        test::TestDatabase db(QStringLiteral("bigsite"));
        const QString pool = bench::ShrinkBufferPool(db);
        QElapsedTimer build;
        build.start();
        bench::CreateSiteTable(db, Table, DeviceCount, rowCount);
        db.exec(QStringLiteral("ALTER TABLE `%1` ADD KEY sensor_dt (SENSOR, DT), ADD KEY dt (DT)").arg(Table));
        db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));
        std::fprintf(stderr, "bench_big_site: %lld rows written in %s s\n", rowCount, fixedText(secondsOf(build), 1).c_str());

        QTemporaryDir folder;
        if (!bench::WriteSiteProgramFolder(folder.path(), db, Table, DeviceCount, "[View]\nRefresh=0\n[Reports]\nUser=Bench\nAllCharts=1\n"))
            throw std::runtime_error("cannot write the program folder");
        const double startup = std::min(startupMs(folder.path()), startupMs(folder.path()));

        // The first half of the table's minutes: about 5,000,000 rows.
        const qint64 minutes = (rowCount / 2 + DeviceCount - 1) / DeviceCount;
        const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime end = start.addSecs(minutes * 60 - 1);

        std::unique_ptr<TFMain> window = bench::OpenSiteWindow(folder.path());
        window->reportsTab->setPeriodStart(start);
        window->reportsTab->setPeriodEnd(end);
        QProgressBar *bar = window->reportsTab->rowProgress();
        // A fetch through the window, to its rows shown; the time to the first share.
        auto fetch = [&](double *firstShareMs) {
            QElapsedTimer clock;
            clock.start();
            window->GetDataButtonClick();
            if (firstShareMs) {
                bench::WaitUntil([&] { return !window->workRunning() || (bar->maximum() > 0 && bar->value() > 0); });
                *firstShareMs = double(clock.nsecsElapsed()) / 1e6;
            }
            bench::WaitUntil([&] { return !window->workRunning(); });
            return secondsOf(clock);
        };
        auto rows = [&] {
            std::size_t n = 0;
            for (int i = 0; i < window->store.deviceCount(); ++i)
                n += std::size_t(window->store.gridRowCount(i) - 1);
            return n;
        };

        double firstShare = -1;
        fetch(&firstShare);
        const double afterFirst = rssMegabytes();
        resetPeak();
        const double secondFetch = fetch(nullptr);
        const double duringSecond = peakMegabytes();
        std::fprintf(stderr, "bench_big_site: %zu rows; fetch %s s; memory %s MB after the first fetch, %s MB peak during the second\n",
                     rows(), fixedText(secondFetch, 2).c_str(), fixedText(afterFirst, 0).c_str(),
                     fixedText(duringSecond, 0).c_str());

        QTemporaryDir reports;
        window->ReportsFolder = reports.path() + QLatin1Char('/');
        const double beforeReport = rssMegabytes();
        resetPeak();
        QElapsedTimer reportClock;
        reportClock.start();
        window->PfdButtonClick();
        bench::WaitUntil([&] { return !window->workRunning(); });
        const double duringReport = peakMegabytes();
        std::fprintf(stderr, "bench_big_site: sensor report in %s s, %s MB before, %s MB peak\n",
                     fixedText(secondsOf(reportClock), 1).c_str(), fixedText(beforeReport, 0).c_str(),
                     fixedText(duringReport, 0).c_str());
        QDir(reports.path()).removeRecursively();

        // orvek-report of the same period, CSV and both reports, as cron runs it.
        double reportRatio = -1;
        {
            const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            QTemporaryDir out;
            double best = 0, client = 0;
            for (int run = 0; run < 2; ++run) {
                const double c = bench::ClientScanSeconds(db, Table, start, end);
                if (c < 0)
                    throw std::runtime_error("mariadb client failed");
                const double r = reportSeconds({QStringLiteral("--config-dir"), folder.path(), QStringLiteral("--out"),
                                                out.path(), QStringLiteral("--from"), start.toString(format),
                                                QStringLiteral("--to"), end.toString(format)});
                QDir(out.path()).removeRecursively();
                QDir().mkpath(out.path());
                best = run == 0 ? r : std::min(best, r);
                client = run == 0 ? c : std::min(client, c);
            }
            std::fprintf(stderr, "bench_big_site: orvek-report %s s, client scan %s s\n", fixedText(best, 2).c_str(),
                         fixedText(client, 2).c_str());
            reportRatio = best / client;
        }

        struct Shape {
            const char *figure;
            const char *change; // made before the figure is taken
        };
        const Shape shapes[] = {
            {"fetch_scan_ratio_9997", nullptr},
            {"fetch_scan_ratio_9997_dt_index", "DROP KEY sensor_dt"},
            {"fetch_scan_ratio_9997_pk_only", "DROP KEY dt"},
        };
        std::vector<std::pair<const char *, double>> ratios;
        for (const Shape &shape : shapes) {
            if (shape.change) {
                db.exec(QStringLiteral("ALTER TABLE `%1` %2").arg(Table, QString::fromLatin1(shape.change)));
                db.exec(QStringLiteral("ANALYZE TABLE `%1`").arg(Table));
            }
            double best = 0, client = 0;
            for (int run = 0; run < 2; ++run) {
                const double c = bench::ClientScanSeconds(db, Table, start, end);
                if (c < 0)
                    throw std::runtime_error("mariadb client failed");
                const double f = fetch(nullptr);
                best = run == 0 ? f : std::min(best, f);
                client = run == 0 ? c : std::min(client, c);
            }
            std::fprintf(stderr, "bench_big_site: %s: %zu rows, fetch %s s, client scan %s s\n", shape.figure, rows(),
                         fixedText(best, 2).c_str(), fixedText(client, 2).c_str());
            ratios.emplace_back(shape.figure, best / client);
        }
        window.reset();

        printBench("startup_9997_ms", startup, 1);
        printBench("fetch_progress_first_ms", firstShare, 1);
        for (const auto &[figure, ratio] : ratios)
            printBench(figure, ratio, 2);
        printBench("report_all_scan_ratio_9997", reportRatio, 2);
        printBench("fetch_peak_rss_ratio", afterFirst > 0 ? duringSecond / afterFirst : -1, 2);
        printBench("sensor_report_9997_extra_mb", duringReport - beforeReport, 1);
        bench::RestoreBufferPool(db, pool);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_big_site: %s\n", error.what());
        Prompts::install(nullptr);
        return 1;
    }
    Prompts::install(nullptr);
    return prompts.failed ? 1 : 0;
}
