// Live passes read on other threads while this thread keeps using its own connection and
// the shared device table, driven with plain threads (no event loop), so that a
// ThreadSanitizer build can check them.
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "live/LivePassWorker.h"
#include "live/LiveRefresh.h"
#include "../history/StoreFixture.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QtTest>
#include <future>

using namespace orvek;

class TestLivePassThreads : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    CDataBase m_login;
    DeviceTable m_devices;

private slots:
    void initTestCase()
    {
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server");
        m_db = std::make_unique<test::TestDatabase>(QStringLiteral("livethreads"));
        m_db->createMeasurementTable();
        m_db->exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT)"
                                  " SELECT '2024-03-01 00:00:00' + INTERVAL seq SECOND, CONCAT('L_', seq MOD 12),"
                                  " seq / 10, 'bar' FROM seq_0_to_2399"));
        const ConnectionSettings s = m_db->connectionSettings();
        m_login.SetParameters(s.user, s.password, s.host, s.name);
        for (int i = 0; i < 12; ++i)
            m_devices.append(test::device(QStringLiteral("L"), QString::number(i), QStringLiteral("Ciśnienie %1").arg(i), 2));
    }
    void init() { test::pinPolishLocale(); }

    // One worker is used by a different thread for each pass (one at a time), while this
    // thread reads the same table through its own connection: every pass gives the rows
    // of the direct read.
    void passesOnOtherThreadsMatchDirectRead()
    {
        const QStringList keys = SensorKeys(m_devices);
        LivePassWorker worker(m_login, QStringLiteral("pomiary"), keys, m_devices);
        CDataBase direct;
        direct.CopyParameters(m_login);
        QCOMPARE(direct.Connect(), 0);
        for (int pass = 0; pass < 3; ++pass) {
            std::future<LivePassResult> running = std::async(std::launch::async, [&worker] { return worker.run(); });
            const std::vector<LiveRowValues> expected = ReadLiveRows(direct, QStringLiteral("pomiary"), keys, m_devices);
            const LivePassResult result = running.get();
            QVERIFY2(!result.error, qPrintable(result.error.value_or(QString())));
            QCOMPARE(result.rows.size(), std::size_t(12));
            QVERIFY(result.rows == expected);
        }
    }

    // A pass on a missing table ends with an error on its thread, and the next pass on
    // another thread reads again.
    void failedPassThenGoodPass()
    {
        const QStringList keys = SensorKeys(m_devices);
        LivePassWorker missing(m_login, QStringLiteral("brak_tabeli"), keys, m_devices);
        const LivePassResult failed = std::async(std::launch::async, [&missing] { return missing.run(); }).get();
        QVERIFY(failed.error);
        QVERIFY(failed.rows.empty());
        LivePassWorker good(m_login, QStringLiteral("pomiary"), keys, m_devices);
        const LivePassResult result = std::async(std::launch::async, [&good] { return good.run(); }).get();
        QVERIFY(!result.error);
        QCOMPARE(result.rows.size(), std::size_t(12));
    }
};

QTEST_GUILESS_MAIN(TestLivePassThreads)
#include "tst_live_pass_threads.moc"
