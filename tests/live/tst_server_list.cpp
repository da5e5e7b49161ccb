#include "LiveFixtures.h"
#include "LivePass.h"
#include "ScratchServer.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/AppError.h"
#include "common/NaiveDateTime.h"
#include "db/CDataBase.h"
#include "history/PeriodFetch.h"
#include "history/StoredRow.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvek;

namespace {

const QString ViewerPassword = QStringLiteral("Lista-Serwerow-1");

// One reading per device and hour of 2024-02-03, the newest at 23:00 with value 23.
QString readingsSql(const QString &database)
{
    // The seq_ tables are MariaDB's built-in sequences: 24 hours joined with 2 devices give 48
    // rows, for G1_D00 and G1_D01.
    return QStringLiteral("INSERT INTO `%1`.pomiary (DT, SENSOR, VALUE)"
                          " SELECT '2024-02-03' + INTERVAL h.seq HOUR, CONCAT('G1_D0', d.seq), h.seq"
                          " FROM seq_0_to_23 h, seq_0_to_1 d")
        .arg(database);
}

QString userSql(const QString &user, const QString &database)
{
    return QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY '%2';"
                          " GRANT SELECT ON `%3`.* TO '%1'@'127.0.0.1'")
        .arg(user, ViewerPassword, database);
}

int fetchedRows(CDataBase &db, const DeviceTable &devices)
{
    PeriodStore store;
    store.reset(&devices, true);
    // The period ends at midnight of the next day, so the row added later at 23:30 is counted too.
    FetchPeriod(db, QStringLiteral("pomiary"), store, makeNaive(QDate(2024, 2, 3), QTime(0, 0)),
                makeNaive(QDate(2024, 2, 4), QTime(0, 0)));
    int rows = 0;
    for (int i = 0; i < devices.count(); ++i)
        rows += int(store.deviceRows(i).rows.size());
    return rows;
}

} // namespace

// Two private servers holding the same data, listed in Host; the first is stopped while
// the live view refreshes.
class TestServerList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::pinPolishLocale();
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server: run through scripts/test");
    }

    void lostServerGivesWayToTheNextAndTheFirstComesBackAfterALoss()
    {
        test::ScratchServer first(QStringLiteral("list-first"));
        const quint16 firstPort = first.start();
        if (firstPort == 0)
            QSKIP(qPrintable(QStringLiteral("could not start a second private server: ") + first.lastError()));
        test::TestDatabase second(QStringLiteral("list"));
        second.createMeasurementTable();
        second.exec(readingsSql(second.name()));
        const QString user = second.readOnlyUser(ViewerPassword);
        first.sql(QStringLiteral("CREATE DATABASE `%1`; USE `%1`; ").arg(second.name()) + test::TestDatabase::measurementTableSql(QStringLiteral("`%1`.pomiary").arg(second.name())) + u';'
                  + readingsSql(second.name()) + u';' + userSql(user, second.name()));

        const QString firstHost = QStringLiteral("127.0.0.1:%1").arg(firstPort);
        const QString secondHost = second.host();
        CDataBase db;
        db.SetParameters(user, ViewerPassword, firstHost + u',' + secondHost, second.name());
        QCOMPARE(db.Connect(), 0);
        QCOMPARE(db.serverInUse(), firstHost);

        const DeviceTable devices = test::liveDevices(2);
        LiveView view(nullptr);
        view.build(devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), devices, view, &box);
        QSignalSpy servers(&updater, &LiveUpdater::serverInUse);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), firstHost);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0001")), QStringLiteral("23,0 °C"));
        QCOMPARE(fetchedRows(db, devices), 48);

        // The first server stops while passes run: they go on from the second.
        updater.start(50);
        QTest::qWait(120);
        first.stop();
        QTRY_COMPARE_WITH_TIMEOUT(servers.last().at(0).toString(), secondHost, 20000);
        second.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 23:30:00', 'G1_D01', 24)"));
        QTRY_COMPARE_WITH_TIMEOUT(view.model().text(QStringLiteral("ViewValue_0001")), QStringLiteral("24,0 °C"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!box.isOpen(), 20000);
        updater.stop();
        QVERIFY(test::waitForPass(updater));
        QVERIFY(box.shown <= 1);

        // A fetch on the connection that was open on the stopped server reads from the second.
        QCOMPARE(fetchedRows(db, devices), 49);
        QCOMPARE(db.serverInUse(), secondHost);

        // The first server is back: the open connections stay where they are...
        QVERIFY(first.start() == firstPort);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), secondHost);
        QCOMPARE(fetchedRows(db, devices), 49);
        QCOMPARE(db.serverInUse(), secondHost);

        // ...until they are lost: then the list starts again from the first, whose older
        // reading does not replace the newer one shown.
        second.exec(QStringLiteral("KILL CONNECTION USER '%1'").arg(user));
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), firstHost);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0001")), QStringLiteral("24,0 °C"));
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("23,0 °C"));
        QCOMPARE(fetchedRows(db, devices), 48);
        QCOMPARE(db.serverInUse(), firstHost);

        // No server answers: the pass fails with the usual error and names no server.
        second.exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
        first.stop();
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), QString());
        QVERIFY(box.isOpen());
        QVERIFY_THROWS_EXCEPTION(AppError, fetchedRows(db, devices));
        QVERIFY(db.serverInUse().isEmpty());
        updater.shutDown();
    }
};

QTEST_MAIN(TestServerList)
#include "tst_server_list.moc"
