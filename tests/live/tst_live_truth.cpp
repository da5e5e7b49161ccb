// The live view under server trouble: a hung or cut link, a reset, a lagging server.
// Faults come from a loopback relay in front of the private server.
#include "FaultRelay.h"
#include "LiveFixtures.h"
#include "LivePass.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "db/CDataBase.h"
#include "db/ServerSetAside.h"
#include "live/LiveRefresh.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace orvek;

namespace {

const QString ViewerPassword = QStringLiteral("Prawda-Na-Ekranie-1");

enum class Fault { Pause, Cut, Reset };

void injectFault(test::FaultRelay &relay, Fault fault)
{
    switch (fault) {
    case Fault::Pause: relay.pause(); break;
    case Fault::Cut: relay.cut(); break;
    case Fault::Reset: relay.reset(); break;
    }
}

bool everyRowNotCurrent(const LiveViewModel &model)
{
    if (!model.notCurrent())
        return false;
    for (int i = 0; i < model.liveRowCount(); ++i) {
        if (!model.staleAge(i))
            return false;
    }
    return true;
}

} // namespace

class TestLiveTruth : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    QString m_user;
    DeviceTable m_devices = test::liveDevices(3);

    int m_nextValue = 100;

    // A new reading, a value no earlier one had; returns its text as shown.
    QString insertValue(int device)
    {
        const int value = ++m_nextValue;
        m_db->exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES (NOW(), 'G1_D%1', %2)")
                       .arg(device, 2, 10, QLatin1Char('0'))
                       .arg(value));
        return QStringLiteral("%1,0 °C").arg(value);
    }

private slots:
    void initTestCase()
    {
        test::pinPolishLocale();
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server: run through scripts/test");
        m_db = std::make_unique<test::TestDatabase>(QStringLiteral("truth"));
        m_db->createMeasurementTable();
        m_db->exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) SELECT NOW() - INTERVAL 1 MINUTE,"
                                  " CONCAT('G1_D0', seq), 10 + seq FROM seq_0_to_2"));
        m_user = m_db->readOnlyUser(ViewerPassword);
    }
    void init() { ServerSetAside::clear(); }

    // One server whose link hangs (stopped process, or cut without a reset): within the
    // pass deadline the pass fails, every row says it is not current and the box opens;
    // once the link works again the first good pass takes the marks away.
    void hungServerMarksEveryRowNotCurrent_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("paused") << Fault::Pause;
        QTest::newRow("cut") << Fault::Cut;
    }
    void hungServerMarksEveryRowNotCurrent()
    {
        QFETCH(Fault, fault);
        test::FaultRelay relay(quint16(m_db->port()));
        CDataBase db;
        db.SetParameters(m_user, ViewerPassword, relay.host(), m_db->name());
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), m_devices, view, &box);
        updater.start(1000);
        QCOMPARE(updater.passDeadlineMs(), 5000);
        const QString shown = insertValue(2);
        QVERIFY(test::runPass(updater));
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0002")), shown);
        QVERIFY(!view.model().notCurrent());

        QSignalSpy failed(&updater, &LiveUpdater::failed);
        QElapsedTimer clock;
        clock.start();
        injectFault(relay, fault);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 8000);
        QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(everyRowNotCurrent(view.model()));
        QCOMPARE(box.shown, 1);
        // The values stay, but not as current ones.
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0002")), shown);

        relay.resume();
        const QString next = insertValue(2);
        QTRY_COMPARE_WITH_TIMEOUT(view.model().text(QStringLiteral("ViewValue_0002")), next, 20000);
        QVERIFY(!view.model().notCurrent());
        QVERIFY(!view.model().staleAge(0));
        QVERIFY(!box.isOpen());
        updater.shutDown();
    }

    // The first server of the list hangs, is cut off or resets the link: the next pass reads
    // from the second, with no more than the deadline in between.
    void failingServerGivesWayToTheNext_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("paused") << Fault::Pause;
        QTest::newRow("cut") << Fault::Cut;
        QTest::newRow("reset") << Fault::Reset;
    }
    void failingServerGivesWayToTheNext()
    {
        QFETCH(Fault, fault);
        test::FaultRelay relay(quint16(m_db->port()));
        CDataBase db;
        db.SetParameters(m_user, ViewerPassword, relay.host() + u',' + m_db->host(), m_db->name());
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), m_devices, view, &box);
        QSignalSpy servers(&updater, &LiveUpdater::serverInUse);
        updater.start(1000);
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), relay.host());

        QElapsedTimer clock;
        clock.start();
        injectFault(relay, fault);
        const QString fresh = insertValue(1);
        QTRY_COMPARE_WITH_TIMEOUT(view.model().text(QStringLiteral("ViewValue_0001")), fresh, 15000);
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(servers.last().at(0).toString(), m_db->host());
        QVERIFY(!view.model().notCurrent());
        QVERIFY(!box.isOpen());
        // The hung server stays set aside: the passes keep to the second.
        QVERIFY(ServerSetAside::isSetAside(relay.host()));
        updater.stop();
        QVERIFY(test::waitForPass(updater));
        relay.resume();
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), m_db->host());
        updater.shutDown();
    }

    // A pass on a missing table fails on a healthy server: no switch to the next server.
    void requestErrorDoesNotSwitchServers()
    {
        test::FaultRelay relay(quint16(m_db->port()));
        CDataBase db;
        db.SetParameters(m_user, ViewerPassword, relay.host() + u',' + m_db->host(), m_db->name());
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("brak_tabeli"), m_devices, view, &box);
        QSignalSpy servers(&updater, &LiveUpdater::serverInUse);
        QVERIFY(test::runPass(updater));
        QVERIFY(test::runPass(updater));
        QCOMPARE(servers.last().at(0).toString(), relay.host());
        QVERIFY(box.lastMessage.contains(QStringLiteral("brak_tabeli")));
        QVERIFY(!ServerSetAside::isSetAside(relay.host()));
        updater.shutDown();
    }

    // The box names the client library's reason, never the password.
    void failureNamesTheReason()
    {
        test::FaultRelay relay(quint16(m_db->port()));
        CDataBase db;
        db.SetParameters(m_user, ViewerPassword, relay.host(), m_db->name());
        QCOMPARE(db.Connect(), 0);
        LiveView view(nullptr);
        view.build(m_devices, true);
        test::CountingErrorBox box;
        LiveUpdater updater(db, QStringLiteral("pomiary"), m_devices, view, &box);
        m_db->exec(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY 'inne-haslo'").arg(m_user));
        relay.reset();
        QVERIFY(test::runPass(updater));
        m_db->exec(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(m_user, ViewerPassword));
        QCOMPARE(box.shown, 1);
        QVERIFY2(box.lastMessage.contains(QStringLiteral("Access denied")), qPrintable(box.lastMessage));
        QVERIFY(!box.lastMessage.contains(ViewerPassword));
        updater.shutDown();
    }

    // A reading is replaced only by one of the same or a later time (a lagging server).
    void olderReadingNeverReplacesANewerOne_data()
    {
        QTest::addColumn<std::optional<qint64>>("read");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("later") << std::optional<qint64>(1001) << true;
        QTest::newRow("same") << std::optional<qint64>(1000) << true;
        QTest::newRow("older") << std::optional<qint64>(999) << false;
        QTest::newRow("none") << std::optional<qint64>() << false;
    }
    void olderReadingNeverReplacesANewerOne()
    {
        QFETCH(std::optional<qint64>, read);
        QFETCH(bool, replaced);
        LiveViewModel model;
        model.build(m_devices, true);
        LiveRowValues shown;
        shown.value = QStringLiteral("1,0 °C");
        shown.readingSeconds = 1000;
        QCOMPARE(ApplyLiveRows(model, {shown}), 1);
        LiveRowValues next;
        next.value = QStringLiteral("2,0 °C");
        next.readingSeconds = read;
        QCOMPARE(ApplyLiveRows(model, {next}) == 1, replaced);
        QCOMPARE(model.values(0).value, replaced ? next.value : shown.value);
    }
};

QTEST_MAIN(TestLiveTruth)
#include "tst_live_truth.moc"
