// Database query costs against the private server:
//   latest row of 9,997 devices: group-wise read vs one query per device;
//   1,000,000 period rows (20 devices x 50,000) read into a compact store vs the mariadb
//   client (--quick --batch) running the same statements.
#include "BenchLine.h"
#include "common/LocaleRules.h"
#include "config/DeviceTable.h"
#include "history/PeriodStore.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <vector>

using namespace orvek;

namespace {

// The INSERT into live spells this out as seq_0_to_9996; change both together, or the found count
// no longer matches.
constexpr int LiveDevices = 9997;
constexpr int PeriodDevices = 20;
constexpr int RowsPerDevice = 50000;

// Three decimals, because the ratios go through here as well: 0.042 would shrink to 0.04 with two.
void print(const char *name, double value)
{
    printBench(name, value, 3);
    std::fflush(stdout);
}

// Has to give the same text as CONCAT('Grupa_', s.seq) in both INSERTs, since all lookups by
// sensor use it.
QString sensor(int i) { return QStringLiteral("Grupa_%1").arg(i); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_db_queries: no private server\n");
        return 1;
    }
    test::TestDatabase db(QStringLiteral("bq"));
    db.createMeasurementTable(QStringLiteral("live"));
    // Five rows per device, a minute apart, 49,985 in all. The newest has r.seq = 4, and seconds
    // differ between devices, so there is no single latest time to look for: device 18 has its
    // newest row at 00:04:18, with an alarm because 18 is divisible by 9.
    db.exec(QStringLiteral(
        "INSERT INTO live (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, ALARM, TYPE)"
        " SELECT '2024-01-01' + INTERVAL (r.seq * 60 + s.seq % 50) SECOND, CONCAT('Grupa_', s.seq),"
        "  20 + (s.seq % 17) / 4, '°C', 'T', '-70', IF(r.seq = 4 AND s.seq % 9 = 0, 0.5, NULL),"
        "  IF(r.seq = 4 AND s.seq % 9 = 0, 'H', NULL), NULL, 'pomiar'"
        " FROM seq_0_to_9996 s JOIN seq_0_to_4 r"));
    db.createMeasurementTable(QStringLiteral("okres"));
    // A row every 30 seconds for 50,000 steps, so the data ends on 18 January at 08:39:30. The
    // sequence ends are one less than the constants because they start at 0.
    db.exec(QStringLiteral(
        "INSERT INTO okres (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, ALARM, TYPE)"
        " SELECT '2024-01-01' + INTERVAL (r.seq * 30) SECOND, CONCAT('Grupa_', s.seq),"
        "  ROUND(20 + 5 * SIN(r.seq / 500), 2), '°C', 'T', CONCAT('-', 60 + r.seq % 30),"
        "  IF(r.seq % 97 = 0, 0.8, NULL), IF(r.seq % 97 = 0, 'H', NULL), IF(r.seq % 1009 = 0, 'C', NULL), 'pomiar'"
        " FROM seq_0_to_%1 s JOIN seq_0_to_%2 r")
                .arg(PeriodDevices - 1)
                .arg(RowsPerDevice - 1));

    CDataBase conn;
    const ConnectionSettings s = db.connectionSettings(QStringLiteral("live"));
    // Only user, password, host and database name are taken from the settings, so the one
    // connection serves both tables.
    conn.SetParameters(s.user, s.password, s.host, s.name);
    if (conn.Connect() != 0) {
        std::fprintf(stderr, "bench_db_queries: cannot connect\n");
        return 1;
    }

    QStringList keys;
    for (int i = 0; i < LiveDevices; ++i)
        keys << sensor(i);
    QueryLatestRows(conn, QStringLiteral("live"), keys); // warm-up
    QElapsedTimer timer;
    timer.start();
    // One call for all keys, timed after an untimed identical call so that the first read of the
    // table is not charged to it.
    const auto grouped = QueryLatestRows(conn, QStringLiteral("live"), keys);
    const double groupedMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    int found = 0;
    // One query per device on the same connection, 9,997 in a row; has_value() adds 1 for a device
    // whose row was found.
    for (const QString &key : keys)
        found += QueryLatestRow(conn, QStringLiteral("live"), key).has_value();
    const double perKeyMs = timer.nsecsElapsed() / 1e6;
    // Both ways must find a row for all devices, otherwise their times do not compare. A
    // difference is reported on stderr and the figures are still printed.
    if (found != LiveDevices || std::count_if(grouped.begin(), grouped.end(), [](auto &r) { return r.has_value(); }) != found)
        std::fprintf(stderr, "bench_db_queries: latest rows differ\n");
    print("db_latest_rows_ms", groupedMs);
    print("db_latest_per_key_ms", perKeyMs);
    print("db_latest_ratio", groupedMs / perKeyMs);

    // The period starts a day before the first row and ends long after the last, so all of okres
    // qualifies. The client's statements below repeat these dates as text.
    const QDateTime start = makeNaive(QDate(2023, 12, 31), QTime(0, 0));
    const QDateTime end = makeNaive(QDate(2025, 1, 1), QTime(0, 0));
    DeviceTable devices;
    for (int i = 0; i < PeriodDevices; ++i) {
        DeviceRecord device;
        device.dev_group = QStringLiteral("Grupa");
        device.dev_name = QString::number(i);
        device.dev_name_ext = QStringLiteral("Czujnik %1").arg(i);
        device.dev_decimal = 2;
        device.dev_val_unit = QStringLiteral("°C");
        devices.append(device);
    }
    PeriodStore store;
    // Resets the store first, so that repeated runs do the same work instead of piling rows onto
    // the previous ones. The sum of the queries' row counts is returned for the check in the loop.
    const auto fetchAll = [&] {
        store.reset(&devices, true);
        quint64 total = 0;
        for (int i = 0; i < PeriodDevices; ++i) {
            auto sink = store.deviceSink(i);
            total += QueryPeriodRows(conn, QStringLiteral("okres"), sensor(i), start, end, *sink);
        }
        return total;
    };

    QString statements;
    for (int i = 0; i < PeriodDevices; ++i)
        statements += QStringLiteral("SELECT * FROM okres WHERE SENSOR = '%1' AND DT >= '2023-12-31 00:00:00'"
                                     " AND DT <= '2025-01-01 00:00:00' ORDER BY DT DESC;")
                          .arg(sensor(i));
    // Runs all 20 statements in one client process and returns the milliseconds from just before
    // its start to its end, so start-up and login are included.
    const auto runClient = [&] {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), db.password());
        cli.setProcessEnvironment(environment);
        // The rows are still received and formatted as text, but no disk writing is added to the
        // client's time.
        cli.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        cli.start(QStringLiteral("mariadb"),
                  {QStringLiteral("--no-defaults"), QStringLiteral("--quick"), QStringLiteral("--batch"),
                   QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(db.port()),
                   QStringLiteral("-u%1").arg(db.user()), db.name(), QStringLiteral("-e"), statements});
        // -1 waits without a time limit.
        cli.waitForFinished(-1);
        if (cli.exitCode() != 0)
            std::fprintf(stderr, "bench_db_queries: mariadb client failed\n");
        return clock.nsecsElapsed() / 1e6;
    };

    // Alternating runs, best of three each, so both sides meet the same load.
    double ourMs = 1e18, cliMs = 1e18;
    fetchAll(); // warm-up
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        const quint64 total = fetchAll();
        ourMs = std::min(ourMs, timer.nsecsElapsed() / 1e6);
        if (total != quint64(PeriodDevices) * RowsPerDevice)
            std::fprintf(stderr, "bench_db_queries: %llu period rows\n", static_cast<unsigned long long>(total));
        // The minimum is taken separately for each side, so the two best times may come from
        // different runs.
        cliMs = std::min(cliMs, runClient());
    }
    print("db_period_1m_ms", ourMs);
    print("db_period_1m_cli_ms", cliMs);
    // Below 1 means that filling the store takes less time than the client needs to print the same
    // rows.
    print("db_period_1m_ratio", ourMs / cliMs);
    return 0;
}
