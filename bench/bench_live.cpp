// Live view at full scale: building the rows of 9,997 devices, and one refresh pass read
// with group-wise queries against one query per device.
#include "BenchLine.h"
#include "ProcessMemory.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "live/LiveRefresh.h"
#include "live/LiveRowFormat.h"
#include "live/LiveView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvek;

namespace {

// Fills a measurement table on the private database server, shows a LiveView of the same generated
// devices, then times ways of reading the newest rows into its model. Device i, key i and model
// row i stand for the same device throughout, so both ways of reading can write to one model. The
// order of the passes matters: the last group-wise pass runs right after the per-device one and
// compares the two. A missing server, a failed connection or differing rows end the run with exit
// code 1.
constexpr int kDevices = 9997;
// The INSERT in main splits one running number by this: seq DIV 4 is the device and seq MOD 4 the
// minute. The last number, 39987, gives device 9996 and minute 3, so G0_D9996 at 10:03, that
// device's newest row.
constexpr int kRowsPerDevice = 4;

// Flushes after each figure, so the ones already measured are out even if a later, slower step
// fails.
void print(const char *name, double value)
{
    printBench(name, value, 3);
    std::fflush(stdout);
}

// The group (i % 7) and the zero-padded name must match the CONCAT and LPAD of the INSERT in main,
// or the keys find no rows. Four digits are enough up to device 9999; beyond that LPAD would cut
// the number while arg() would not.
DeviceTable generatedDevices()
{
    DeviceTable devices;
    const QStringList units{QStringLiteral("°C"), QStringLiteral("%"), QStringLiteral("bar")};
    for (int i = 0; i < kDevices; ++i) {
        DeviceRecord d;
        d.dev_group = QStringLiteral("G%1").arg(i % 7);
        d.dev_name = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        d.dev_name_ext = QStringLiteral("Czujnik pomiarowy %1").arg(i);
        d.dev_val_unit = units.at(i % units.size());
        d.dev_decimal = 1 + i % 2;
        d.dev_project = QStringLiteral("Projekt %1").arg(i % 5);
        d.dev_stage = QStringLiteral("Etap %1").arg(i % 3);
        devices.append(d);
    }
    return devices;
}

// Runs the pass and takes the middle of the sorted times, so one slow run does not move the
// figure: with 3 runs that is times[1]. An even count would give the upper of the two middle
// times. runs must be at least 1, since an empty list has no middle element.
template <typename Pass>
double medianMs(int runs, Pass pass)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        pass();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_live: no private database server (run scripts/bench)\n");
        return 1;
    }
    try {
        const DeviceTable devices = generatedDevices();
        const QStringList keys = SensorKeys(devices);

        test::TestDatabase database(QStringLiteral("benchlive"));
        database.createMeasurementTable();
        // Rows k of device d: newest last; a few alarms and exceeds spread over the devices.
        database.exec(QStringLiteral(
            "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM)"
            " SELECT TIMESTAMP'2024-02-03 10:00:00' + INTERVAL (seq MOD %1) MINUTE,"
            " CONCAT('G', (seq DIV %1) MOD 7, '_D', LPAD(seq DIV %1, 4, '0')),"
            " 20 + (seq MOD 97) / 10, 'u',"
            " IF(seq MOD 5 = 0, 0.5, NULL), IF(seq MOD 5 = 0, 'H', NULL),"
            " IF(seq MOD 11 = 0, -0.25, NULL), IF(seq MOD 11 = 0, 'L', NULL),"
            " IF(seq MOD 13 = 0, 'C', NULL)"
            " FROM seq_0_to_%2")
                          .arg(kRowsPerDevice)
                          .arg(kDevices * kRowsPerDevice - 1));
        // Keys of devices that are not configured, as a real table holds.
        database.exec(QStringLiteral(
            "INSERT INTO pomiary (DT, SENSOR, VALUE) SELECT TIMESTAMP'2024-02-03 09:00:00' + INTERVAL seq SECOND,"
            " CONCAT('X_', seq MOD 500), 1 FROM seq_0_to_19999"));
        // Brings the index statistics up to date after the bulk inserts, so the server plans the
        // timed queries from the real row counts.
        database.exec(QStringLiteral("ANALYZE TABLE pomiary"));

        // Building: model and widget, shown.
        const double rssBefore = rssMegabytes();
        QElapsedTimer buildTimer;
        buildTimer.start();
        auto *view = new LiveView(nullptr);
        view->build(devices, true);
        view->resize(1280, 800);
        view->show();
        // An unexposed view only earns a warning. The build figure is still printed, but it may
        // then lack the first painting.
        if (!QTest::qWaitForWindowExposed(view))
            std::fprintf(stderr, "bench_live: the view was not exposed\n");
        QCoreApplication::processEvents();
        // Read after the events are processed, so the figure covers construction, build, layout
        // and the first painting, not just build().
        const double buildMs = double(buildTimer.nsecsElapsed()) / 1e6;
        const double rssGrowth = rssMegabytes() - rssBefore;
        print("live_build_ms", buildMs);
        print("live_build_rss_mb", rssGrowth);

        const ConnectionSettings settings = database.connectionSettings();
        CDataBase db;
        db.SetParameters(settings.user, settings.password, settings.host, settings.name);
        if (db.Connect() != 0)
            throw AppError(QStringLiteral("bench_live: cannot connect"));
        LiveViewModel &model = view->model();

        RefreshLiveView(db, settings.table, keys, model); // fills the rows once
        // The table no longer changes and the rows are already filled, so these passes measure
        // reading and comparing. Events are processed inside the timed step to count any
        // repainting a pass causes.
        const double passMs = medianMs(3, [&] {
            RefreshLiveView(db, settings.table, keys, model);
            QCoreApplication::processEvents();
        });
        // One statement per device, 9,997 in each run, with the same formatting and event
        // processing as a live view needs, so that the ratio below compares like with like.
        const double perDeviceMs = medianMs(3, [&] {
            for (int i = 0; i < devices.count(); ++i)
                model.setValues(i, LiveRowFromMeasurement(devices.at(i), QueryLatestRow(db, settings.table, keys.at(i))));
            QCoreApplication::processEvents();
        });
        // The query alone, its result dropped: set against live_pass_ms it shows how much of a
        // pass goes to formatting and the model.
        const double queryMs = medianMs(3, [&] { QueryLatestRows(db, settings.table, keys); });
        print("live_pass_ms", passMs);
        print("live_query_ms", queryMs);
        print("live_pass_per_device_ms", perDeviceMs);
        // Below 1 the group-wise pass is the faster one; 50 ms against 500 ms, for example, gives
        // 0.1.
        print("live_pass_ratio", passMs / perDeviceMs);

        // Both ways must give the same rows: a group-wise pass after the per-device one changes nothing.
        const int differing = RefreshLiveView(db, settings.table, keys, model);
        // The figures are already printed by now, so a mismatch shows in the exit code and on
        // stderr, not as missing output.
        if (differing != 0) {
            std::fprintf(stderr, "bench_live: %d rows differ between the two ways of reading\n", differing);
            return 1;
        }
        delete view;
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_live: %s\n", e.what());
        return 1;
    }
    return 0;
}
