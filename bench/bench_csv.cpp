// CSV export of 20 device tables and the summary after a fetch of 1,000,000 rows, against
// the mariadb client writing the same rows to a file in the same run.
#include "BenchLine.h"
#include "common/AppError.h"
#include "common/FileTimeStamp.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "history/CsvExport.h"
#include "history/PeriodStore.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvek;

namespace {

// The INSERT in run() spells out 20 in its DIV and MOD and also repeats the table name below, so a
// change here has to be made there too.
constexpr int kDevices = 20;
const QString kTable = QStringLiteral("pomiary");

// Takes its own copy, so the caller's list keeps the order of the runs. The list must not be
// empty; with three runs the middle one is index 1, and an even count would give the upper of the
// two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns the process's exit code: 1 for a missing server, a failed connection, a wrong row count
// or a failed client. An AppError passes through to main.
int run()
{
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_csv: no private database server (ORVEK_TEST_DB_*)\n");
        return 1;
    }
    test::TestDatabase database(QStringLiteral("bench_csv"));
    database.createMeasurementTable(kTable);
    // Twenty neighbouring seq values share one minute, one per device: seq 41 becomes HALA_T1 at
    // 00:02. That makes 50,000 rows per device, the last on 4 February at 17:19, well inside the
    // period queried below.
    database.exec(QStringLiteral(
        "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII,"
        " ALARMII, ALARM, TYPE)"
        " SELECT TIMESTAMP'2024-01-01 00:00:00' + INTERVAL (seq DIV 20) * 60 SECOND,"
        " CONCAT('HALA_T', seq MOD 20), IF(seq MOD 97 = 0, NULL, ROUND(20 + 10 * SIN(seq / 5000), 2)),"
        " '°C', 'temperatura', CONCAT('-', 40 + seq MOD 50),"
        " IF(seq MOD 17 = 0, 30.5, NULL), IF(seq MOD 17 = 0, 'H', NULL),"
        " IF(seq MOD 23 = 0, 35.25, NULL), IF(seq MOD 23 = 0, 'L', NULL),"
        " IF(seq MOD 101 = 0, 'C', NULL), 'pomiar' FROM seq_0_to_999999"));

    DeviceTable devices;
    for (int i = 0; i < kDevices; ++i) {
        DeviceRecord device;
        device.dev_group = QStringLiteral("HALA");
        // Group and name have to match the SENSOR texts of the INSERT (HALA_T0 to HALA_T19),
        // because the fetch looks rows up by the key made from them.
        device.dev_name = QStringLiteral("T%1").arg(i);
        device.dev_name_ext = QStringLiteral("Czujnik temperatury %1").arg(i);
        device.dev_decimal = 2;
        device.dev_val_unit = QStringLiteral("°C");
        device.dev_val_type = QStringLiteral("temperatura");
        devices.append(device);
    }

    CDataBase db;
    db.SetParameters(database.user(), database.password(), database.host(), database.name());
    if (db.Connect() != 0) {
        std::fprintf(stderr, "bench_csv: cannot connect\n");
        return 1;
    }
    const QDateTime start = makeNaive(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime end = makeNaive(QDate(2024, 12, 31), QTime(0, 0));
    PeriodStore store;
    store.reset(&devices, true);
    quint64 rows = 0;
    for (int i = 0; i < kDevices; ++i) {
        auto sink = store.deviceSink(i);
        rows += QueryPeriodRows(db, kTable, SensorKey(devices.at(i)), start, end, *sink);
    }
    // The exact count is required because the export and the client are compared on the same rows;
    // a partial fetch would flatter the export.
    if (rows != 1000000) {
        std::fprintf(stderr, "bench_csv: fetched %llu rows\n", static_cast<unsigned long long>(rows));
        return 1;
    }

    QTemporaryDir dir;
    const QString stamp = FileTimeStamp(naiveNow());
    std::vector<double> csv;
    // Only exportAll is timed. The fetch is already done, so database time is not part of csv_ms,
    // while the client's figure includes its queries.
    for (int runIndex = 0; runIndex < 3; ++runIndex) {
        QElapsedTimer timer;
        timer.start();
        exportAll(store, dir.path(), stamp);
        csv.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // The same 20 statements through the client, written to a file.
    QString statements;
    // The dates and the descending order repeat, as text, the period given to QueryPeriodRows
    // above; keep the two in step.
    for (int i = 0; i < kDevices; ++i)
        statements += QStringLiteral("SELECT * FROM %1 WHERE SENSOR = '%2' AND DT >= '2024-01-01 00:00:00'"
                                     " AND DT <= '2024-12-31 00:00:00' ORDER BY DT DESC;")
                          .arg(QuoteIdentifier(kTable), SensorKey(devices.at(i)));
    const QString cliOutput = dir.filePath(QStringLiteral("cli.txt"));
    std::vector<double> cli;
    for (int runIndex = 0; runIndex < 3; ++runIndex) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The client reads its password from this variable, which keeps it out of the argument
        // list.
        environment.insert(QStringLiteral("MYSQL_PWD"), database.password());
        client.setProcessEnvironment(environment);
        // The file is truncated at the start of a run, so the size check after the loop sees the
        // last run's output alone.
        client.setStandardOutputFile(cliOutput);
        QElapsedTimer timer;
        // Started before the process, so the client's start-up and login count in its time.
        timer.start();
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("-h127.0.0.1"),
                      QStringLiteral("-P%1").arg(database.port()), QStringLiteral("-u") + database.user(),
                      QStringLiteral("--quick"), QStringLiteral("--batch"), QStringLiteral("-D") + database.name(),
                      QStringLiteral("-e"), statements});
        // Waits at most ten minutes. A client that cannot start, crashes or exits with an error
        // ends the benchmark, so no failed run enters the median.
        if (!client.waitForFinished(600000) || client.exitStatus() != QProcess::NormalExit
            || client.exitCode() != 0) {
            std::fprintf(stderr, "bench_csv: mariadb client failed: %s\n",
                         client.readAllStandardError().constData());
            return 1;
        }
        cli.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // A rough lower bound of one byte per row, which catches a client that exits with 0 but wrote
    // next to nothing.
    if (QFileInfo(cliOutput).size() < 1000000) {
        std::fprintf(stderr, "bench_csv: client wrote too little\n");
        return 1;
    }

    const double csvMs = median(csv);
    const double cliMs = median(cli);
    printBench("csv_ms", csvMs, 1);
    printBench("csv_cli_ms", cliMs, 1);
    // Below 1 the export is faster than the client: 500 ms against 1000 ms prints 0.500.
    printBench("csv_ratio", csvMs / cliMs, 3);
    printBench("csv_store_bytes_per_row", double(store.memoryBytes()) / double(rows), 1);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // On Unix the application object takes over the environment's locale when it is constructed,
    // so the pin has to come after it.
    test::pinPolishLocale();
    try {
        return run();
    } catch (const AppError &error) {
        std::fprintf(stderr, "bench_csv: %s\n", error.what());
        return 1;
    }
}
