#pragma once

// The server's own client reading a period once, rows thrown away as they come: what the
// fetch benchmarks hold the program's reads against.
#include "TestDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace orvek::bench {

// Seconds of the client's one scan of [start, end] in `table`, or -1 when it failed.
inline double ClientScanSeconds(const test::TestDatabase &db, const QString &table, const QDateTime &start,
                                const QDateTime &end, int timeoutMs = 1800000)
{
    const QString sql = QStringLiteral("SELECT * FROM `%1` WHERE DT BETWEEN '%2' AND '%3'")
                            .arg(table, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), db.password());
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    const QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--quick"), QStringLiteral("--batch"),
                           QStringLiteral("--protocol=TCP"), QStringLiteral("--host=127.0.0.1"),
                           QStringLiteral("--port=%1").arg(db.port()), QStringLiteral("--user=%1").arg(db.user()),
                           QStringLiteral("--database=%1").arg(db.name()), QStringLiteral("--execute=%1").arg(sql)};
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), args);
    if (!client.waitForFinished(timeoutMs) || client.exitCode() != 0) {
        std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace orvek::bench
