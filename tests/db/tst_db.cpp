/*
 * Checks the database layer against a private server: splitting host texts, opening and closing
 * connections, quoting names, and the four readers for the oldest row, the latest row, the latest
 * rows of many keys and the rows of a period. Tests that read data build a fixture table over
 * m_db, read it through the shared connection m_conn and compare the result, with CollectingSink
 * receiving the period rows. initTestCase must succeed first, because it creates the database and
 * opens m_conn. The locale rules are shared state that init sets again before each test, since
 * expected texts such as "-3,25" depend on them. Several tests read one value through both the
 * latest-row and the period query, so that the two agree on NULL, number parsing and range.
 */
#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "db/CDataBase.h"
#include "db/HostAddress.h"
#include "db/MeasurementQueries.h"
#include "db/OutOfRangeNumbers.h"
#include "TestDatabase.h"
#include "TestLocale.h"

#include <QtTest>
#include <cmath>
#include <mysql.h>

using namespace orvek;

namespace {

// Collects what a period query hands over, copying the views.
struct CollectingSink : PeriodRowSink {
    // The texts are owned QByteArrays, so a test can inspect the rows after the query has
    // returned, whatever became of the buffers behind the views. An empty optional stands for NULL
    // and stays distinct from an empty text.
    struct Row {
        NaiveSeconds dt = 0;
        std::optional<QByteArray> dtText;
        std::optional<float> value, exceedI, exceedII;
        std::optional<QByteArray> unit, valueType, rssi, alarmI, alarmII, alarm, type;
    };
    // Stays empty until begin is called, so a test can tell an announced count of 0 from a query
    // that announced nothing at all.
    std::optional<quint64> announced;
    std::vector<Row> rows;

    // Keeps the difference between NULL and an empty text: no view gives nullopt, while an empty
    // view gives an engaged optional holding an empty array.
    static std::optional<QByteArray> copy(const std::optional<QByteArrayView> &v)
    {
        return v ? std::optional<QByteArray>(v->toByteArray()) : std::nullopt;
    }
    void begin(quint64 rowCount) override { announced = rowCount; }
    void row(const PeriodRowFields &f) override
    {
        // The initialiser is positional and must follow the order of Row's members. Many
        // neighbours share one type, so swapping two of them, such as alarmI and alarmII, would
        // still compile and would mix up the columns without a warning.
        rows.push_back({f.dt, copy(f.dtText), f.value, f.exceedI, f.exceedII, copy(f.unit), copy(f.valueType),
                        copy(f.rssi), copy(f.alarmI), copy(f.alarmII), copy(f.alarm), copy(f.type)});
    }
};

// Reads the text by a fixed pattern, so fixtures can write dates the way SQL does whichever locale
// rules are in force. Only the date and time parts go on to makeNaive, which leaves behind the
// time zone that fromString attaches.
QDateTime at(const char *text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return makeNaive(t.date(), t.time());
}

NaiveSeconds secondsAt(const char *text) { return naiveToSeconds(at(text)); }

// Statements the client library still holds open on a connection.
int openStatements(st_mysql *mysql)
{
    // Walks the client library's own linked list of statements on the connection. The number means
    // little alone; it is compared before and after a series of failing queries. The handle is
    // dereferenced at once, so the connection must be open.
    int count = 0;
    for (const LIST *node = mysql->stmts; node; node = node->next)
        ++count;
    return count;
}

// Names the reader a data row wants to run, so that one test body can put all four through the
// same failure.
enum class Query { Oldest, Latest, LatestRows, Period };

} // namespace

// Lets a Query travel in a test data column, which Qt keeps as a meta-typed value. The macro
// specialises a Qt template, so it has to stand at global scope, after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(Query)

// The measurement columns that a fixture table of a few columns leaves out, added as NULL
// texts (a table must have all twelve).
QString completeColumnsSql(const QString &table)
{
    // These nine together with DT, SENSOR and VALUE make the twelve. IF NOT EXISTS leaves a column
    // that the fixture already declared with its own type, so a test can create EXCEEDI as DOUBLE
    // and still append this statement.
    QStringList added;
    for (const char *column : {"UNIT", "VALUETYPE", "RSSI", "EXCEEDI", "ALARMI", "EXCEEDII", "ALARMII", "ALARM", "TYPE"})
        added << QStringLiteral("ADD COLUMN IF NOT EXISTS %1 VARCHAR(32) NULL").arg(QLatin1String(column));
    // The table name goes in unquoted, so it must be a plain identifier. No semicolon ends the
    // text, so callers put it last, after statements that close with their own.
    return QStringLiteral("ALTER TABLE %1 %2").arg(table, added.join(QStringLiteral(", ")));
}

class TestDb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    // Shared by the tests that only read. It is declared after m_db and therefore destroyed before
    // it, so the connection goes away ahead of the database object it was opened on.
    CDataBase m_conn;

    void connectTo(CDataBase &conn, const test::TestDatabase &db)
    {
        // A failed QCOMPARE in this helper returns from the helper alone. The calling test is
        // marked as failed but runs on, so its later checks may report follow-up failures.
        const ConnectionSettings s = db.connectionSettings();
        conn.SetParameters(s.user, s.password, s.host, s.name);
        QCOMPARE(conn.Connect(), 0);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, which is why the other functions can use
        // m_db and m_conn without checking them.
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server");
        m_db = std::make_unique<test::TestDatabase>(QStringLiteral("db"));
        connectTo(m_conn, *m_db);
    }
    // Runs before every test function and again before every data row. A test may therefore pin
    // English rules or set its own, as numberTexts and dtAsText do, without restoring anything at
    // its end.
    void init() { test::pinPolishLocale(); }

    void hostAddress_data()
    {
        // In a valid row port 0 means that the text gave no port. In an invalid row the port
        // column is not compared, so its 0 says nothing about what SplitHostAddress leaves there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<uint>("port");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "db.example.pl" << "db.example.pl" << 0u << true;
        QTest::newRow("with port") << "127.0.0.1:3307" << "127.0.0.1" << 3307u << true;
        QTest::newRow("blanks around") << " serwer:3306 " << "serwer" << 3306u << true;
        QTest::newRow("v6 bracketed with port") << "[::1]:3307" << "::1" << 3307u << true;
        QTest::newRow("v6 bracketed") << "[fe80::1]" << "fe80::1" << 0u << true;
        // Cutting at the last colon would turn this into host ":" and port 1. An address with
        // several colons and no brackets has to be taken whole as the host, so a port needs the
        // bracketed form.
        QTest::newRow("v6 bare") << "::1" << "::1" << 0u << true;
        QTest::newRow("port not a number") << "serwer:abc" << "serwer" << 0u << false;
        QTest::newRow("port zero") << "serwer:0" << "serwer" << 0u << false;
        // The highest TCP port is 65535, so this is the first number past the range. As with the
        // other bad ports, the host part is still returned next to valid = false.
        QTest::newRow("port too big") << "serwer:65536" << "serwer" << 0u << false;
        QTest::newRow("empty port") << "serwer:" << "serwer" << 0u << false;
        // Without the closing bracket there is no telling where the address ends, so the whole
        // text comes back as the host and the result is invalid.
        QTest::newRow("unclosed bracket") << "[::1:3307" << "[::1:3307" << 0u << false;
    }
    void hostAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(uint, port);
        QFETCH(bool, valid);
        const HostAddress address = SplitHostAddress(text);
        QCOMPARE(address.valid, valid);
        QCOMPARE(address.host, host);
        if (valid)
            QCOMPARE(address.port, port);
    }

    void hostList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("servers");
        // A text without a comma is not treated as a list: it comes back untouched, blanks
        // included. For the same reason the empty text gives one empty entry, whereas ",," is a
        // list whose entries are all empty and gives none.
        QTest::newRow("one server, as written") << " serwer:3306 " << QStringList{" serwer:3306 "};
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("two") << "10.0.0.5:3306,10.0.0.6:3306" << QStringList{"10.0.0.5:3306", "10.0.0.6:3306"};
        // The commas cut this into " a ", " ", "b:3307" and " ". Each piece is trimmed and the
        // blank ones are dropped, which leaves two servers.
        QTest::newRow("blanks and empty entries") << " a , ,b:3307, " << QStringList{"a", "b:3307"};
        QTest::newRow("v6 entries") << "[::1]:3307,[fe80::1]" << QStringList{"[::1]:3307", "[fe80::1]"};
        QTest::newRow("only commas") << ",," << QStringList{};
    }
    void hostList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, servers);
        QCOMPARE(SplitHostList(text), servers);
    }

    // Servers that do not answer are passed over in order; when none answers, the reason
    // names each of them.
    void serverListConnectsToFirstThatAnswers()
    {
        const QString live = m_db->host();
        CDataBase conn;
        // The live server stands between two ports where nothing is expected to listen, so Connect
        // has to pass over the first and stop at the second. The blank after the first comma
        // belongs to the live entry and must be trimmed, because serverInUse is compared with the
        // bare host text.
        conn.SetParameters(m_db->user(), m_db->password(), QStringLiteral("127.0.0.1:1, ") + live + QStringLiteral(",127.0.0.1:2"),
                           m_db->name());
        QVERIFY(conn.hasServerList());
        QCOMPARE(conn.Connect(), 0);
        QCOMPARE(conn.serverInUse(), live);
        // On a connection that is still up this reports success and stays with the same server; it
        // does not start again from the head of the list.
        QCOMPARE(conn.ReconnectIfLost(), 0);
        QCOMPARE(conn.serverInUse(), live);
        QCOMPARE(conn.Disconnect(), 0);
        QVERIFY(conn.serverInUse().isEmpty());
        QCOMPARE(conn.ReconnectIfLost(), -1); // closed: not opened behind the caller's back

        // The two entries fail in different ways, one because nothing answers and one because port
        // 0 is refused as an address. An unusable entry must count as one more server that failed,
        // with its own reason in the joined message.
        conn.SetParameters(m_db->user(), m_db->password(), QStringLiteral("127.0.0.1:1,serwer:0"), m_db->name());
        QCOMPARE(conn.Connect(), -1);
        QVERIFY(!conn.connected());
        QVERIFY(conn.serverInUse().isEmpty());
        QVERIFY2(conn.lastError().startsWith(QStringLiteral("127.0.0.1:1: ")), qPrintable(conn.lastError()));
        QVERIFY2(conn.lastError().contains(QStringLiteral("; serwer:0: the port in Host")), qPrintable(conn.lastError()));

        // The same object is used again after a failed list, so SetParameters must replace the
        // list as well. A single host is no list, yet serverInUse still names it once connected.
        conn.SetParameters(m_db->user(), m_db->password(), live, m_db->name());
        QVERIFY(!conn.hasServerList());
        QCOMPARE(conn.Connect(), 0);
        QCOMPARE(conn.serverInUse(), live);
    }

    void connectAndDisconnect()
    {
        CDataBase conn;
        QVERIFY(!conn.connected());
        QCOMPARE(conn.Disconnect(), 0); // never connected: nothing to do
        QVERIFY(!conn.connected());
        connectTo(conn, *m_db);
        QVERIFY(conn.connected());
        QVERIFY(conn.handle() != nullptr);
        QCOMPARE(conn.Disconnect(), 0);
        QVERIFY(!conn.connected());
        QVERIFY(conn.handle() == nullptr);
        // Disconnecting is repeatable: a second call on a closed connection returns 0 just as one
        // on a connection that was never opened.
        QCOMPARE(conn.Disconnect(), 0);
    }

    void connectFailure_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        // The real settings serve as the base and each row spoils one part or the login, so a
        // failure can be traced to that part. The rejected logins use a distinctive password, so
        // finding it in an error text could not be chance.
        const ConnectionSettings s = m_db->connectionSettings();
        QTest::newRow("wrong password") << s.user << "Tajne-Haslo-123" << s.host << s.name;
        QTest::newRow("unknown user") << "nikt" << "Tajne-Haslo-123" << s.host << s.name;
        QTest::newRow("unknown database") << s.user << s.password << s.host << "brak_takiej_bazy";
        QTest::newRow("nobody listening") << s.user << s.password << "127.0.0.1:1" << s.name;
        QTest::newRow("bad port") << s.user << s.password << "127.0.0.1:port" << s.name;
    }
    void connectFailure()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QFETCH(QString, database);
        CDataBase conn;
        conn.SetParameters(user, password, host, database);
        QCOMPARE(conn.Connect(), -1);
        QVERIFY(!conn.connected());
        QVERIFY(conn.handle() == nullptr);
        QCOMPARE(conn.Disconnect(), 0);
        // A failed Connect leaves an object that can still be passed to a query. The query has to
        // answer with an AppError rather than use the null handle, and its text must not reveal
        // the password.
        try {
            QueryLatestRow(conn, QStringLiteral("pomiary"), QStringLiteral("A_1"));
            QFAIL("a query without a connection must fail");
        } catch (const AppError &e) {
            QVERIFY(!e.message().contains(password));
        }
    }

    void setParametersClearsConnected()
    {
        CDataBase conn;
        connectTo(conn, *m_db);
        // New parameters no longer describe the open connection, so connected() has to turn false
        // at once, without waiting for Disconnect. The Disconnect that follows must still succeed.
        conn.SetParameters(QString(), QString(), QString(), QString());
        QVERIFY(!conn.connected());
        QCOMPARE(conn.Disconnect(), 0);
    }

    void quoteIdentifier_data()
    {
        // An empty "quoted" column means that the name must be refused with an exception. It
        // cannot clash with a real result, because a quoted name holds at least its two enclosing
        // backticks.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "pomiary" << "`pomiary`";
        QTest::newRow("backtick") << "po`miary" << "`po``miary`";
        // Each backtick inside the name is doubled, giving four, and the enclosing pair brings the
        // result to six.
        QTest::newRow("two backticks") << "``" << "``````";
        QTest::newRow("quote and blank") << "po'miary x" << "`po'miary x`";
        QTest::newRow("empty") << "" << "";
        // The NUL is joined in as a QChar because a plain C string would end at it and the row
        // would test just "po".
        QTest::newRow("NUL") << QStringLiteral("po") + QChar(0) + QStringLiteral("miary") << "";
    }
    void quoteIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        if (quoted.isEmpty())
            QVERIFY_THROWS_EXCEPTION(AppError, QuoteIdentifier(name));
        else
            QCOMPARE(QuoteIdentifier(name), quoted);
    }

    void serverErrorCarriesServerMessage()
    {
        try {
            QueryLatestRow(m_conn, QStringLiteral("nie_ma_takiej"), QStringLiteral("A_1"));
            QFAIL("expected an error");
        } catch (const AppError &e) {
            // The table name can only have come from the server's own message, which shows that
            // its text is passed on instead of a general one.
            QVERIFY2(e.message().contains(QStringLiteral("nie_ma_takiej")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(m_db->password()));
        }
        // A rejected statement is an error of the query, not of the connection, so the connection
        // stays usable for the tests after this one.
        QVERIFY(m_conn.connected());
    }

    // A statement the server rejects, or whose result lacks a column the queries need (that
    // one named), is closed all the same, however often it fails.
    void rejectedStatementsAreClosed_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("table");
        QTest::newRow("oldest, no table") << Query::Oldest << "nie_ma_takiej";
        QTest::newRow("latest, no table") << Query::Latest << "nie_ma_takiej";
        QTest::newRow("latest rows, no table") << Query::LatestRows << "nie_ma_takiej";
        QTest::newRow("period, no table") << Query::Period << "nie_ma_takiej";
        QTest::newRow("latest, no columns") << Query::Latest << "bez_kolumn";
        QTest::newRow("period, no columns") << Query::Period << "bez_kolumn";
        // A table without one of the columns: every query says which (none reads it as NULL).
        for (const auto &[tag, query] : {std::pair{"oldest", Query::Oldest}, std::pair{"latest", Query::Latest},
                                         std::pair{"latest rows", Query::LatestRows}, std::pair{"period", Query::Period}})
            QTest::addRow("%s, no ALARM column", tag) << query << "bez_alarmu";
    }
    void rejectedStatementsAreClosed()
    {
        QFETCH(Query, query);
        QFETCH(QString, table);
        // The body runs once for each data row, so both fixtures have to tolerate being there
        // already. The second is guarded by a lookup because dropping its ALARM column a second
        // time would be an error.
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bez_kolumn (ID INT)"));
        if (m_db->scalar(QStringLiteral("SHOW TABLES LIKE 'bez_alarmu'")).isEmpty()) {
            m_db->createMeasurementTable(QStringLiteral("bez_alarmu"));
            m_db->exec(QStringLiteral("ALTER TABLE bez_alarmu DROP COLUMN ALARM;"
                                      "INSERT INTO bez_alarmu (DT, SENSOR, VALUE) VALUES ('2024-05-01 10:00:00', 'A_1', 1)"));
        }
        // Counted as a difference, so statements that the connection legitimately holds open for
        // other reasons do not disturb the check.
        const int before = openStatements(m_conn.handle());
        // With three passes a statement left open by each failure would raise the count by at
        // least three. The later passes also show that a query still reports its error properly
        // after an earlier failure on the same connection.
        for (int pass = 0; pass < 3; ++pass) {
            CollectingSink sink;
            // Turns the outcome into a text: the message of the AppError, or a marker when the
            // query went through. The checks then stand outside the try block and can compare the
            // exact wording.
            const QString message = [&] {
                try {
                    switch (query) {
                    case Query::Oldest: QueryOldestRow(m_conn, table); break;
                    case Query::Latest: QueryLatestRow(m_conn, table, QStringLiteral("A_1")); break;
                    case Query::LatestRows: QueryLatestRows(m_conn, table, {QStringLiteral("A_1"), QStringLiteral("B_2")}); break;
                    case Query::Period:
                        // The ten years cover the fixture row of 2024-05-01, so the missing column
                        // is reported for a period that does have data.
                        QueryPeriodRows(m_conn, table, QStringLiteral("A_1"), at("2020-01-01 00:00:00"),
                                        at("2030-01-01 00:00:00"), sink);
                        break;
                    }
                } catch (const AppError &e) {
                    return e.message();
                }
                return QStringLiteral("<no error>");
            }();
            if (table == u"bez_alarmu")
                QCOMPARE(message, QStringLiteral("W tabeli pomiarów brakuje kolumny ALARM."));
            else
                QVERIFY2(message != u"<no error>", qPrintable(table));
        }
        QCOMPARE(openStatements(m_conn.handle()), before);
        QVERIFY(m_conn.connected());
    }

    // A number a float cannot hold is no value, as NULL, in both readers: no "INF" shown, no
    // exceedance counted, nothing for the statistics.
    void outOfRangeNumbersAreNoValue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("held");
        // The largest finite float is about 3.4028e38. That puts -1e39 and -3,5e38 outside and
        // 3.4e38 just inside, and the 40 nines, about 1e40, are outside too although DECIMAL
        // stores them exactly.
        QTest::newRow("DOUBLE 1e300") << "DOUBLE" << "1e300" << false;
        QTest::newRow("DOUBLE -1e39") << "DOUBLE" << "-1e39" << false;
        QTest::newRow("DOUBLE 3.4e38 is held") << "DOUBLE" << "3.4e38" << true;
        QTest::newRow("DECIMAL of 40 digits") << "DECIMAL(40,0)" << "9999999999999999999999999999999999999999" << false;
        QTest::newRow("text 1e999") << "VARCHAR(64)" << "'1e999'" << false;
        QTest::newRow("text -3,5e38") << "VARCHAR(64)" << "'-3,5e38'" << false;
        QTest::newRow("text 3,4e38 is held") << "VARCHAR(64)" << "'3,4e38'" << true;
    }
    void outOfRangeNumbersAreNoValue()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(bool, held);
        // The table is made anew for each row because the column type changes. The type fills all
        // three number columns, and completeColumnsSql then skips EXCEEDI and EXCEEDII because
        // they exist, so they keep the type under test.
        m_db->exec(QStringLiteral("DROP TABLE IF EXISTS zakres;"
                                  "CREATE TABLE zakres (DT DATETIME, SENSOR VARCHAR(64), VALUE %1, EXCEEDI %1, EXCEEDII %1);")
                       .arg(type)
                   + completeColumnsSql(QStringLiteral("zakres")));
        // The value enters the SQL as it stands, so the text cases carry their own quotes in the
        // data column and the numeric ones do not.
        m_db->exec(QStringLiteral("INSERT INTO zakres (DT, SENSOR, VALUE, EXCEEDI, EXCEEDII) VALUES"
                                  " ('2024-05-01 10:00:00', 'A_1', %1, %1, %1)").arg(stored));
        const auto row = QueryLatestRow(m_conn, QStringLiteral("zakres"), QStringLiteral("A_1"));
        QVERIFY(row);
        QCOMPARE(row->VALUENumber.has_value(), held);
        QCOMPARE(row->VALUE.has_value(), held); // as NULL: no text either
        // For a value out of range both the text and the number must be absent; the "or" makes the
        // check fail if either of them is left.
        QCOMPARE(row->EXCEEDI.has_value() || row->EXCEEDINumber.has_value(), held);
        QCOMPARE(row->EXCEEDII.has_value() || row->EXCEEDIINumber.has_value(), held);
        if (held)
            QVERIFY(std::isfinite(*row->VALUENumber));
        CollectingSink sink;
        // Both bounds of a period belong to it, so equal bounds at the row's own second still find
        // the row.
        QueryPeriodRows(m_conn, QStringLiteral("zakres"), QStringLiteral("A_1"), at("2024-05-01 10:00:00"),
                        at("2024-05-01 10:00:00"), sink);
        QCOMPARE(sink.rows.size(), std::size_t(1));
        QCOMPARE(sink.rows[0].value.has_value(), held);
        QCOMPARE(sink.rows[0].exceedI.has_value(), held);
        QCOMPARE(sink.rows[0].exceedII.has_value(), held);
        // And the count orvek-report --check gives.
        const auto counts = CountOutOfRangeNumbers(m_conn, QStringLiteral("zakres"));
        // A column without such a number is left out of the result instead of being listed with 0.
        // Here that gives no entries for a held value, or VALUE, EXCEEDI and EXCEEDII with one row
        // each.
        QCOMPARE(counts.size(), held ? std::size_t(0) : std::size_t(3));
        for (const auto &[column, count] : counts)
            QCOMPARE(count, quint64(1));
    }

    void emptyTable()
    {
        m_db->createMeasurementTable(QStringLiteral("pusta"));
        QVERIFY(!QueryOldestRow(m_conn, QStringLiteral("pusta")));
        QVERIFY(!QueryLatestRow(m_conn, QStringLiteral("pusta"), QStringLiteral("A_1")));
        CollectingSink sink;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("pusta"), QStringLiteral("A_1"), at("2020-01-01 00:00:00"),
                                 at("2030-01-01 00:00:00"), sink),
                 0u);
        // begin is called even when there is nothing to deliver, so a sink can rely on hearing the
        // count.
        QCOMPARE(sink.announced, std::optional<quint64>(0));
        QVERIFY(sink.rows.empty());
        const auto latest = QueryLatestRows(m_conn, QStringLiteral("pusta"), {QStringLiteral("A_1"), QStringLiteral("B_2")});
        // The result has one slot for each requested key, in the order of the request, and a key
        // without rows leaves its slot empty instead of shortening the vector.
        QCOMPARE(latest.size(), std::size_t(2));
        QVERIFY(!latest[0] && !latest[1]);
    }

    // The backtick table name and the key texts only work when quoted and bound.
    void oldestAndLatestRow()
    {
        // The reader gets the raw name and quotes it itself, whereas the fixture statements need
        // the backtick already doubled.
        const QString table = QStringLiteral("po`miary");
        m_db->createMeasurementTable(QStringLiteral("po``miary"));
        // SQL reads '' as one quote and the two backslashes left after C++ escaping as one, so the
        // stored keys are G_a'b and G_c\d. The first row has no date: it must become neither the
        // oldest row of the table nor the latest of its key.
        m_db->exec(QStringLiteral(
            "INSERT INTO `po``miary` (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE) VALUES"
            " (NULL, 'G_a''b', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            " ('2024-03-01 08:00:00', 'G_a''b', 21.5, '°C', 'T', '-71', 0.8, 'H', NULL, NULL, NULL, 'pomiar'),"
            " ('2024-03-02 08:00:00', 'G_a''b', -3.25, '°C', 'T', '-70', NULL, NULL, -0.3, 'L', 'C', 'ręczny'),"
            " ('2024-03-03 09:30:15', 'G_c\\\\d', 7, 'bar', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            " ('2024-02-28 23:59:59', 'G_x%', 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));

        const auto oldest = QueryOldestRow(m_conn, table);
        QVERIFY(oldest);
        // The oldest row is sought over the whole table, not per key, so the row of another sensor
        // from 28 February wins over those of March.
        QCOMPARE(oldest->SENSOR, QStringLiteral("G_x%"));
        QCOMPARE(oldest->DT, QStringLiteral("28.02.2024 23:59:59"));
        QCOMPARE(oldest->DTValue, at("2024-02-28 23:59:59"));

        const auto quote = QueryLatestRow(m_conn, table, QStringLiteral("G_a'b"));
        QVERIFY(quote);
        QCOMPARE(quote->DT, QStringLiteral("02.03.2024 08:00:00"));
        QCOMPARE(quote->VALUE, QStringLiteral("-3,25"));
        QCOMPARE(quote->VALUENumber, std::optional<float>(-3.25f));
        QCOMPARE(quote->UNIT, QStringLiteral("°C"));
        QCOMPARE(quote->RSSI, QStringLiteral("-70"));
        QVERIFY(!quote->EXCEEDI && !quote->EXCEEDINumber && !quote->ALARMI);
        QCOMPARE(quote->EXCEEDII, QStringLiteral("-0,3"));
        QCOMPARE(quote->EXCEEDIINumber, std::optional<float>(-0.3f));
        QCOMPARE(quote->ALARMII, QStringLiteral("L"));
        QCOMPARE(quote->ALARM, QStringLiteral("C"));
        QCOMPARE(quote->TYPE, QStringLiteral("ręczny"));

        const auto backslash = QueryLatestRow(m_conn, table, QStringLiteral("G_c\\d"));
        QVERIFY(backslash);
        QCOMPARE(backslash->SENSOR, QStringLiteral("G_c\\d"));
        QCOMPARE(backslash->VALUE, QStringLiteral("7"));
        QVERIFY(!backslash->VALUETYPE && !backslash->TYPE);

        // Near misses that would find a row if the key were handled loosely: cut at the quote,
        // pasted into the statement, unescaped once more, used as a LIKE pattern where _ matches
        // the stored %, or robbed of its backslash. Bound as a plain value, none of them equals a
        // stored key.
        for (const char *other : {"G_a", "G_a'b' OR '1'='1", "G_c\\\\d", "G_x_", "G_cd"})
            QVERIFY2(!QueryLatestRow(m_conn, table, QString::fromUtf8(other)), other);
    }

    void periodRows()
    {
        m_db->createMeasurementTable(QStringLiteral("okres"));
        // The first and the sixth row lie one second outside the period and the last belongs to
        // another sensor. That leaves four: 08:00:00, twice 12:00:00, and 16:00:00, whose value is
        // NULL but which still counts as a row.
        m_db->exec(QStringLiteral(
            "INSERT INTO okres (DT, SENSOR, VALUE, UNIT, ALARMI, TYPE) VALUES"
            " ('2024-03-01 07:59:59', 'A_1', 1, 'mm', NULL, NULL),"
            " ('2024-03-01 08:00:00', 'A_1', 2, 'mm', 'H', NULL),"
            " ('2024-03-01 12:00:00', 'A_1', 3, 'mm', NULL, 'x'),"
            " ('2024-03-01 12:00:00', 'A_1', 4, 'mm', NULL, 'y'),"
            " ('2024-03-01 16:00:00', 'A_1', NULL, NULL, NULL, NULL),"
            " ('2024-03-01 16:00:01', 'A_1', 6, 'mm', NULL, NULL),"
            " ('2024-03-01 12:00:00', 'B_1', 7, 'mm', NULL, NULL)"));

        CollectingSink sink;
        const quint64 count = QueryPeriodRows(m_conn, QStringLiteral("okres"), QStringLiteral("A_1"),
                                              at("2024-03-01 08:00:00"), at("2024-03-01 16:00:00"), sink);
        QCOMPARE(count, 4u);
        QCOMPARE(sink.announced, std::optional<quint64>(4));
        QCOMPARE(sink.rows.size(), std::size_t(4));
        // Rows arrive newest first, so index 0 is the upper bound and index 3 the lower.
        QCOMPARE(sink.rows[0].dt, secondsAt("2024-03-01 16:00:00"));
        QVERIFY(!sink.rows[0].value && !sink.rows[0].unit);
        QCOMPARE(sink.rows[1].dt, secondsAt("2024-03-01 12:00:00"));
        QCOMPARE(sink.rows[2].dt, secondsAt("2024-03-01 12:00:00"));
        // The order of two rows with equal DT is not fixed, so the test adds their values: 3 + 4 =
        // 7 in either order, while one row delivered twice would give 6 or 8.
        QCOMPARE(float(*sink.rows[1].value + *sink.rows[2].value), 7.0f); // both rows of the same DT
        QCOMPARE(sink.rows[3].dt, secondsAt("2024-03-01 08:00:00"));
        QCOMPARE(sink.rows[3].alarmI, QByteArray("H"));
        QCOMPARE(sink.rows[3].unit, QByteArray("mm"));
        // For a DATETIME column dt says everything and the text stays empty; it is filled when DT
        // is stored as text, as dtAsText shows.
        QVERIFY(!sink.rows[3].dtText);

        // Bounds in the wrong order are an empty period, not an error, and they are not swapped:
        // the sink still hears a count of 0.
        CollectingSink reversed;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("okres"), QStringLiteral("A_1"), at("2024-03-01 16:00:00"),
                                 at("2024-03-01 08:00:00"), reversed),
                 0u);
        QCOMPARE(reversed.announced, std::optional<quint64>(0));
        QVERIFY(reversed.rows.empty());

        CollectingSink single;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("okres"), QStringLiteral("A_1"), at("2024-03-01 16:00:01"),
                                 at("2024-03-01 16:00:01"), single),
                 1u);
        CollectingSink none;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("okres"), QStringLiteral("C_1"), at("2024-03-01 00:00:00"),
                                 at("2024-03-02 00:00:00"), none),
                 0u);
    }

    // VALUE and EXCEEDI stored as text are parsed by the locale's rules; numeric columns
    // give their number under every locale.
    void numberTexts_data()
    {
        // The number column is compared only where "parses" is true. The 0 in the other rows is a
        // filler and not an expected result.
        QTest::addColumn<bool>("polish");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<float>("number");
        QTest::newRow("comma, Polish") << true << "21,5" << true << 21.5f;
        QTest::newRow("point, Polish") << true << "21.5" << false << 0.0f;
        QTest::newRow("comma, English") << false << "21,5" << false << 0.0f;
        QTest::newRow("point, English") << false << "21.5" << true << 21.5f;
        QTest::newRow("negative, Polish") << true << "-0,30" << true << -0.3f;
        QTest::newRow("integer") << false << "12" << true << 12.0f;
        QTest::newRow("word") << true << "błąd" << false << 0.0f;
        QTest::newRow("empty") << true << "" << false << 0.0f;
        // Parsing is strict about the whole text: one blank after the number is enough to leave it
        // without a value.
        QTest::newRow("trailing blank") << true << "21,5 " << false << 0.0f;
    }
    void numberTexts()
    {
        QFETCH(bool, polish);
        QFETCH(QString, stored);
        QFETCH(bool, parses);
        QFETCH(float, number);
        if (!polish)
            test::pinEnglishLocale();
        // The table is built once and emptied for each row, since its column types stay the same
        // throughout. It declares EXCEEDI itself, and the appended statement supplies the rest.
        if (m_db->scalar(QStringLiteral("SHOW TABLES LIKE 'tekst'")).isEmpty())
            m_db->exec(QStringLiteral("CREATE TABLE tekst (DT DATETIME, SENSOR VARCHAR(64), VALUE VARCHAR(32),"
                                      " EXCEEDI VARCHAR(32), KEY (SENSOR, DT));")
                       + completeColumnsSql(QStringLiteral("tekst")));
        m_db->exec(QStringLiteral("DELETE FROM tekst"));
        m_db->exec(QStringLiteral("INSERT INTO tekst (DT, SENSOR, VALUE, EXCEEDI) VALUES ('2024-05-01 10:00:00', 'A_1', '%1', '%1')").arg(stored));

        const auto row = QueryLatestRow(m_conn, QStringLiteral("tekst"), QStringLiteral("A_1"));
        QVERIFY(row);
        // A text that does not parse is still handed over as stored, and just its number is
        // missing. This differs from a number out of range, where the text is withheld as well.
        QCOMPARE(row->VALUE, stored);
        QCOMPARE(row->EXCEEDI, stored);
        QCOMPARE(row->VALUENumber.has_value(), parses);
        QCOMPARE(row->EXCEEDINumber.has_value(), parses);
        CollectingSink sink;
        QueryPeriodRows(m_conn, QStringLiteral("tekst"), QStringLiteral("A_1"), at("2024-05-01 00:00:00"),
                        at("2024-05-02 00:00:00"), sink);
        QCOMPARE(sink.rows.size(), std::size_t(1));
        QCOMPARE(sink.rows[0].value.has_value(), parses);
        QCOMPARE(sink.rows[0].exceedI.has_value(), parses);
        if (parses) {
            QCOMPARE(*row->VALUENumber, number);
            QCOMPARE(*sink.rows[0].value, number);
        }
    }

    void numericColumnTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("polishText");
        QTest::addColumn<float>("number");
        QTest::newRow("DOUBLE") << "DOUBLE" << "21.5" << "21,5" << 21.5f;
        // 21.3 has no exact binary form. Widened to double it would show extra digits, so "21,3"
        // requires the text to be made at float precision, and the number must equal 21.3f
        // exactly.
        QTest::newRow("FLOAT") << "FLOAT" << "21.3" << "21,3" << 21.3f;
        // DECIMAL(10,2) keeps its two decimals in the text, hence "21,50" and not "21,5", while
        // the number is the same as for DOUBLE.
        QTest::newRow("DECIMAL") << "DECIMAL(10,2)" << "21.5" << "21,50" << 21.5f;
        QTest::newRow("INT") << "INT" << "-21" << "-21" << -21.0f;
        QTest::newRow("BIGINT") << "BIGINT UNSIGNED" << "1000000" << "1000000" << 1.0e6f;
    }
    void numericColumnTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, polishText);
        QFETCH(float, number);
        m_db->exec(QStringLiteral("DROP TABLE IF EXISTS liczby;"
                                  "CREATE TABLE liczby (SENSOR VARCHAR(64), VALUE %1, DT DATETIME);").arg(type)
                   + completeColumnsSql(QStringLiteral("liczby")));
        m_db->exec(QStringLiteral("INSERT INTO liczby (SENSOR, VALUE, DT) VALUES ('A_1', %1, '2024-05-01 10:00:00')").arg(stored));
        // The client library's own conversions must not follow the C library's locale either.
        for (const char *cLocale : test::CLibraryLocales) {
            const test::ScopedCLibraryLocale scoped(cLocale);
            // A locale that could not be set fails the test here, as the loop would otherwise pass
            // without having tested it.
            QVERIFY2(scoped.ok(), cLocale);
            // Each C library locale is combined with both sets of the program's own rules. The
            // number must be the same in every combination, and only the separator in the text may
            // follow the program's rules.
            for (bool polish : {true, false}) {
                polish ? test::pinPolishLocale() : test::pinEnglishLocale();
                const auto row = QueryLatestRow(m_conn, QStringLiteral("liczby"), QStringLiteral("A_1"));
                QVERIFY(row);
                // The English text is derived by swapping the separator, so "21,50" becomes
                // "21.50". The replacement works on a copy because it changes the string in place
                // and polishText is needed again in the next round.
                QCOMPARE(row->VALUE, polish ? polishText : QString(polishText).replace(u',', u'.'));
                QVERIFY2(row->VALUENumber == std::optional<float>(number), cLocale);
                CollectingSink sink;
                QueryPeriodRows(m_conn, QStringLiteral("liczby"), QStringLiteral("A_1"), at("2024-05-01 10:00:00"),
                                at("2024-05-01 10:00:00"), sink);
                QCOMPARE(sink.rows.size(), std::size_t(1));
                QVERIFY2(sink.rows[0].value == std::optional<float>(number), cLocale);
            }
        }
    }

    // Columns are found by name: other order, other letter case, extra columns, and texts
    // longer than the first buffers.
    void columnsByName()
    {
        // Each of the 3000 letters takes two bytes in UTF-8, so the reader has to fetch 6000
        // bytes. TYPE is declared as TEXT below because the VARCHAR(32) that completeColumnsSql
        // would add could not hold it.
        const QString longText = QString(3000, u'ż');
        m_db->exec(QStringLiteral("CREATE TABLE inna (TYPE TEXT, ID INT, value DOUBLE, dodatkowa VARCHAR(10),"
                                  " Sensor VARCHAR(64), dt DATETIME);")
                   + completeColumnsSql(QStringLiteral("inna")).replace(QLatin1String(" ALARM "), QLatin1String(" alarm ")));
        m_db->exec(QStringLiteral("INSERT INTO inna (TYPE, ID, value, dodatkowa, Sensor, dt)"
                                  " VALUES ('%1', 1, 2.5, 'x', 'A_1', '2024-05-01 10:00:00')").arg(longText));
        const auto row = QueryLatestRow(m_conn, QStringLiteral("inna"), QStringLiteral("A_1"));
        QVERIFY(row);
        QCOMPARE(row->TYPE, longText);
        QCOMPARE(row->VALUENumber, std::optional<float>(2.5f));
        QCOMPARE(row->DT, QStringLiteral("01.05.2024 10:00:00"));
        QVERIFY(!row->UNIT && !row->VALUETYPE && !row->RSSI && !row->EXCEEDI && !row->EXCEEDINumber && !row->ALARMI
                && !row->EXCEEDII && !row->ALARMII && !row->ALARM);
        CollectingSink sink;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("inna"), QStringLiteral("A_1"), at("2024-05-01 10:00:00"),
                                 at("2024-05-01 10:00:00"), sink),
                 1u);
        // The sink receives the text as UTF-8 bytes, whereas the row readers return it decoded to
        // a QString.
        QCOMPARE(sink.rows[0].type, longText.toUtf8());
        QVERIFY(!sink.rows[0].unit && !sink.rows[0].alarm && !sink.rows[0].exceedI);
    }

    void nullsInEveryColumn()
    {
        m_db->createMeasurementTable(QStringLiteral("puste"));
        // Naming only DT and SENSOR leaves the other ten columns NULL, and the second row has no
        // date either.
        m_db->exec(QStringLiteral("INSERT INTO puste (DT, SENSOR) VALUES ('2024-05-01 10:00:00', 'A_1'), (NULL, 'B_1')"));
        const auto row = QueryLatestRow(m_conn, QStringLiteral("puste"), QStringLiteral("A_1"));
        QVERIFY(row);
        QVERIFY(row->DTValue);
        QVERIFY(!row->VALUE && !row->VALUENumber && !row->UNIT && !row->VALUETYPE && !row->RSSI && !row->EXCEEDI
                && !row->EXCEEDINumber && !row->ALARMI && !row->EXCEEDII && !row->EXCEEDIINumber && !row->ALARMII
                && !row->ALARM && !row->TYPE);
        // A key with nothing but undated rows still has a latest row, returned without a date. The
        // search for the oldest row passes over the same row and picks A_1.
        const auto undated = QueryLatestRow(m_conn, QStringLiteral("puste"), QStringLiteral("B_1"));
        QVERIFY(undated);
        QVERIFY(!undated->DT && !undated->DTValue);
        QCOMPARE(QueryOldestRow(m_conn, QStringLiteral("puste"))->SENSOR, QStringLiteral("A_1"));
        CollectingSink sink;
        QueryPeriodRows(m_conn, QStringLiteral("puste"), QStringLiteral("A_1"), at("2024-05-01 10:00:00"),
                        at("2024-05-01 10:00:00"), sink);
        QCOMPARE(sink.rows.size(), std::size_t(1));
        const auto &f = sink.rows[0];
        QVERIFY(!f.value && !f.unit && !f.valueType && !f.rssi && !f.exceedI && !f.alarmI && !f.exceedII && !f.alarmII
                && !f.alarm && !f.type && !f.dtText);
    }

    // DT kept as text: shown as stored, parsed by the locale's rules.
    void dtAsText()
    {
        m_db->exec(QStringLiteral("CREATE TABLE dttekst (DT VARCHAR(32), SENSOR VARCHAR(64), VALUE DOUBLE);")
                   + completeColumnsSql(QStringLiteral("dttekst")));
        // A_1 has dates in ISO form and B_1 in the Polish form, so under the Polish rules pinned
        // by init one key parses and the other does not.
        m_db->exec(QStringLiteral("INSERT INTO dttekst (DT, SENSOR, VALUE) VALUES ('2024-05-01 10:00:00', 'A_1', 1),"
                                  " ('2024-05-02 11:00:00', 'A_1', 2), ('01.05.2024 10:00:00', 'B_1', 3)"));
        const auto polishText = QueryLatestRow(m_conn, QStringLiteral("dttekst"), QStringLiteral("B_1"));
        QVERIFY(polishText);
        QCOMPARE(polishText->DT, QStringLiteral("01.05.2024 10:00:00"));
        QCOMPARE(polishText->DTValue, at("2024-05-01 10:00:00"));
        const auto isoText = QueryLatestRow(m_conn, QStringLiteral("dttekst"), QStringLiteral("A_1"));
        QVERIFY(isoText);
        QCOMPARE(isoText->DT, QStringLiteral("2024-05-02 11:00:00"));
        QVERIFY(!isoText->DTValue); // not the locale's form: the caller decides

        // A single row may come back with its date unset, but a period needs the time of each row,
        // so there an unreadable date ends the query. Rows come newest first, which is why the
        // message names 2 May.
        CollectingSink failing;
        try {
            QueryPeriodRows(m_conn, QStringLiteral("dttekst"), QStringLiteral("A_1"), at("2024-05-01 00:00:00"),
                            at("2024-05-03 00:00:00"), failing);
            QFAIL("an unparsable DT must end the period query");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nieprawidłowa data: '2024-05-02 11:00:00'"));
        }

        // Starts from the Polish rules and changes the date form alone, so the stored ISO texts
        // now parse. The new rules stay in force until the next init replaces them.
        LocaleRules iso = LocaleRules::polish();
        iso.shortDateFormat = QStringLiteral("yyyy-MM-dd");
        LocaleRules::setCurrent(iso);
        CollectingSink sink;
        QCOMPARE(QueryPeriodRows(m_conn, QStringLiteral("dttekst"), QStringLiteral("A_1"), at("2024-05-01 10:00:00"),
                                 at("2024-05-03 00:00:00"), sink),
                 2u);
        QCOMPARE(sink.rows[0].dt, secondsAt("2024-05-02 11:00:00"));
        // With DT stored as text the sink gets both the parsed time and the original text.
        QCOMPARE(sink.rows[0].dtText, QByteArray("2024-05-02 11:00:00"));
        QCOMPARE(sink.rows[1].dt, secondsAt("2024-05-01 10:00:00"));
    }

    // Odd tables met on sites: zero dates and dates of another form are passed over when
    // looking for the oldest reading; a numeric RSSI shows the locale's separator.
    void oddColumns()
    {
        // Clearing sql_mode lets the zero dates in, which a strict server would refuse. It applies
        // to the session that runs the fixture statements, so it has to come before the INSERT in
        // the same batch.
        m_db->exec(QStringLiteral(
            "SET SESSION sql_mode = '';"
            "CREATE TABLE dziwna (DT DATETIME, SENSOR VARCHAR(64), VALUE DOUBLE, RSSI DECIMAL(6,1));"
            "INSERT INTO dziwna (DT, SENSOR, VALUE, RSSI) VALUES ('0000-00-00 00:00:00', 'A_1', 1, NULL), ('0000-00-00 00:00:00', 'A_1', 2, NULL),"
            " (NULL, 'A_1', 3, NULL), ('2024-05-01 10:00:00', 'A_1', 4, -70.5), ('2024-05-02 10:00:00', 'A_1', 5, 12);")
            + completeColumnsSql(QStringLiteral("dziwna")));
        const auto oldest = QueryOldestRow(m_conn, QStringLiteral("dziwna"));
        QVERIFY(oldest);
        QCOMPARE(oldest->DTValue, at("2024-05-01 10:00:00"));
        // DECIMAL(6,1) carries one decimal, so -70.5 is shown as "-70,5" and the 12 of the newer
        // row as "12,0".
        QCOMPARE(oldest->RSSI, QStringLiteral("-70,5"));
        QCOMPARE(QueryLatestRow(m_conn, QStringLiteral("dziwna"), QStringLiteral("A_1"))->RSSI, QStringLiteral("12,0"));
        CollectingSink sink;
        QueryPeriodRows(m_conn, QStringLiteral("dziwna"), QStringLiteral("A_1"), at("2024-05-01 00:00:00"),
                        at("2024-05-03 00:00:00"), sink);
        QCOMPARE(sink.rows.size(), std::size_t(2));
        // The fallback text makes a missing value show up as a readable difference in the failure
        // message instead of dereferencing an empty optional.
        QCOMPARE(sink.rows[1].rssi.value_or("<null>"), QByteArray("-70,5"));

        // The INSERT names no columns, so it must run while the table still has three.
        // completeColumnsSql therefore comes last in the batch.
        m_db->exec(QStringLiteral("CREATE TABLE dttekst2 (DT VARCHAR(32), SENSOR VARCHAR(64), VALUE DOUBLE);"
                                  "INSERT INTO dttekst2 VALUES ('00.00.0000 00:00:00', 'A_1', 1), ('bez daty', 'A_1', 2),"
                                  " ('02.05.2024 10:00:00', 'A_1', 3);")
                   + completeColumnsSql(QStringLiteral("dttekst2")));
        QCOMPARE(QueryOldestRow(m_conn, QStringLiteral("dttekst2"))->DTValue, at("2024-05-02 10:00:00"));
        m_db->exec(QStringLiteral("DELETE FROM dttekst2 WHERE VALUE = 3"));
        // With the readable row deleted, the query still returns a row, but without DTValue, so a
        // caller has to check the date and not just whether a row came back.
        const auto unreadable = QueryOldestRow(m_conn, QStringLiteral("dttekst2"));
        QVERIFY(unreadable && !unreadable->DTValue); // only unreadable dates: no start from them
    }

    // The group-wise read gives for every key exactly the row of the per-key query,
    // across statement batches, for keys that differ in case or trailing blanks, for a
    // key listed twice and for texts longer than the first read buffers; with an index on
    // DT first through the table's newest rows, where other spellings of a key, a device
    // silent for years and undated rows must not change the answer.
    void latestRowsMatchPerKey_data()
    {
        QTest::addColumn<bool>("dtIndex");      // besides (SENSOR, DT), an index on DT
        QTest::addColumn<bool>("oldSpellings"); // the spellings of Kot_A years older than the rest
        QTest::newRow("index (SENSOR, DT)") << false << false;
        QTest::newRow("and DT, spellings among the newest rows") << true << false;
        QTest::newRow("and DT, spellings years older") << true << true;
    }
    void latestRowsMatchPerKey()
    {
        QFETCH(bool, dtIndex);
        QFETCH(bool, oldSpellings);
        m_db->exec(QStringLiteral("DROP TABLE IF EXISTS wiele"));
        m_db->createMeasurementTable(QStringLiteral("wiele"));
        // Gives 2200 sensors 30 hourly rows each, 66000 in all, shifted by 7 seconds from sensor
        // to sensor. For G_5 the newest is r.seq = 29, at 2024-01-02 05:00:35 with value 5.29, and
        // only this newest row has ALARM set, so picking a wrong row shows in several columns.
        m_db->exec(QStringLiteral(
            "INSERT INTO wiele (DT, SENSOR, VALUE, ALARM)"
            " SELECT '2024-01-01 00:00:00' + INTERVAL (s.seq * 7 + r.seq * 3600) SECOND,"
            "        CONCAT('G_', s.seq), s.seq + r.seq / 100, IF(r.seq = 29, 'C', NULL)"
            " FROM seq_0_to_2199 s JOIN seq_0_to_29 r"));
        // Ten special rows, mostly newer than all the generated ones. Ryba_C and Cichy_D each have
        // a dated row and an undated one with a higher value, so a reader that takes NULL for the
        // newest date would return 7 or 9.
        m_db->exec(QStringLiteral(
            "INSERT INTO wiele (DT, SENSOR, VALUE) VALUES"
            " ('2024-06-01 10:00:00', 'Kot_A', 1), ('2024-06-01 11:00:00', 'kot_a', 2),"
            " ('2024-06-01 12:00:00', 'Kot_A  ', 3), ('2024-06-01 09:00:00', 'Pies_B', 4),"
            " (NULL, 'Bez_daty', 5), (NULL, 'Bez_daty', 5), ('2024-06-01 09:00:00', 'Ryba_C', 6),"
            " (NULL, 'Ryba_C', 7), ('2019-03-01 08:00:00', 'Cichy_D', 8), (NULL, 'Cichy_D', 9)"));
        m_db->exec(QStringLiteral("ALTER TABLE wiele MODIFY TYPE TEXT;"
                                  "UPDATE wiele SET TYPE = REPEAT('ż', 3000) WHERE SENSOR IN ('Pies_B', 'G_7')"));
        // The comparison follows the column's collation, under which the checks below treat kot_a
        // and 'Kot_A  ' as the same key. All three rows move to 2019 and keep their order among
        // themselves.
        if (oldSpellings)
            m_db->exec(QStringLiteral("UPDATE wiele SET DT = DT - INTERVAL 5 YEAR WHERE SENSOR = 'Kot_A'"));
        if (dtIndex)
            m_db->exec(QStringLiteral("ALTER TABLE wiele ADD KEY dt (DT)"));
        m_db->exec(QStringLiteral("ANALYZE TABLE wiele")); // the estimate of 30 rows a key
        QStringList keys;
        for (int i = 0; i < 2300; i += 1)
            keys << QStringLiteral("G_%1").arg(i); // the last hundred have no rows
        // Ten of these twelve find a row; "G_5'" and the empty key do not. G_5 also occurs among
        // the generated keys, which makes it the key listed twice in the long list. Checks below
        // address entries by their distance from KOT_A, so the order matters.
        const QStringList special{"Kot_A", "KOT_A", "kot_a ", "Pies_B", "pies_b", "Bez_daty", "Ryba_C", "G_5",
                                  "G_5'", "", "Cichy_D", "Kot_A  "};
        keys << special;
        // A long list (one scan of all groups) and a short one (tagged statements only).
        for (const QStringList &list : {keys, special}) {
            LatestRowsCache cache;
            const auto rows = QueryLatestRows(m_conn, QStringLiteral("wiele"), list, &cache);
            QCOMPARE(rows.size(), std::size_t(list.size()));
            // The table holds 66010 rows and the limit is 16 * 2300 = 36800, which leaves room for
            // an inexact estimate. The three facts are expected together only for the long list
            // with the DT index; for the short list at least one must be missing, even when the
            // index exists.
            QCOMPARE(cache.known && cache.dtFirstIndex && cache.estimatedRows > 16 * 2300,
                     dtIndex && list.size() > special.size());
            int withRow = 0;
            for (qsizetype i = 0; i < list.size(); ++i) {
                // The per-key query is the reference: both must find a row or both must find none.
                // SENSOR is compared as well, since the stored spelling may differ from the one
                // asked for.
                const auto single = QueryLatestRow(m_conn, QStringLiteral("wiele"), list[i]);
                QVERIFY2(rows[i].has_value() == single.has_value(), qPrintable(list[i]));
                if (!single)
                    continue;
                ++withRow;
                QCOMPARE(rows[i]->SENSOR, single->SENSOR);
                QCOMPARE(rows[i]->DT, single->DT);
                QCOMPARE(rows[i]->VALUE, single->VALUE);
                QCOMPARE(rows[i]->ALARM, single->ALARM);
                QCOMPARE(rows[i]->TYPE, single->TYPE);
            }
            // The count guards against both readers wrongly agreeing on finding nothing: 2200
            // generated keys in the long list plus the ten special ones, and just those ten in the
            // short list.
            QCOMPARE(withRow, (list.size() > special.size() ? 2200 : 0) + 10);
            // The list compares exactly, so this finds KOT_A and not its neighbours. From there
            // kot - 1 is Kot_A, kot + 2 is Pies_B, kot + 4 is Bez_daty and kot + 5 is Ryba_C.
            const qsizetype kot = list.indexOf("KOT_A");
            // Every spelling finds the newest row of all spellings.
            for (const qsizetype spelling : {kot - 1, kot, kot + 1, qsizetype(list.lastIndexOf("Kot_A  "))})
                QCOMPARE(rows[spelling]->VALUE, QStringLiteral("3"));
            QVERIFY(rows[kot + 4] && !rows[kot + 4]->DT); // only undated rows: one of them
            QCOMPARE(rows[kot + 5]->VALUE, QStringLiteral("6"));
            // Cichy_D's dated row is from 2019, far behind the newest rows of the table, so a
            // search that stopped at those would miss it or settle for the undated row.
            QCOMPARE(rows[list.indexOf("Cichy_D")]->VALUE, QStringLiteral("8"));
            QCOMPARE(rows[kot + 2]->TYPE, QString(3000, u'ż'));
        }
        // A failed read makes the next one look at the indexes again.
        LatestRowsCache cache;
        // The first call fills the cache while the table exists. Dropping the table then makes the
        // second call fail with remembered facts in hand, and the failure must clear known.
        QueryLatestRows(m_conn, QStringLiteral("wiele"), keys, &cache);
        QVERIFY(cache.known);
        m_db->exec(QStringLiteral("DROP TABLE wiele"));
        QVERIFY_THROWS_EXCEPTION(AppError, QueryLatestRows(m_conn, QStringLiteral("wiele"), keys, &cache));
        QVERIFY(!cache.known);
        // The table is gone by now, so an empty key list has to return an empty result without
        // reading it.
        QVERIFY(QueryLatestRows(m_conn, QStringLiteral("wiele"), {}).empty());
    }
};

// Supplies a main without a GUI application, so the tests run without a display. The moc output is
// included below because a class with Q_OBJECT defined in a source file needs its generated code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
