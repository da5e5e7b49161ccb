#pragma once

#include "config/Settings.h"
#include "db/ClientHandles.h"

#include <QString>
#include <QStringList>

namespace orvek::test {

// A fresh database on the private server started by scripts/test (ORVEK_TEST_DB_*
// variables), dropped again when the object goes. Statements run as the admin user.
class TestDatabase {
public:
    explicit TestDatabase(const QString &prefix = QStringLiteral("t"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    static bool serverAvailable();

    const QString &name() const { return m_name; }
    QString host() const;   // "127.0.0.1:port"
    QString user() const;
    QString password() const;
    QString socket() const;
    int port() const;

    // Runs statements (several separated by ";" allowed); throws orvek::AppError.
    void exec(const QString &sql);
    // One value of the first row, or the empty text.
    QString scalar(const QString &sql);

    // The usual measurement table with an index on (SENSOR, DT).
    void createMeasurementTable(const QString &table = QStringLiteral("pomiary"));
    // The statement that creates a measurement table; name is quoted as given (`db`.`t`).
    static QString measurementTableSql(const QString &quotedName);

    // connection.ini values for this database (configPath left empty).
    ConnectionSettings connectionSettings(const QString &table = QStringLiteral("pomiary")) const;

    // A read-only user on this database, created on first call; returns its name.
    QString readOnlyUser(const QString &password);

private:
    ConnectionHandle m_mysql;
    QString m_name;
};

} // namespace orvek::test
