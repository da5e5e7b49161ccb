/*
 * Runs the configuration check of orvek-report and prints each result as one line on a text
 * stream. The steps go from the files to the database: folder, connection.ini, config.ini, device
 * list, output folder, then the connection and its table. They share one JobConfiguration, which
 * earlier steps fill and later ones read, and one Findings object, which counts errors and
 * warnings and keeps the exit status. A failed step is recorded and the check goes on with
 * whatever does not depend on it, so one pass can show several faults.
 */
#include "reportcli/ConfigurationCheck.h"

#include "reportcli/ReportConfiguration.h"
#include "reportcli/ReportText.h"
#include "common/AppError.h"
#include "common/EchoText.h"
#include "common/LocaleRules.h"
#include "config/IniCheck.h"
#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "db/CDataBase.h"
#include "db/ConnectionSecurity.h"
#include "db/MeasurementColumns.h"
#include "db/MeasurementQueries.h"
#include "db/OutOfRangeNumbers.h"
#include "db/TableLayout.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>

namespace orvek {

namespace {

// Collects the results of one check. Errors decide the exit status; warnings are counted and
// printed but never change it.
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
        // Only the first error sets the status. If the output folder step fails and the connection
        // then fails too, the folder's status is returned and the second error is just printed and
        // counted.
        if (m_status == exitcode::Done)
            m_status = failure.status;
        ++m_errors;
        line(QStringLiteral("error: ") + failure.message);
    }
    // Prints the closing line, so it has to be the last call on every way out of the check.
    // Warnings alone still give "configuration usable" and the status Done.
    int finish()
    {
        if (m_errors == 0)
            line(ReportText::tr("configuration usable (%1)").arg(ReportText::tr("%n warning(s)", nullptr, m_warnings)));
        else
            line(ReportText::tr("%1, %2; exit status %3")
                     .arg(ReportText::tr("%n error(s)", nullptr, m_errors),
                          ReportText::tr("%n warning(s)", nullptr, m_warnings))
                     .arg(m_status));
        return m_status;
    }

private:
    void line(const QString &text)
    {
        // The prefix is already part of the text here, so the shortening to one line covers the
        // prefix and message together.
        m_out << OneMessageLine(text) << '\n';
        // Flushed per line, so findings show up before a slow step such as connecting or scanning
        // the table.
        m_out.flush();
    }

    // Held by reference: the caller's stream must outlive this object.
    QTextStream &m_out;
    int m_status = exitcode::Done;
    int m_errors = 0;
    int m_warnings = 0;
};

QString tlsText(const CDataBase &db)
{
    // Asks the live link, so it tells something only after a successful Connect; an empty cipher
    // is taken as an unencrypted link.
    const QString cipher = LinkCipher(db);
    return !cipher.isEmpty() ? ReportText::tr("encrypted (%1)").arg(cipher) : ReportText::tr("not encrypted");
}

QString iniFindingText(const QString &file, const IniFinding &f)
{
    const QString where = ReportText::tr("%1 line %2: ").arg(file).arg(f.line);
    switch (f.kind) {
    case IniFinding::Kind::RepeatedSection:
        return where + ReportText::tr("section [%1] again (first on line %2); only the first one is read, "
                                      "the keys under this one are ignored")
                           .arg(f.section).arg(f.firstLine);
    case IniFinding::Kind::RepeatedKey:
        return where + ReportText::tr("%1= again in [%2] (first on line %3); only the first one is read")
                           .arg(f.key, f.section).arg(f.firstLine);
    // The two repeat kinds have returned by now; only an unreadable value goes on to the text
    // below, which needs the expected type and the default.
    case IniFinding::Kind::Unreadable:
        break;
    }
    QString expected;
    switch (f.type) {
    case IniFinding::ValueType::Integer: expected = ReportText::tr("a whole number"); break;
    case IniFinding::ValueType::Boolean: expected = ReportText::tr("a number (0 or 1)"); break;
    case IniFinding::ValueType::Decimal:
        // Names the separator of the current locale rules, since a number written with another one
        // is a likely cause of this finding.
        expected = ReportText::tr("a number with the decimal separator '%1'")
                       .arg(LocaleRules::current().decimalSeparator);
        break;
    }
    return where + ReportText::tr("%1=%2 is not %3; the default %4 applies")
                       .arg(f.key, echoText(f.value), expected, f.fallback);
}

// Repeated sections and keys, and numbers that do not read, each with its line.
template <class Record>
void iniWarnings(const QString &path, std::span<const IniKey<Record>> keys, Findings &findings)
{
    // A file that cannot be read gives no warning here; the steps that load the settings report
    // their own failures.
    const std::optional<IniFile> ini = IniFile::read(path);
    if (!ini)
        return;
    for (const IniFinding &finding : CheckIniFile(*ini, keys))
        findings.warning(iniFindingText(QFileInfo(path).fileName(), finding));
}

// A password in a file that other accounts can read.
void passwordFileWarning(const QString &path, const ConnectionSettings &connection, Findings &findings)
{
#ifdef Q_OS_UNIX
    // Without a stored password the file's permissions do not matter to this check.
    if (connection.password.isEmpty())
        return;
    const QFile::Permissions p = QFileInfo(path).permissions();
    // Only the read bits of group and others count; a file they can write but not read passes
    // without a warning.
    if (!(p & (QFile::ReadGroup | QFile::ReadOther)))
        return;
    // Qt's permission flags are not laid out as Unix mode bits, so the mode is put together bit by
    // bit. Owner read and write plus group read gives 0400 | 0200 | 040 = 0640, shown as 640.
    const int mode = ((p & QFile::ReadOwner) ? 0400 : 0) | ((p & QFile::WriteOwner) ? 0200 : 0)
        | ((p & QFile::ExeOwner) ? 0100 : 0) | ((p & QFile::ReadGroup) ? 040 : 0) | ((p & QFile::WriteGroup) ? 020 : 0)
        | ((p & QFile::ExeGroup) ? 010 : 0) | ((p & QFile::ReadOther) ? 04 : 0) | ((p & QFile::WriteOther) ? 02 : 0)
        | ((p & QFile::ExeOther) ? 01 : 0);
    // Reading by others is the wider exposure, so it picks the text even when the group can read
    // the file as well.
    const QString text = (p & QFile::ReadOther)
        ? ReportText::tr("connection.ini holds the database password and every user can read it (mode %1); "
                         "make it readable by its owner only: chmod 600 %2")
        : ReportText::tr("connection.ini holds the database password and its group can read it (mode %1); "
                         "make it readable by its owner only: chmod 600 %2");
    // Base 8, padded to three digits. The path is filled in last, so a percent sign followed by a
    // digit in it is not taken for a placeholder.
    findings.warning(text.arg(mode, 3, 8, QLatin1Char('0'))
                         .arg(echoText(QDir::toNativeSeparators(path), 200)));
#else
    Q_UNUSED(path);
    Q_UNUSED(connection);
    Q_UNUSED(findings);
#endif
}

// Numbers a float cannot hold, which every reader takes as no value.
void checkNumbers(CDataBase &db, const QString &table, Findings &findings)
{
    std::vector<std::pair<QString, quint64>> counts;
    try {
        counts = CountOutOfRangeNumbers(db, table);
    } catch (const AppError &error) {
        // A failed count is an error of its own, but it only ends this function; checkTable still
        // goes on to the indexes.
        findings.error({exitcode::QueryFailed, ReportText::tr("table %1: %2").arg(echoText(table), error.message())});
        return;
    }
    if (counts.empty())
        findings.ok(ReportText::tr("every number of VALUE, EXCEEDI and EXCEEDII lies within ±3.4e38"));
    // The plural form takes an int, so the 64-bit count is capped: anything above 2147483647 cells
    // is shown as that number.
    for (const auto &[column, count] : counts)
        findings.warning(ReportText::tr("%n cell(s) of %1 hold a number beyond ±3.4e38 or infinite; they are "
                                        "read as no value, as NULL",
                                        nullptr, int(std::min<quint64>(count, INT_MAX)))
                             .arg(column));
}

// Needs a connected database. The layout is read once and serves both the column and the index
// checks; if it cannot be read, nothing further is checked.
void checkTable(CDataBase &db, const QString &table, Findings &findings)
{
    TableLayout layout;
    try {
        layout = ReadTableLayout(db, table);
    } catch (const AppError &error) {
        findings.error({exitcode::QueryFailed,
                        ReportText::tr("table %1: %2").arg(echoText(table), error.message())});
        return;
    }
    // The rule every query applies: a result without one of the columns is an error.
    const QStringList missing = MissingMeasurementColumns(layout.columns);
    if (!missing.isEmpty())
        findings.error({exitcode::QueryFailed, ReportText::tr("table %1 lacks the column(s) %2")
                                                   .arg(echoText(table), missing.join(QStringLiteral(", ")))});
    else
        findings.ok(ReportText::tr("table %1 has the %2 columns").arg(echoText(table)).arg(MeasurementColumnCount));
    // The number count runs only when no column is missing, while the index checks below run
    // either way.
    if (missing.isEmpty())
        checkNumbers(db, table, findings);

    // Missing indexes make queries slow but not wrong, so they are warnings and leave the exit
    // status alone.
    if (hasIndexOn(layout, QStringLiteral("SENSOR"), QStringLiteral("DT")))
        findings.ok(ReportText::tr("an index on (SENSOR, DT) exists"));
    else
        findings.warning(ReportText::tr("no index on (SENSOR, DT): every live refresh and period query "
                                        "scans the whole table; create it with: "
                                        "CREATE INDEX SENSOR_DT ON %1 (SENSOR, DT);")
                             .arg(QuoteIdentifier(table)));
    // DT has to come first here: an index on (SENSOR, DT) satisfies the check above but not this
    // one.
    if (hasIndexStartingWith(layout.indexes, QStringLiteral("DT")))
        findings.ok(ReportText::tr("an index starting with DT exists"));
    else
        findings.warning(ReportText::tr("no index starting with DT: on a table larger than the server's memory "
                                        "every live refresh reads an index page per device; create it with: "
                                        "CREATE INDEX DT ON %1 (DT);")
                             .arg(QuoteIdentifier(table)));
}

} // namespace

int RunConfigurationCheck(const ReportOptions &options, QTextStream &out)
{
    Findings findings(out);
    // Runs one action and turns a JobFailure into an error finding; the result says whether
    // dependent steps may go on. Exceptions of other types pass through to the caller.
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
    // Everything below reads from or is resolved against this folder, so without it the check ends
    // after a single error.
    if (!QDir(dir).exists()) {
        findings.error({exitcode::BadArguments,
                        ReportText::tr("configuration: %1").arg(ReportText::tr("folder does not exist: %1").arg(echoText(dir, 200)))});
        return findings.finish();
    }
    JobConfiguration config;
    // Reading and validating are separate steps: a connection.ini that reads but does not validate
    // still gets its line warnings, permission check and device list check. Validation is skipped
    // when reading failed.
    const bool connectionRead = step([&] { config.connection = ReadReportConnectionIni(dir); });
    const bool connectionUsable = connectionRead && step([&] {
        ValidateReportConnection(config.connection, dir);
        // Reached only if the validation did not throw. The SSL part is added only when TLS is not
        // off.
        findings.ok(ReportText::tr("connection.ini: database %1, table %2, host %3, user %4%5")
                        .arg(echoText(config.connection.name), echoText(config.connection.table),
                             echoText(config.connection.host), echoText(config.connection.user),
                             config.connection.tls.mode == TlsMode::Off ? QString()
                                 : QStringLiteral(", SSL=") + config.connection.tls.sslText));
    });
    const QString connectionIni = QDir(dir).filePath(QStringLiteral("connection.ini"));
    if (connectionRead) {
        iniWarnings(connectionIni, ConnectionKeys(), findings);
        passwordFileWarning(connectionIni, config.connection, findings);
    }
    const bool configRead = step([&] {
        config.settings = ReadReportConfigIni(dir);
        findings.ok(ReportText::tr("config.ini read (or absent: the defaults apply)"));
    });
    if (configRead)
        iniWarnings(QDir(dir).filePath(QStringLiteral("config.ini")), AppKeys(), findings);
    // Depends on the file having been read, not on it being valid, so device list faults show up
    // alongside connection faults.
    if (connectionRead && !config.connection.configPath.isEmpty()) {
        step([&] {
            try {
                LoadReportDeviceList(dir, config);
            } catch (const JobFailure &) {
                // The line warnings gathered before the failure are printed first, then the
                // failure is thrown on to step, which adds the error below them.
                for (const QString &warning : DeviceListWarnings(config.deviceListCheck))
                    findings.warning(warning);
                throw;
            }
            for (const QString &warning : DeviceListWarnings(config.deviceListCheck))
                findings.warning(warning);
            findings.ok(ReportText::tr("device list: %n device(s)", nullptr, config.devices.count())
                        + (config.deviceListCheck.inactive > 0
                               ? ReportText::tr(", %n inactive line(s) left out (ActiveOnly)", nullptr,
                                                config.deviceListCheck.inactive)
                               : QString()));
        });
    }
    // The result is ignored on purpose of order only: a bad output folder is recorded, and the
    // connection is still tried. If config.ini failed to read, this works with the settings as
    // they were constructed.
    step([&] {
        findings.ok(ReportText::tr("output folder: %1")
                        .arg(echoText(QDir::toNativeSeparators(ReportOutputFolder(options, config.settings, dir)), 200)));
    });
    // Only the connection settings decide whether the database is tried; errors in config.ini, the
    // device list or the output folder do not prevent it.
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
    // Server and cipher are asked for after connecting, because the host setting may list several
    // servers and only the link tells which one answered.
    findings.ok(ReportText::tr("connected to %1, link %2").arg(echoText(db.serverInUse()), tlsText(db)));
    checkTable(db, c.table, findings);
    // checkTable catches the AppError of both its queries, so a failed table check also gets here
    // and disconnects before the closing line.
    db.Disconnect();
    return findings.finish();
}

} // namespace orvek
