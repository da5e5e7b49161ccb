/*
 * Checks that one open CDataBase connection survives its server being stopped and started again. A
 * script runs a private server under a name of its own, and the port it prints is handed through
 * the environment to TestDatabase. The single test fills a table, stops the server in the middle
 * of a long read, expects errors while it is gone, and then repeats the same queries on the same
 * connection object. The order matters: the server must be up before the database is made, and up
 * again before it is dropped.
 */
#include "common/AppError.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QtTest>
#include <thread>

using namespace orvek;

namespace {

// Keeps the announced and the delivered row counts apart without storing any row, so a 200000-row
// period costs no memory here.
struct CountingSink : PeriodRowSink {
    quint64 announced = 0;
    quint64 rows = 0;
    void begin(quint64 rowCount) override { announced = rowCount; }
    void row(const PeriodRowFields &) override { ++rows; }
};

QDateTime at(int year)
{
    return makeNaive(QDate(year, 1, 1), QTime(0, 0));
}

} // namespace

// A second private server of its own, stopped and started again under an open connection.
class TestDbReconnect : public QObject {
    Q_OBJECT

    QString m_script;
    QString m_name;
    QString m_port;
    QString m_serverError; // what the last failed server command said

    // Runs one script command to its end and returns its standard output. On a timeout or a
    // non-zero exit code it keeps the script's error text and returns an empty string, which
    // start() then sees as output without a port.
    QString server(const QString &command)
    {
        QProcess process;
        process.start(m_script, {command, m_name});
        // Longer than the script's own wait for its server, so its diagnosis comes through.
        if (!process.waitForFinished(180000) || process.exitCode() != 0) {
            m_serverError = QString::fromUtf8(process.readAllStandardError());
            return QString();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // A start can meet the other tests' servers starting at the same moment: one more try.
    bool start()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString output = server(QStringLiteral("start"));
            const QRegularExpressionMatch port =
                QRegularExpression(QStringLiteral("ORVEK_TEST_DB_PORT=(\\d+)")).match(output);
            if (port.hasMatch()) {
                m_port = port.captured(1);
                return true;
            }
            qWarning("db-server start failed, trying again: %s", qPrintable(m_serverError));
            QTest::qWait(1000);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        const QByteArray root = qgetenv("ORVEK_SOURCE_DIR");
        if (root.isEmpty() || !test::TestDatabase::serverAvailable())
            QSKIP("needs scripts/test (ORVEK_SOURCE_DIR and a private server)");
        test::pinPolishLocale();
        m_script = QString::fromUtf8(root) + QStringLiteral("/scripts/db-server");
        // The process id keeps test runs going on at the same time from sharing one server or its
        // folder.
        m_name = QStringLiteral("reconnect-%1").arg(QCoreApplication::applicationPid());
        QVERIFY2(start(), qPrintable(m_serverError));
        // TestDatabase reads the server from these variables.
        qputenv("ORVEK_TEST_DB_PORT", m_port.toLatin1());
        // The test's own server is reached by port, so a socket variable left from the outer test
        // run must not remain to point elsewhere.
        qunsetenv("ORVEK_TEST_DB_SOCKET");
    }

    void cleanupTestCase()
    {
        // The name is still empty when initTestCase skipped, and then there is no server to stop
        // and no folder to remove.
        if (m_name.isEmpty())
            return;
        server(QStringLiteral("stop"));
        const QByteArray base = qgetenv("ORVEK_DB_BASE");
        const QString dir = (base.isEmpty() ? QString::fromUtf8(qgetenv("ORVEK_SOURCE_DIR")) + QStringLiteral("/build/db")
                                            : QString::fromUtf8(base))
            + QLatin1Char('/') + m_name;
        QDir(dir).removeRecursively();
    }

    void queriesFailWhileServerIsGoneAndWorkAfterRestart()
    {
        std::optional<test::TestDatabase> db(std::in_place, QStringLiteral("rc"));
        db->createMeasurementTable();
        // The sequence gives 200000 rows, one per second, with VALUE equal to seq. The last is
        // 199999 s after midnight, at 2024-01-03 07:33:19, so everything lies well inside the 2020
        // to 2030 period read below.
        db->exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) SELECT '2024-01-01' + INTERVAL seq SECOND,"
                                " 'A_1', seq FROM seq_0_to_199999"));
        const ConnectionSettings settings = db->connectionSettings();
        CDataBase conn;
        conn.SetParameters(settings.user, settings.password, settings.host, settings.name);
        QCOMPARE(conn.Connect(), 0);
        QVERIFY(QueryLatestRow(conn, settings.table, QStringLiteral("A_1")));

        // Stopped while a large period is being read: either the read finished or it
        // failed with an error, never a crash or a wrong count.
        std::thread stopper([this] {
            // The short delay lets the read below begin first. Either outcome of the race is
            // accepted, so the test doesn't depend on this timing.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            server(QStringLiteral("stop"));
        });
        try {
            CountingSink sink;
            const quint64 count = QueryPeriodRows(conn, settings.table, QStringLiteral("A_1"), at(2020), at(2030), sink);
            QCOMPARE(count, 200000u);
            QCOMPARE(sink.rows, count);
        } catch (const AppError &e) {
            QVERIFY(!e.message().isEmpty());
            // The error text may reach a user or a log, so it must not carry the password.
            QVERIFY(!e.message().contains(settings.password));
        }
        // Joining waits for the stop command to end, so the queries below can't meet a server that
        // is still shutting down.
        stopper.join();

        CountingSink sink;
        QVERIFY_THROWS_EXCEPTION(AppError, QueryLatestRow(conn, settings.table, QStringLiteral("A_1")));
        QVERIFY_THROWS_EXCEPTION(AppError, QueryLatestRows(conn, settings.table, {QStringLiteral("A_1")}));
        QVERIFY_THROWS_EXCEPTION(AppError, QueryPeriodRows(conn, settings.table, QStringLiteral("A_1"), at(2020),
                                                           at(2030), sink));
        QVERIFY_THROWS_EXCEPTION(AppError, QueryOldestRow(conn, settings.table));
        // The failed queries leave the object in its connected state. Connect() is not called
        // again below, so the queries after the restart must recover by themselves.
        QVERIFY(conn.connected());

        const QString portBefore = m_port;
        QVERIFY2(start(), qPrintable(m_serverError));
        // The connection was given its host text before the stop and gets no new one, so it can
        // only find the restarted server on the same port.
        QCOMPARE(m_port, portBefore);
        const auto latest = QueryLatestRow(conn, settings.table, QStringLiteral("A_1"));
        QVERIFY(latest);
        // The newest row still being there also shows that the restart kept the data.
        QCOMPARE(latest->VALUE, QStringLiteral("199999"));
        QCOMPARE(QueryLatestRows(conn, settings.table, {QStringLiteral("A_1")}).at(0)->VALUE, QStringLiteral("199999"));
        CountingSink after;
        QCOMPARE(QueryPeriodRows(conn, settings.table, QStringLiteral("A_1"), at(2020), at(2030), after), 200000u);
        QCOMPARE(after.rows, 200000u);
        QCOMPARE(conn.Disconnect(), 0);
        db.reset(); // dropped on the server it was made on
    }
};

QTEST_GUILESS_MAIN(TestDbReconnect)
#include "tst_db_reconnect.moc"
