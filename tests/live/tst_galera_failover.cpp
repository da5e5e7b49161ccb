// The live view and the fetch on a real three-node Galera cluster with every node in Host:
// nodes not synced, desynced, paused and killed.
#include "GaleraCluster.h"
#include "LiveFixtures.h"
#include "LivePass.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/NaiveDateTime.h"
#include "db/CDataBase.h"
#include "db/ServerSetAside.h"
#include "history/PeriodFetchJob.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

using namespace orvek;

namespace {

const QString Database = QStringLiteral("orvek_klaster");
const QString Viewer = QStringLiteral("podglad");
const QString ViewerPassword = QStringLiteral("Klaster-Galera-1");

} // namespace

class TestGaleraFailover : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GaleraCluster> m_cluster;
    DeviceTable m_devices = test::liveDevices(3);
    int m_nextValue = 100;

    static void setLogin(CDataBase &db, const QString &hosts)
    {
        db.SetParameters(Viewer, ViewerPassword, hosts, Database);
    }
    // A new reading of device 0 written on `node` (replicated to the others); its text.
    QString insertValue(int node)
    {
        const int value = ++m_nextValue;
        // Each later by a second than the one before, however fast they come.
        m_cluster->sql(node, QStringLiteral("INSERT INTO `%1`.pomiary (DT, SENSOR, VALUE)"
                                            " VALUES ('2025-01-01' + INTERVAL %2 SECOND, 'G1_D00', %2)")
                                 .arg(Database)
                                 .arg(value));
        return QStringLiteral("%1,0 °C").arg(value);
    }

private slots:
    void initTestCase()
    {
        test::pinPolishLocale();
        m_cluster = std::make_unique<test::GaleraCluster>(QStringLiteral("galera"));
        if (!m_cluster->start()) {
            for (const QString &line : m_cluster->log.split(u'\n'))
                qWarning("%s", qPrintable(line));
            QFAIL("the cluster did not come up");
        }
        m_cluster->sql(1, QStringLiteral("CREATE DATABASE `%1`; USE `%1`; ").arg(Database)
                              + test::TestDatabase::measurementTableSql(QStringLiteral("`%1`.pomiary").arg(Database))
                              + QStringLiteral("; CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2';"
                                               " GRANT SELECT ON `%3`.* TO '%1'@'127.0.0.1';"
                                               " INSERT INTO `%3`.pomiary (DT, SENSOR, VALUE)"
                                               " SELECT '2024-03-01' + INTERVAL seq SECOND, CONCAT('G1_D0', seq MOD 3), seq"
                                               " FROM seq_0_to_2999;"
                                               " CREATE VIEW `%3`.wolna AS SELECT * FROM `%3`.pomiary WHERE SLEEP(0.001) = 0")
                                .arg(Viewer, ViewerPassword, Database));
        // A causal read: node 3 answers once it has applied what node 1 wrote.
        QCOMPARE(m_cluster->sql(3, QStringLiteral("SET SESSION wsrep_sync_wait = 1; SELECT COUNT(*) FROM `%1`.pomiary")
                                       .arg(Database))
                     .trimmed(),
                 QStringLiteral("3000"));
    }
    void init() { ServerSetAside::clear(); }
    void cleanupTestCase() { m_cluster.reset(); }

    // A node that is up but not fit to serve (not synced, or refusing queries) is passed
    // over at connect; the next node of the list is used.
    void nodeNotSyncedAtStartIsPassedOver_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("reset");
        QTest::newRow("desynced") << QStringLiteral("SET GLOBAL wsrep_desync = ON")
                                  << QStringLiteral("SET GLOBAL wsrep_desync = OFF");
        QTest::newRow("rejecting queries") << QStringLiteral("SET GLOBAL wsrep_reject_queries = ALL")
                                           << QStringLiteral("SET GLOBAL wsrep_reject_queries = NONE");
    }
    void nodeNotSyncedAtStartIsPassedOver()
    {
        QFETCH(QString, set);
        QFETCH(QString, reset);
        CDataBase db;
        setLogin(db, m_cluster->hosts());
        QCOMPARE(db.Connect(), 0);
        QCOMPARE(db.serverInUse(), m_cluster->host(1));
        db.Disconnect();

        m_cluster->sql(1, set);
        const auto undo = qScopeGuard([&] { m_cluster->sql(1, reset); });
        QCOMPARE(db.Connect(), 0);
        QCOMPARE(db.serverInUse(), m_cluster->host(2));
        QString reason;
        QVERIFY(db.CheckHealth(reason));
    }

    // Live passes on node 1; the node is desynced or starts refusing queries: the next pass
    // reads from node 2, and nothing is marked as failed for long.
    void nodeDesyncedDuringPassesGivesWay_data() { nodeNotSyncedAtStartIsPassedOver_data(); }
    void nodeDesyncedDuringPassesGivesWay()
    {
        QFETCH(QString, set);
        QFETCH(QString, reset);
        CDataBase db;
        setLogin(db, m_cluster->hosts());
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), m_devices, view, &box);
        QSignalSpy servers(&updater, &LiveUpdater::serverInUse);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), m_cluster->host(1));

        m_cluster->sql(1, set);
        const auto undo = qScopeGuard([&] { m_cluster->sql(1, reset); });
        const QString fresh = insertValue(2);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), m_cluster->host(2));
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), fresh);
        QCOMPARE(box.shown, 0);
        updater.shutDown();
    }

    // Node 1 is paused (SIGSTOP) while the passes run: they go on from node 2 within the
    // deadline; when node 1 comes back, whatever it serves never takes a newer reading off
    // the screen.
    void pausedNodeComesBackWithOldRows()
    {
        CDataBase db;
        setLogin(db, m_cluster->host(1) + u',' + m_cluster->host(2));
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), m_devices, view, &box);
        QSignalSpy servers(&updater, &LiveUpdater::serverInUse);
        // The reading times device 0 showed, in order.
        QList<qint64> shown;
        connect(&view.model(), &LiveViewModel::rowChanged, this, [&](int device) {
            if (device == 0 && view.model().values(0).readingSeconds)
                shown << *view.model().values(0).readingSeconds;
        });
        updater.start(1000);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), m_cluster->host(1));

        QVERIFY(m_cluster->node(QStringLiteral("pause"), 1));
        const auto resume = qScopeGuard([&] { m_cluster->node(QStringLiteral("resume"), 1); });
        QElapsedTimer clock;
        clock.start();
        QString fresh;
        // Writes on node 2 wait while the cluster still counts the paused node in.
        std::thread writer([&] { fresh = insertValue(2); });
        writer.join();
        QTRY_COMPARE_WITH_TIMEOUT(view.model().text(QStringLiteral("ViewValue_0000")), fresh, 30000);
        QCOMPARE(servers.last().at(0).toString(), m_cluster->host(2));
        qInfo("fresh values from node 2 after %lld ms", clock.elapsed());

        // Node 1 comes back; the passes are sent to it while it may still hold old rows.
        QVERIFY(m_cluster->node(QStringLiteral("resume"), 1));
        ServerSetAside::clear();
        ServerSetAside::setAside(m_cluster->host(2));
        m_cluster->sql(2, QStringLiteral("KILL CONNECTION USER '%1'").arg(Viewer));
        QTRY_VERIFY_WITH_TIMEOUT(servers.last().at(0).toString() == m_cluster->host(1), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.model().notCurrent(), 30000);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), fresh);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        updater.shutDown();
    }

    // orvek-report's node is killed mid-run: the run starts again on the next node and ends
    // well, each file listed once. The node then joins the cluster again.
    void nodeKilledMidReport()
    {
        QTemporaryDir folder;
        const auto write = [&](const char *name, const QByteArray &bytes) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        QByteArray list = "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;dev_protocol;"
                          "dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;dev_alarm_his;"
                          "dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;dev_min_val;dev_max_val;"
                          "dev_val_type;dev_val_unit;dev_val_color;dev_description\n";
        for (int i = 0; i < 3; ++i)
            list += "1;G1;D0" + QByteArray::number(i) + ";Czujnik;P;E;;;;;;;;1;10;0,5;30;5;0,5;35;-;-;T;°C;#FF0000;opis\n";
        write("urzadzenia.csv", list);
        write("connection.ini", "[DataBase]\nName=" + Database.toUtf8() + "\nPassword=" + ViewerPassword.toUtf8()
                                    + "\nUser=" + Viewer.toUtf8() + "\nHost=" + m_cluster->hosts().toUtf8()
                                    + "\nTable=wolna\n[Config]\nPath=urzadzenia.csv\n");
        write("config.ini", "[Reports]\nUser=Jan Kowalski\n");
        QDir(folder.path()).mkpath(QStringLiteral("out"));
        QProcess report;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        report.setProcessEnvironment(env);
        report.start(QStringLiteral(ORVEK_REPORT_PROGRAM),
                     {QStringLiteral("--config-dir"), folder.path(), QStringLiteral("--csv"), QStringLiteral("--from"),
                      QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("--to"), QStringLiteral("2024-03-02 00:00:00"),
                      QStringLiteral("--out"), folder.filePath(QStringLiteral("out"))});
        QVERIFY(report.waitForStarted());
        QTest::qWait(1200);
        QVERIFY(m_cluster->node(QStringLiteral("kill"), 1));
        QVERIFY(report.waitForFinished(120000));
        const QString err = QString::fromUtf8(report.readAllStandardError());
        const QStringList out = QString::fromUtf8(report.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(report.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("running again from the start on the next server")), qPrintable(err));
        QCOMPARE(out.size(), 4); // three devices and the summary
        QCOMPARE(QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 4);
        QVERIFY2(m_cluster->node(QStringLiteral("start"), 1), qPrintable(m_cluster->log));
    }

    // The node a fetch reads from is killed mid-scan: the fetch starts again on the next node
    // and ends complete. The node then joins the cluster again.
    void nodeKilledMidFetch()
    {
        CDataBase db;
        setLogin(db, m_cluster->hosts());
        PeriodFetchJob job(db, QStringLiteral("wolna"), m_devices, false, makeNaive(QDate(2024, 3, 1), QTime(0, 0)),
                           makeNaive(QDate(2024, 3, 2), QTime(0, 0)), 0);
        std::future<PeriodFetchOutcome> running = std::async(std::launch::async, [&job] { return job.run(); });
        QElapsedTimer clock;
        clock.start();
        while (job.progress().partsDone.load() < 200 && clock.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY(job.progress().partsDone.load() >= 200);
        QVERIFY(m_cluster->node(QStringLiteral("kill"), 1));
        QVERIFY(running.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
        const PeriodFetchOutcome outcome = running.get();
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        QVERIFY(outcome.restarted);
        QCOMPARE(outcome.rowCount, quint64(3000));
        QVERIFY2(m_cluster->node(QStringLiteral("start"), 1), qPrintable(m_cluster->log));
    }
};

QTEST_MAIN(TestGaleraFailover)
#include "tst_galera_failover.moc"
