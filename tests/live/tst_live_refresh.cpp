/*
 * Tests live passes end to end: rows written by SQL are read by a LiveUpdater through a CDataBase
 * login, and the resulting texts and indicators are checked in the LiveView's model. Each test
 * makes its own private database, connection, view and error box, so no rows or box counts carry
 * over. A pass ends asynchronously, so the tests wait for it through the helpers or a signal spy
 * before they look at the model. The last test also stops and restarts a second server behind a
 * relay to check how errors are shown and cleared.
 */
#include "LiveFixtures.h"
#include "LivePass.h"
#include "ScratchServer.h"
#include "FaultRelay.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "db/CDataBase.h"
#include "live/LiveRefresh.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace orvek;

// Lets an Indicator travel in a QVariant, which the test data column and QTEST below rely on. The
// macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(orvek::Indicator)

namespace {

// The host is passed apart from the settings so that a test can go through a relay while user,
// password and database name stay the same.
bool connectTo(CDataBase &db, const ConnectionSettings &s, const QString &host)
{
    db.SetParameters(s.user, s.password, host, s.name);
    return db.Connect() == 0;
}

} // namespace

class TestLiveRefresh : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::pinPolishLocale();
        // A skip raised in initTestCase skips every test of the class, so none of them has to
        // check for the server itself.
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server: run through scripts/test");
    }

    // Rows of a small table against the server: newest row per device, value, exceed,
    // time and indicator rules, and what a second pass repaints.
    void refreshShowsNewestRows_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("exceed1");
        QTest::addColumn<QString>("exceed2");
        QTest::addColumn<QString>("date");
        QTest::addColumn<Indicator>("indicator");
        // Four of the five devices have their newest row at this time; the fifth has no rows.
        const QString dt = QStringLiteral("03.02.2024 10:15:00");
        QTest::newRow("value with unit, alarm 1") << 0 << "21,5 °C" << "" << "" << dt << Indicator::Orange;
        // Both alarm columns are set here, and the second one decides the colour: Red, not the
        // Orange of the row above. An exceed carries its sign and the device's two decimals, so
        // 0.8 becomes (+0,80).
        QTest::newRow("exceed forms, alarm 2") << 1 << "3,00 bar" << "(+0,80)" << "(-0,30)" << dt << Indicator::Red;
        // ALARM 'C' wins over both other alarms and gives Blue. A zero exceed is shown without a
        // sign, while the second exceed stays empty because its column is NULL although its alarm
        // is set.
        QTest::newRow("zero exceed, communication alarm") << 2 << "-1,25 bar" << "(0,00)" << "" << dt << Indicator::Blue;
        // The row does hold an exceed of 0.8, but with no alarm beside it the text stays empty.
        QTest::newRow("NULL value") << 3 << "- %" << "" << "" << dt << Indicator::Green;
        QTest::newRow("no rows") << 4 << "- °C" << "" << "" << "- " << Indicator::Green;
    }
    void refreshShowsNewestRows()
    {
        QFETCH(int, device);

        test::TestDatabase database(QStringLiteral("live"));
        database.createMeasurementTable();
        // The 10:14 row carries the alarm 'C', so taking the older row for G1_D00 would show 20,0
        // and Blue. G1_X99 belongs to no device in the table and must not affect any row.
        database.exec(QStringLiteral(
            "INSERT INTO pomiary (DT, SENSOR, VALUE, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM) VALUES"
            " ('2024-02-03 10:14:00', 'G1_D00', 20.0, NULL, NULL, NULL, NULL, 'C'),"
            " ('2024-02-03 10:15:00', 'G1_D00', 21.5, NULL, 'H', NULL, NULL, NULL),"
            " ('2024-02-03 10:15:00', 'G1_D01', 3, 0.8, 'H', -0.3, 'L', NULL),"
            " ('2024-02-03 10:15:00', 'G1_D02', -1.25, 0, 'H', NULL, 'L', 'C'),"
            " ('2024-02-03 10:15:00', 'G1_D03', NULL, 0.8, NULL, NULL, NULL, NULL),"
            " ('2024-02-03 10:16:00', 'G1_X99', 7, NULL, NULL, NULL, NULL, 'C')"));

        // The order of these calls fixes the device index used in the test data. The last argument
        // is the number of decimals: 1 gives 21,5 and 2 gives 3,00.
        DeviceTable devices;
        devices.append(test::liveDevice(QStringLiteral("D00"), QStringLiteral("°C"), 1));
        devices.append(test::liveDevice(QStringLiteral("D01"), QStringLiteral("bar"), 2));
        devices.append(test::liveDevice(QStringLiteral("D02"), QStringLiteral("bar"), 2));
        devices.append(test::liveDevice(QStringLiteral("D03"), QStringLiteral("%"), 2));
        devices.append(test::liveDevice(QStringLiteral("D04"), QStringLiteral("°C"), 1));

        CDataBase db;
        const ConnectionSettings settings = database.connectionSettings();
        QVERIFY(connectTo(db, settings, settings.host));
        LiveView view(nullptr);
        view.build(devices, true);
        view.resize(1200, 400);
        view.show();
        test::CountingErrorBox box;
        LiveUpdater updater(db, settings.table, devices, view, &box);
        // Created before the first pass, so entry n belongs to pass n; its first argument is the
        // number of rows that pass changed.
        QSignalSpy passes(&updater, &LiveUpdater::refreshed);
        QVERIFY(test::runPass(updater));
        QCOMPARE(box.shown, 0);
        QCOMPARE(passes.size(), 1);
        QCOMPARE(passes.at(0).at(0).toInt(), devices.count()); // every row changed from its initial texts

        const LiveViewModel &model = view.model();
        QTEST(model.text(LiveViewModel::partName(device, LivePart::Value)), "value");
        QTEST(model.text(LiveViewModel::partName(device, LivePart::Exceed1)), "exceed1");
        QTEST(model.text(LiveViewModel::partName(device, LivePart::Exceed2)), "exceed2");
        QTEST(model.text(LiveViewModel::partName(device, LivePart::Date)), "date");
        QTEST(model.indicator(device), "indicator");
        QCOMPARE(model.geometry(LiveViewModel::partName(device, LivePart::Image)), model.layout().indicatorRect(device));
        QCOMPARE(model.text(LiveViewModel::partName(device, LivePart::Project)), QStringLiteral("Projekt A"));

        // A pass without new rows changes nothing; a new row changes only its device.
        QVERIFY(test::runPass(updater));
        // The signal comes even when nothing changed, with a count of 0.
        QCOMPARE(passes.at(1).at(0).toInt(), 0);
        database.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 10:20:00', 'G1_D04', 5)"));
        QVERIFY(test::runPass(updater));
        QCOMPARE(passes.at(2).at(0).toInt(), 1);
        QCOMPARE(model.text(QStringLiteral("ViewValue_0004")), QStringLiteral("5,0 °C"));
    }

    // With the connection closed no pass runs and no error is shown.
    void nothingWhileDisconnected()
    {
        test::TestDatabase database(QStringLiteral("live"));
        database.createMeasurementTable();
        // With a row present, a pass that ran by mistake would turn the value text into 1,0 °C and
        // fail the checks at the end.
        database.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES (NOW(), 'G1_D00', 1)"));
        const DeviceTable devices = test::liveDevices(1);
        CDataBase db;
        const ConnectionSettings settings = database.connectionSettings();
        LiveView view(nullptr);
        view.build(devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, settings.table, devices, view, &box);
        QVERIFY(!updater.refresh()); // never connected
        QVERIFY(connectTo(db, settings, settings.host));
        QCOMPARE(db.Disconnect(), 0);
        QVERIFY(!updater.refresh()); // closed again
        QCOMPARE(box.shown, 0);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("- °C"));
        QCOMPARE(view.model().text(QStringLiteral("ViewDate_0000")), QStringLiteral("??"));
    }

    // The pass reads on a worker: the window keeps answering while it runs, and a request
    // meanwhile (a tick, the tab coming to the front) is skipped, never queued.
    void overlappingRequestIsSkipped()
    {
        test::TestDatabase database(QStringLiteral("liveslow"));
        database.createMeasurementTable();
        database.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 10:15:00', 'G1_D00', 1)"));
        // SLEEP returns 0 when it runs its full time, so the condition keeps the row and only
        // delays the read by half a second.
        database.exec(QStringLiteral("CREATE VIEW wolne AS SELECT * FROM pomiary WHERE SLEEP(0.5) = 0"));
        const DeviceTable devices = test::liveDevices(1);
        CDataBase db;
        const ConnectionSettings settings = database.connectionSettings(QStringLiteral("wolne"));
        QVERIFY(connectTo(db, settings, settings.host));
        LiveView view(nullptr);
        view.build(devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, settings.table, devices, view, &box);
        QSignalSpy ended(&updater, &LiveUpdater::passEnded);

        // Declared before the timer, so the counter outlives the timer whose handler refers to it.
        int ticks = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(10);
        QVERIFY(updater.refresh());
        // No event loop runs between the two calls, so the first pass is still pending here.
        QVERIFY(!updater.refresh());
        QVERIFY(ended.wait(20000));
        // At one tick per 10 ms a half-second read leaves room for about 50, so 5 tolerates a slow
        // machine yet still fails if the read blocks this thread.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QTest::qWait(200);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(box.shown, 0);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("1,0 °C"));
    }

    // The server goes away while the timer runs: one error box, passes go on while it is
    // open, the rows keep their values; once the server is back the next pass refreshes
    // the rows (without a new connection being set up) and closes the box by itself.
    void serverAwayShowsErrorOnce()
    {
        test::ScratchServer server(QStringLiteral("live-fault"));
        const quint16 port = server.start();
        if (port == 0)
            QSKIP(qPrintable(QStringLiteral("could not start a second private server: ") + server.lastError()));
        // The client keeps the relay's port throughout, while the server behind it may return on a
        // different one.
        test::FaultRelay relay(port);

        // The variable points at the second server only while the TestDatabase is constructed,
        // which places the database there. It is process-wide, so it is put back at once.
        const QByteArray mainPort = qgetenv("ORVEK_TEST_DB_PORT");
        qputenv("ORVEK_TEST_DB_PORT", QByteArray::number(port));
        test::TestDatabase database(QStringLiteral("livefault"));
        qputenv("ORVEK_TEST_DB_PORT", mainPort);
        database.createMeasurementTable();
        database.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 10:15:00', 'G1_D00', 1)"));
        const ConnectionSettings settings = database.connectionSettings();
        const QString databaseName = database.name();

        const DeviceTable devices = test::liveDevices(1);
        CDataBase db;
        QVERIFY(connectTo(db, settings, QStringLiteral("127.0.0.1:%1").arg(relay.port())));
        LiveView view(nullptr);
        view.build(devices, true);

        test::CountingErrorBox box;
        LiveUpdater updater(db, settings.table, devices, view, &box);
        QSignalSpy failures(&updater, &LiveUpdater::failed);
        QVERIFY(test::runPass(updater));
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("1,0 °C"));

        server.stop();
        updater.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(failures.size() >= 3, 15000); // passes go on while the box is open
        updater.stop();
        // Stopping the timer does not end a pass already under way; waiting for it keeps the
        // counts steady for the checks below.
        QVERIFY(test::waitForPass(updater));
        QCOMPARE(box.shown, 1);
        QVERIFY(box.isOpen());
        QVERIFY(!box.lastMessage.isEmpty());
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("1,0 °C"));
        QCOMPARE(view.model().text(QStringLiteral("ViewDate_0000")), QStringLiteral("03.02.2024 10:15:00"));
        // Failed passes must leave the login open, because refresh() starts nothing on a closed
        // connection and the rows could then never recover.
        QVERIFY(db.connected());

        const quint16 newPort = server.start();
        QVERIFY(newPort != 0);
        // Redirects the relay before the new row is awaited; db keeps its parameters and is not
        // connected again here.
        relay.setTarget(newPort);
        server.sql(QStringLiteral("INSERT INTO `%1`.pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 10:30:00', 'G1_D00', 2)")
                       .arg(databaseName));
        updater.start(50);
        QTRY_COMPARE_WITH_TIMEOUT(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("2,0 °C"), 15000);
        updater.stop();
        QVERIFY(test::waitForPass(updater));
        QCOMPARE(view.model().text(QStringLiteral("ViewDate_0000")), QStringLiteral("03.02.2024 10:30:00"));
        QVERIFY(!box.isOpen()); // closed by the pass that succeeded
        QCOMPARE(box.shown, 1);

        // Once closed, the box opens again at the next failure.
        server.stop();
        // A pass that fails still ends, so runPass gives true even with the server stopped.
        QVERIFY(test::runPass(updater));
        QCOMPARE(box.shown, 2);
    }
};

QTEST_MAIN(TestLiveRefresh)
#include "tst_live_refresh.moc"
