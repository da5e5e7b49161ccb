// KILL QUERY reaches the server whose connection runs the statement, whichever place that
// server has in the Host list.
#include "ScratchServer.h"
#include "TestDatabase.h"
#include "db/CDataBase.h"
#include "db/QueryKill.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <future>
#include <mysql.h>

using namespace orvek;

// Runs two servers that accept the same login, puts the wrong one first in the Host list, and
// checks that the kill still ends a statement running on the second.
class TestQueryKill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server: run through scripts/test");
    }

    void killGoesToTheServerOfTheConnection()
    {
        test::ScratchServer first(QStringLiteral("kill-first"));
        const quint16 firstPort = first.start();
        QVERIFY(firstPort != 0);
        test::TestDatabase second(QStringLiteral("kill"));
        const QString password = QStringLiteral("Zabij-Zapytanie-1");
        const QString user = second.readOnlyUser(password);
        // The same login on both servers, so a kill sent to the first would be accepted there.
        first.sql(QStringLiteral("CREATE DATABASE `%1`; CREATE USER '%2'@'127.0.0.1' IDENTIFIED BY '%3';"
                                 " GRANT SELECT ON `%1`.* TO '%2'@'127.0.0.1'")
                      .arg(second.name(), user, password));
        // The Host list reads first server, then second. A kill that simply took the first entry
        // would log in there without trouble and leave the victim's statement running.
        CDataBase login;
        login.SetParameters(user, password, QStringLiteral("127.0.0.1:%1,").arg(firstPort) + second.host(), second.name());

        CDataBase victim;
        victim.SetParameters(user, password, second.host(), second.name());
        QCOMPARE(victim.Connect(), 0);
        // Read before the sleep starts, because from then on the connection belongs to the other
        // thread until its result is fetched.
        const unsigned long id = ConnectionThreadId(victim);
        // The statement blocks its caller, so it runs on a thread of its own. The future is
        // declared after the connection and so destroyed before it, and its destructor waits for
        // the thread; the handle therefore outlives its use even when a check below fails.
        std::future<QString> sleeping = std::async(std::launch::async, [&victim] {
            if (mysql_query(victim.handle(), "SELECT SLEEP(30)") != 0)
                return QString::fromUtf8(mysql_error(victim.handle()));
            ResultHandle result(mysql_store_result(victim.handle()));
            MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
            return row && row[0] ? QString::fromLatin1(row[0]) : QString();
        });
        // Gives the statement time to reach the server, as a kill sent earlier would find nothing
        // to interrupt.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(KillRunningQuery(login, second.host(), id));
        QVERIFY(sleeping.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
        QVERIFY(clock.elapsed() < 5000);
        // An interrupted statement may come back as an error text or as a row, and both are
        // accepted. Only a SLEEP that ran its full time gives 0.
        QVERIFY(sleeping.get() != QStringLiteral("0")); // not a SLEEP that ran out
        victim.Disconnect();
    }
};

QTEST_GUILESS_MAIN(TestQueryKill)
#include "tst_query_kill.moc"
