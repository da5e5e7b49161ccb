/*
 * Gives each test its own throwaway database on the private server named by the ORVEK_TEST_DB_*
 * environment variables. The constructor connects, creates a uniquely named database and selects
 * it, and the destructor drops it over the same connection. Tests then send SQL through that
 * connection, or take settings from which code under test can open its own. Failures while
 * connecting or running SQL surface as AppError, except in the destructor.
 */
#include "TestDatabase.h"

#include "common/AppError.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <atomic>
#include <mysql.h>

namespace orvek::test {

namespace {

QString env(const char *name, const char *fallback = "")
{
    // A variable that is set but empty counts as unset and gives the fallback.
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}

// Tells apart several databases made by one process; the process id in the name separates test
// programs running at the same time.
std::atomic<int> g_counter{0};

} // namespace

bool TestDatabase::serverAvailable()
{
    // Only looks at the environment and makes no connection, so true does not prove that the
    // server answers.
    return !qgetenv("ORVEK_TEST_DB_PORT").isEmpty();
}

TestDatabase::TestDatabase(const QString &prefix)
{
    if (!serverAvailable())
        throw AppError(QStringLiteral("no private database server: run the tests through scripts/test"));
    m_mysql.reset(mysql_init(nullptr));
    if (!m_mysql)
        throw AppError(QStringLiteral("test database: out of memory"));
    MYSQL *mysql = m_mysql.get();
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray u = user().toUtf8(), p = password().toUtf8();
    // No database is selected yet because it is created below. CLIENT_MULTI_STATEMENTS is needed
    // by exec(), which receives several statements in one string.
    if (!mysql_real_connect(mysql, "127.0.0.1", u.constData(), p.constData(), nullptr,
                            port(), nullptr, CLIENT_MULTI_STATEMENTS)) {
        throw AppError(QStringLiteral("test database: ") + QString::fromUtf8(mysql_error(mysql)));
    }
    // For example, prefix "live" in process 4321 gives live_4321_0, then live_4321_1.
    m_name = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(g_counter++);
    // Process ids get reused, so a run that crashed may have left a database of this name;
    // dropping it first guarantees an empty one.
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name));
    exec(QStringLiteral("USE `%1`").arg(m_name));
}

TestDatabase::~TestDatabase()
{
    if (m_mysql) {
        // The result is ignored because a destructor must not throw.
        const QByteArray drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name).toUtf8();
        mysql_real_query(m_mysql.get(), drop.constData(), drop.size());
    }
}

QString TestDatabase::host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
QString TestDatabase::user() const { return env("ORVEK_TEST_DB_USER", "orvek_admin"); }
QString TestDatabase::password() const { return env("ORVEK_TEST_DB_PASSWORD", "orvek-admin"); }
QString TestDatabase::socket() const { return env("ORVEK_TEST_DB_SOCKET"); }
int TestDatabase::port() const { return env("ORVEK_TEST_DB_PORT", "3306").toInt(); }

void TestDatabase::exec(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql.get(), text.constData(), text.size()) != 0)
        throw AppError(QStringLiteral("test SQL failed: %1: %2").arg(QString::fromUtf8(mysql_error(m_mysql.get())), sql.left(200)));
    // Each statement's result has to be fetched before the connection accepts another query. A
    // null result is an error only if the statement should have returned columns.
    do {
        const ResultHandle result(mysql_store_result(m_mysql.get()));
        if (!result && mysql_field_count(m_mysql.get()) != 0)
            throw AppError(QStringLiteral("test SQL failed: ") + QString::fromUtf8(mysql_error(m_mysql.get())));
    } while (mysql_next_result(m_mysql.get()) == 0);
    // The loop also ends when a later statement fails, and only the error number tells that from a
    // normal end.
    if (mysql_errno(m_mysql.get()) != 0)
        throw AppError(QStringLiteral("test SQL failed: %1: %2").arg(QString::fromUtf8(mysql_error(m_mysql.get())), sql.left(200)));
}

// Returns the first column of the first row; no row and SQL NULL both give a null string. Pass a
// single statement, since further results are not drained here.
QString TestDatabase::scalar(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql.get(), text.constData(), text.size()) != 0)
        throw AppError(QString::fromUtf8(mysql_error(m_mysql.get())));
    const ResultHandle result(mysql_store_result(m_mysql.get()));
    QString value;
    if (result) {
        if (MYSQL_ROW row = mysql_fetch_row(result.get()); row && row[0])
            value = QString::fromUtf8(row[0]);
    }
    return value;
}

QString TestDatabase::measurementTableSql(const QString &quotedName)
{
    return QStringLiteral(
               "CREATE TABLE %1 ("
               " ID BIGINT AUTO_INCREMENT PRIMARY KEY,"
               " DT DATETIME NULL, SENSOR VARCHAR(200) NOT NULL, VALUE DOUBLE NULL,"
               " UNIT VARCHAR(32) NULL, VALUETYPE VARCHAR(32) NULL, RSSI VARCHAR(32) NULL,"
               " EXCEEDI DOUBLE NULL, ALARMI VARCHAR(8) NULL, EXCEEDII DOUBLE NULL,"
               " ALARMII VARCHAR(8) NULL, ALARM VARCHAR(8) NULL, TYPE VARCHAR(64) NULL,"
               " KEY sensor_dt (SENSOR, DT)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
        .arg(quotedName);
}

void TestDatabase::createMeasurementTable(const QString &table)
{
    exec(measurementTableSql(QStringLiteral("`%1`").arg(table)));
}

ConnectionSettings TestDatabase::connectionSettings(const QString &table) const
{
    ConnectionSettings s;
    s.name = m_name;
    s.user = user();
    s.password = password();
    s.host = host();
    s.table = table;
    return s;
}

QString TestDatabase::readOnlyUser(const QString &password)
{
    const QString ro = m_name.left(20) + QStringLiteral("_ro");
    // If the account exists, it keeps its earlier password and only the grant is applied.
    exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY '%2';"
                        "GRANT SELECT ON `%3`.* TO '%1'@'127.0.0.1'")
             .arg(ro, password, m_name));
    return ro;
}

} // namespace orvek::test
