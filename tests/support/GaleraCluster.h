#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <array>

namespace orvek::test {

// A private three-node Galera cluster started through scripts/galera-cluster for the
// object's life. ORVEK_SOURCE_DIR_DEFAULT must name the source folder.
class GaleraCluster {
public:
    explicit GaleraCluster(const QString &prefix)
        : m_name(QStringLiteral("%1-%2").arg(prefix).arg(QCoreApplication::applicationPid())),
          m_sourceDir(qEnvironmentVariable("ORVEK_SOURCE_DIR", QStringLiteral(ORVEK_SOURCE_DIR_DEFAULT)))
    {
    }
    ~GaleraCluster() { run({QStringLiteral("stop"), m_name}); }
    GaleraCluster(const GaleraCluster &) = delete;
    GaleraCluster &operator=(const GaleraCluster &) = delete;

    // Bootstraps node 1, the others join; false when the cluster did not come up (the
    // script's messages in `log`).
    bool start()
    {
        const QString out = run({QStringLiteral("start"), m_name});
        for (int n = 0; n < 3; ++n) {
            const auto match = QRegularExpression(QStringLiteral("ORVEK_GALERA_PORT%1=(\\d+)").arg(n + 1)).match(out);
            if (!match.hasMatch())
                return false;
            m_ports[std::size_t(n)] = quint16(match.captured(1).toUInt());
        }
        return true;
    }
    // Node 1 to 3.
    QString host(int node) const { return QStringLiteral("127.0.0.1:%1").arg(m_ports[std::size_t(node - 1)]); }
    QString hosts() const { return host(1) + u',' + host(2) + u',' + host(3); }
    // start, stop, kill, pause, resume
    bool node(const QString &action, int node)
    {
        return run({QStringLiteral("node"), action, m_name, QString::number(node)}, true);
    }
    // Runs SQL as the admin user on a node; the client's output.
    QString sql(int node, const QString &statement)
    {
        return run({QStringLiteral("sql"), m_name, QString::number(node), QStringLiteral("-N"), QStringLiteral("-e"), statement});
    }
    QString log;

private:
    QString run(const QStringList &args)
    {
        QProcess process;
        process.start(m_sourceDir + QStringLiteral("/scripts/galera-cluster"), args);
        process.waitForFinished(240000);
        log += QString::fromUtf8(process.readAllStandardError());
        m_lastOk = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    bool run(const QStringList &args, bool)
    {
        run(args);
        return m_lastOk;
    }

    QString m_name;
    QString m_sourceDir;
    std::array<quint16, 3> m_ports{};
    bool m_lastOk = false;
};

} // namespace orvek::test
