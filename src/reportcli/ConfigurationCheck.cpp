#include "reportcli/ConfigurationCheck.h"

#include "reportcli/ReportConfiguration.h"
#include "common/AppError.h"
#include "common/EchoText.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "db/TableLayout.h"

#include <QDir>
#include <array>
#include <mysql.h>

namespace orvek {

namespace {

const std::array<const char *, 12> MeasurementColumns = {
    "DT", "SENSOR", "VALUE", "UNIT", "VALUETYPE", "RSSI",
    "EXCEEDI", "ALARMI", "EXCEEDII", "ALARMII", "ALARM", "TYPE",
};

class Findings {
public:
    explicit Findings(QTextStream &out) : m_out(out) {}

    void ok(const QString &text) { line(QStringLiteral("ok: ") + text); }
    void warning(const QString &text)
    {
        ++m_warnings;
        line(QStringLiteral("warning: ") + text);
    }
    void error(const JobFailure &failure)
    {
        if (m_status == exitcode::Done)
            m_status = failure.status;
        ++m_errors;
        line(QStringLiteral("error: ") + failure.message);
    }
    int finish()
    {
        if (m_errors == 0)
            line(QStringLiteral("configuration usable (%1 warning(s))").arg(m_warnings));
        else
            line(QStringLiteral("%1 error(s), %2 warning(s); exit status %3").arg(m_errors).arg(m_warnings).arg(m_status));
        return m_status;
    }

private:
    void line(const QString &text)
    {
        m_out << OneMessageLine(text) << '\n';
        m_out.flush();
    }

    QTextStream &m_out;
    int m_status = exitcode::Done;
    int m_errors = 0;
    int m_warnings = 0;
};

QString tlsText(CDataBase &db)
{
    const char *cipher = mysql_get_ssl_cipher(db.handle());
    return cipher ? QStringLiteral("encrypted (%1)").arg(QString::fromLatin1(cipher))
                  : QStringLiteral("not encrypted");
}

void checkTable(CDataBase &db, const QString &table, Findings &findings)
{
    TableLayout layout;
    try {
        layout = ReadTableLayout(db, table);
    } catch (const AppError &error) {
        findings.error({exitcode::QueryFailed,
                        QStringLiteral("table %1: %2").arg(echoText(table), error.message())});
        return;
    }
    QStringList missing;
    for (const char *column : MeasurementColumns) {
        if (!layout.columns.contains(QLatin1String(column), Qt::CaseInsensitive))
            missing << QLatin1String(column);
    }
    if (!missing.isEmpty())
        findings.error({exitcode::QueryFailed, QStringLiteral("table %1 lacks the column(s) %2")
                                                   .arg(echoText(table), missing.join(QStringLiteral(", ")))});
    else
        findings.ok(QStringLiteral("table %1 has the %2 columns").arg(echoText(table)).arg(MeasurementColumns.size()));

    if (hasIndexOn(layout, QStringLiteral("SENSOR"), QStringLiteral("DT")))
        findings.ok(QStringLiteral("an index on (SENSOR, DT) exists"));
    else
        findings.warning(QStringLiteral("no index on (SENSOR, DT): every live refresh and period query "
                                        "scans the whole table; create it with: "
                                        "CREATE INDEX SENSOR_DT ON %1 (SENSOR, DT);")
                             .arg(QuoteIdentifier(table)));
    if (hasIndexStartingWith(layout.indexes, QStringLiteral("DT")))
        findings.ok(QStringLiteral("an index starting with DT exists"));
    else
        findings.warning(QStringLiteral("no index starting with DT: on a table larger than the server's memory "
                                        "every live refresh reads an index page per device; create it with: "
                                        "CREATE INDEX DT ON %1 (DT);")
                             .arg(QuoteIdentifier(table)));
}

} // namespace

int RunConfigurationCheck(const ReportOptions &options, QTextStream &out)
{
    Findings findings(out);
    auto step = [&findings](auto &&action) {
        try {
            action();
            return true;
        } catch (const JobFailure &failure) {
            findings.error(failure);
            return false;
        }
    };

    const QString dir = options.configDir;
    if (!QDir(dir).exists()) {
        findings.error({exitcode::BadArguments,
                        QStringLiteral("configuration: folder does not exist: ") + echoText(dir, 200)});
        return findings.finish();
    }
    JobConfiguration config;
    const bool connectionRead = step([&] { config.connection = ReadReportConnectionIni(dir); });
    const bool connectionUsable = connectionRead && step([&] {
        ValidateReportConnection(config.connection, dir);
        findings.ok(QStringLiteral("connection.ini: database %1, table %2, host %3, user %4%5")
                        .arg(echoText(config.connection.name), echoText(config.connection.table),
                             echoText(config.connection.host), echoText(config.connection.user),
                             config.connection.tls.mode == TlsMode::Off ? QString()
                                 : QStringLiteral(", SSL=") + config.connection.tls.sslText));
    });
    step([&] {
        config.settings = ReadReportConfigIni(dir);
        findings.ok(QStringLiteral("config.ini read (or absent: the defaults apply)"));
    });
    if (connectionRead && !config.connection.configPath.isEmpty()) {
        step([&] {
            try {
                LoadReportDeviceList(dir, config);
            } catch (const JobFailure &) {
                for (const QString &warning : DeviceListWarnings(config.deviceListCheck))
                    findings.warning(warning);
                throw;
            }
            for (const QString &warning : DeviceListWarnings(config.deviceListCheck))
                findings.warning(warning);
            findings.ok(QStringLiteral("device list: %1 device(s)%2")
                            .arg(config.devices.count())
                            .arg(config.deviceListCheck.inactive > 0
                                     ? QStringLiteral(", %1 inactive line(s) left out (ActiveOnly)")
                                           .arg(config.deviceListCheck.inactive)
                                     : QString()));
        });
    }
    step([&] {
        findings.ok(QStringLiteral("output folder: ")
                    + echoText(QDir::toNativeSeparators(ReportOutputFolder(options, config.settings, dir)), 200));
    });
    if (!connectionUsable)
        return findings.finish();

    const ConnectionSettings &c = config.connection;
    CDataBase db;
    db.SetParameters(c.user, c.password, c.host, c.name);
    db.SetTls(c.tls);
    if (db.Connect() != 0) {
        findings.error({exitcode::NoConnection, ConnectionFailureMessage(c, db)});
        return findings.finish();
    }
    findings.ok(QStringLiteral("connected to %1, link %2").arg(echoText(db.serverInUse()), tlsText(db)));
    checkTable(db, c.table, findings);
    db.Disconnect();
    return findings.finish();
}

} // namespace orvek
