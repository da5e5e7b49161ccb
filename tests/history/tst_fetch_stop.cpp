// The period fetch on a worker thread and its stop, driven with plain threads (no event
// loop), so that a ThreadSanitizer build can check them.
#include "FaultRelay.h"
#include "db/CDataBase.h"
#include "db/ServerSetAside.h"
#include "history/PeriodFetch.h"
#include "history/PeriodFetchJob.h"
#include "history/PeriodStore.h"
#include "history/SummaryColumns.h"
#include "history/StoredRow.h"
#include "StoreFixture.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

using namespace orvek;

namespace {

constexpr int DeviceCount = 10;
constexpr int RowCount = 20000;

QDateTime naive(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso) + QLatin1Char('Z'), Qt::ISODate);
}

// Rows of every device newest first, statistics and chart points from the same rows.
void verifyConsistent(const PeriodFetchOutcome &outcome)
{
    const PeriodStore &store = *outcome.store;
    quint64 rows = 0;
    for (int i = 0; i < store.deviceCount(); ++i) {
        const StoredRows &deviceRows = store.deviceRows(i).rows;
        rows += deviceRows.size();
        QCOMPARE(store.gridRowCount(i), int(std::max<std::size_t>(deviceRows.size(), 1)) + 1);
        QVERIFY(std::is_sorted(deviceRows.begin(), deviceRows.end(),
                               [](const StoredRow &a, const StoredRow &b) { return a.dt > b.dt; }));
        const std::size_t withValue = std::size_t(std::count_if(
            deviceRows.begin(), deviceRows.end(), [](const StoredRow &r) { return r.flags & StoredRow::HasValue; }));
        QCOMPARE(std::size_t(store.summary(i).count), withValue);
        QCOMPARE(outcome.chartPoints[std::size_t(i)].size(), withValue);
    }
    QCOMPARE(outcome.rowCount, rows);
}

template <typename T>
bool readyWithin(std::future<T> &future, int ms)
{
    return future.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

} // namespace

class TestFetchStop : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    CDataBase m_login;
    DeviceTable m_devices;
    const QDateTime m_start = naive("2024-03-01T00:00:00");
    const QDateTime m_end = naive("2024-03-02T00:00:00");

    // Statements of the fetch (its scan) that the server still runs on the test database
    // (other tests may be fetching from theirs at the same time).
    int runningScans()
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                    " WHERE ID <> CONNECTION_ID() AND DB = '%1' AND INFO LIKE '%orvek_sensor%'")
                         .arg(m_db->name()))
            .toInt();
    }
    // Connections to the test database other than the fixture's own.
    int otherConnections()
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                    " WHERE ID <> CONNECTION_ID() AND DB = '%1'")
                         .arg(m_db->name()))
            .toInt();
    }
    bool settles(const std::function<bool()> &condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 3000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server");
        m_db = std::make_unique<test::TestDatabase>(QStringLiteral("stop"));
        m_db->createMeasurementTable();
        m_db->exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT)"
                                  " SELECT '2024-03-01 00:00:00' + INTERVAL seq SECOND, CONCAT('G_', seq MOD %1),"
                                  " IF(seq MOD 7 = 0, NULL, seq), 'mm' FROM seq_0_to_%2")
                       .arg(DeviceCount)
                       .arg(RowCount - 1));
        // The same rows, read slowly: a scan that a stop has to end on the server.
        m_db->exec(QStringLiteral("CREATE VIEW wolna AS SELECT * FROM pomiary WHERE SLEEP(0.0005) = 0"));
        const ConnectionSettings s = m_db->connectionSettings();
        m_login.SetParameters(s.user, s.password, s.host, s.name);
        for (int i = 0; i < DeviceCount; ++i)
            m_devices.append(test::device(QStringLiteral("G"), QString::number(i), QStringLiteral("Czujnik %1").arg(i), 1));
    }
    void init() { test::pinPolishLocale(); }

    // A fetch on a worker thread fills a store of its own with what the same fetch on this
    // thread gives, and closes its connection.
    void workerFetchMatchesDirectFetch()
    {
        PeriodFetchJob job(m_login, QStringLiteral("pomiary"), m_devices, false, m_start, m_end, 0);
        std::future<PeriodFetchOutcome> running = std::async(std::launch::async, [&job] { return job.run(); });
        // Progress is read while the worker writes it.
        while (!readyWithin(running, 1))
            QVERIFY(job.progress().stepsDone.load() <= DeviceCount);
        const PeriodFetchOutcome outcome = running.get();
        QVERIFY(!outcome.stopped);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.rowCount, quint64(RowCount));
        QCOMPARE(job.progress().stepsDone.load(), DeviceCount);
        verifyConsistent(outcome);

        CDataBase direct;
        direct.CopyParameters(m_login);
        QCOMPARE(direct.Connect(), 0);
        PeriodStore expected;
        expected.reset(&m_devices, false);
        FetchPeriod(direct, QStringLiteral("pomiary"), expected, m_start, m_end);
        for (int i = 0; i < DeviceCount; ++i) {
            QCOMPARE(outcome.store->gridRowCount(i), expected.gridRowCount(i));
            for (int r : {1, expected.gridRowCount(i) - 1})
                for (int c = 0; c < PeriodStore::GridColumnCount; ++c)
                    QCOMPARE(outcome.store->gridCell(i, r, c), expected.gridCell(i, r, c));
            for (int c = 0; c < kSummaryColumnCount; ++c)
                QCOMPARE(outcome.store->summaryCell(i + 1, c), expected.summaryCell(i + 1, c));
        }
        direct.Disconnect();
        QVERIFY(settles([this] { return otherConnections() == 0; }));
    }

    // A stop in the middle of the scan ends the server's statement (not only the reading of
    // its rows), keeps the rows read so far in order and counted, and leaves no connection.
    void stopDuringScanEndsStatementAndKeepsRows()
    {
        auto job = std::make_unique<PeriodFetchJob>(m_login, QStringLiteral("wolna"), m_devices, false, m_start,
                                                    m_end, 0);
        std::future<PeriodFetchOutcome> running = std::async(std::launch::async, [&job] { return job->run(); });
        QVERIFY(settles([&job] { return job->progress().partsDone.load() >= 200; }));
        QCOMPARE(runningScans(), 1);
        QElapsedTimer sinceStop;
        sinceStop.start();
        // Two stop requests at once, from two threads.
        std::thread other([&job] { job->requestStop(); });
        job->requestStop();
        other.join();
        // Reading out the whole slow scan would take about ten seconds.
        QVERIFY(readyWithin(running, 3000));
        const qint64 stopMs = sinceStop.elapsed();
        const PeriodFetchOutcome outcome = running.get();
        job.reset(); // waits for the stop's own connection
        QVERIFY(outcome.stopped);
        QVERIFY(!outcome.error);
        QVERIFY(outcome.rowCount >= 200);
        QVERIFY(outcome.rowCount < quint64(RowCount));
        QCOMPARE(outcome.store->deviceCount(), DeviceCount);
        verifyConsistent(outcome);
        QVERIFY(settles([this] { return runningScans() == 0 && otherConnections() == 0; }));
        qInfo("stopped after %lld ms with %llu rows", stopMs, outcome.rowCount);
    }

    // A login limited to one or two connections: the stop still ends the fetch soon (with
    // no connection left for KILL QUERY, the fetch's link is cut instead).
    void stopWorksUnderAConnectionLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }
    void stopWorksUnderAConnectionLimit()
    {
        QFETCH(int, limit);
        const QString user = QStringLiteral("%1_lim%2").arg(m_db->name().left(16)).arg(limit);
        m_db->exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY 'Limit-1'"
                                  " WITH MAX_USER_CONNECTIONS %2; GRANT SELECT ON `%3`.* TO '%1'@'127.0.0.1'")
                       .arg(user)
                       .arg(limit)
                       .arg(m_db->name()));
        CDataBase login;
        login.SetParameters(user, QStringLiteral("Limit-1"), m_db->host(), m_db->name());
        auto job = std::make_unique<PeriodFetchJob>(login, QStringLiteral("wolna"), m_devices, false, m_start, m_end, 0);
        std::future<PeriodFetchOutcome> running = std::async(std::launch::async, [&job] { return job->run(); });
        QVERIFY(settles([&job] { return job->progress().partsDone.load() >= 200; }));
        job->requestStop();
        QVERIFY(readyWithin(running, 3000));
        const PeriodFetchOutcome outcome = running.get();
        job.reset();
        QVERIFY(outcome.stopped);
        QVERIFY(!outcome.error);
        QVERIFY(outcome.rowCount < quint64(RowCount));
        verifyConsistent(outcome);
        QVERIFY(settles([this] { return runningScans() == 0; }));
        m_db->exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
    }

    // The first server of the list drops the link mid-scan: the fetch starts again once on
    // the next server and ends complete; with no other server left it ends in the error.
    void fetchStartsAgainOnTheNextServer()
    {
        ServerSetAside::clear();
        m_db->exec(QStringLiteral("CREATE OR REPLACE VIEW wolna_krotka AS SELECT * FROM pomiary"
                                  " WHERE DT < '2024-03-01 00:33:20' AND SLEEP(0.0005) = 0"));
        test::FaultRelay relay(quint16(m_db->port()));
        CDataBase login;
        login.CopyParameters(m_login);
        const ConnectionSettings s = m_db->connectionSettings();
        login.SetParameters(s.user, s.password, relay.host() + u',' + m_db->host(), s.name);
        PeriodFetchJob job(login, QStringLiteral("wolna_krotka"), m_devices, false, m_start, m_end, 0);
        std::future<PeriodFetchOutcome> running = std::async(std::launch::async, [&job] { return job.run(); });
        QVERIFY(settles([&job] { return job.progress().partsDone.load() >= 200; }));
        relay.reset();
        QVERIFY(readyWithin(running, 10000));
        const PeriodFetchOutcome outcome = running.get();
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        QVERIFY(outcome.restarted);
        QVERIFY(job.progress().restarted.load());
        QCOMPARE(outcome.rowCount, quint64(2000));
        verifyConsistent(outcome);

        ServerSetAside::clear();
        login.SetParameters(s.user, s.password, relay.host(), s.name);
        PeriodFetchJob alone(login, QStringLiteral("wolna_krotka"), m_devices, false, m_start, m_end, 0);
        std::future<PeriodFetchOutcome> lost = std::async(std::launch::async, [&alone] { return alone.run(); });
        QVERIFY(settles([&alone] { return alone.progress().partsDone.load() >= 200; }));
        relay.reset();
        QVERIFY(readyWithin(lost, 10000));
        const PeriodFetchOutcome failed = lost.get();
        QVERIFY(failed.error);
        QVERIFY(!failed.restarted);
        QVERIFY(failed.rowCount < quint64(2000));
    }

    // A stop before the worker has connected: nothing is read, every device is empty.
    void stopBeforeStart()
    {
        PeriodFetchJob job(m_login, QStringLiteral("pomiary"), m_devices, false, m_start, m_end, 0);
        job.requestStop();
        const PeriodFetchOutcome outcome = std::async(std::launch::async, [&job] { return job.run(); }).get();
        QVERIFY(outcome.stopped);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.rowCount, quint64(0));
        verifyConsistent(outcome);
    }

    // An error comes back as the outcome's error, not as a throw on the worker.
    void errorEndsTheFetch()
    {
        PeriodFetchJob job(m_login, QStringLiteral("brak"), m_devices, false, m_start, m_end, 0);
        const PeriodFetchOutcome outcome = std::async(std::launch::async, [&job] { return job.run(); }).get();
        QVERIFY(!outcome.stopped);
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->startsWith(QStringLiteral("Błąd bazy danych")), qPrintable(*outcome.error));
        verifyConsistent(outcome);
    }
};

QTEST_GUILESS_MAIN(TestFetchStop)
#include "tst_fetch_stop.moc"
