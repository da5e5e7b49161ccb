#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace orvek::test {

// A second private server of its own, started through scripts/db-server and removed again
// when the object goes. ORVEK_SOURCE_DIR_DEFAULT must name the source folder.
class ScratchServer {
public:
    explicit ScratchServer(const QString &prefix)
        : m_name(QStringLiteral("%1-%2").arg(prefix).arg(QCoreApplication::applicationPid())),
          m_sourceDir(qEnvironmentVariable("ORVEK_SOURCE_DIR", QStringLiteral(ORVEK_SOURCE_DIR_DEFAULT)))
    {
    }
    ~ScratchServer()
    {
        stop();
        const QString base = qEnvironmentVariable("ORVEK_DB_BASE", m_sourceDir + QStringLiteral("/build/db"));
        QDir(base + QLatin1Char('/') + m_name).removeRecursively();
    }
    ScratchServer(const ScratchServer &) = delete;
    ScratchServer &operator=(const ScratchServer &) = delete;

    // Starts the server with extra mariadbd options and returns its port (0 on failure).
    quint16 start(const QStringList &serverOptions = {})
    {
        const QString out = run(QStringList{QStringLiteral("start"), m_name} + serverOptions);
        const auto match = QRegularExpression(QStringLiteral("ORVEK_TEST_DB_PORT=(\\d+)")).match(out);
        return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
    }
    void stop() { run({QStringLiteral("stop"), m_name}); }
    // What scripts/db-server said on its error output at the last step (why a start failed).
    QString lastError() const { return m_lastError; }
    // Runs SQL as the admin user; returns the client's output.
    QString sql(const QString &statement)
    {
        return run({QStringLiteral("sql"), m_name, QStringLiteral("-N"), QStringLiteral("-e"), statement});
    }

private:
    QString run(const QStringList &args)
    {
        QProcess process;
        process.start(m_sourceDir + QStringLiteral("/scripts/db-server"), args);
        process.waitForFinished(180000); // longer than the script's own wait for its server
        m_lastError = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString m_name;
    QString m_sourceDir;
    QString m_lastError;
};

} // namespace orvek::test
