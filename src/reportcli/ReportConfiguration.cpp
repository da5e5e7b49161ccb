/*
 * Reads and checks the settings a report run works from, turning each problem found into a thrown
 * JobFailure that carries an exit status and a message. ReadReportConfiguration calls the steps in
 * a fixed order: connection.ini, its validation, config.ini, the device list, then the output
 * folder. The order matters because the device list needs the path from the first file and the
 * activeOnly setting from the second. The message helpers at the end throw nothing themselves:
 * they shape text for the caller to log or to put into its own failure.
 */
#include "reportcli/ReportConfiguration.h"

#include "reportcli/ReportText.h"

#include "common/EchoText.h"
#include "config/DeviceList.h"
#include "config/TextFileEncoding.h"
#include "db/CDataBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvek {

namespace {

// The longest database and table name MariaDB and MySQL accept.
constexpr qsizetype MaxIdentifierLength = 64;

// Returns the failure instead of throwing it, so the throw stays visible at each call and ends the
// branch there.
JobFailure configurationError(const QString &message)
{
    return JobFailure{exitcode::BadArguments, ReportText::tr("configuration: %1").arg(message)};
}

QString shownPath(const QString &path)
{
    return echoText(QDir::toNativeSeparators(path), 200);
}

// The file's bytes; a missing, unreadable or UTF-16 file is a configuration error.
QByteArray readConfigurationFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw configurationError(ReportText::tr("file not found: %1").arg(shownPath(path)));
    // A folder passes the exists() test above, so it is told apart here and gets its own message.
    if (!QFileInfo(path).isFile())
        throw configurationError(ReportText::tr("not a file: %1").arg(shownPath(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw configurationError(ReportText::tr("cannot read %1: %2").arg(shownPath(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and reports no failure itself; the error state has to be
    // asked for afterwards, or a half-read file would pass as a short one.
    if (file.error() != QFileDevice::NoError)
        throw configurationError(ReportText::tr("cannot read %1: %2").arg(shownPath(path), file.errorString()));
    if (const auto encoding = unsupportedTextEncoding(bytes))
        throw configurationError(ReportText::tr("%1: encoding %2 is not supported; save it as UTF-8 "
                                                "(or in the Windows ANSI code page)")
                                     .arg(shownPath(path), *encoding));
    return bytes;
}

// Throws unless the value has 1 to 64 characters: 64 pass, 65 are refused. The length is counted
// in UTF-16 units, as QString::size() gives it.
void requireName(const QString &value, const QString &key, const QString &meaning, const QString &ini)
{
    if (value.isEmpty())
        throw configurationError(ReportText::tr("no %1 (%2=) in %3").arg(meaning, key, shownPath(ini)));
    if (value.size() > MaxIdentifierLength)
        throw configurationError(ReportText::tr("%1= in %2 is %3 characters long; a name has at most %4: %5")
                                     .arg(key, shownPath(ini)).arg(value.size()).arg(MaxIdentifierLength)
                                     .arg(echoText(value)));
}

} // namespace

ConnectionSettings ReadReportConnectionIni(const QString &configDir)
{
    const QString path = QDir(configDir).filePath(QStringLiteral("connection.ini"));
    ConnectionSettings connection;
    // The bytes are dropped; the call is made for its exceptions, which name the exact reason
    // where ReadConnectionSettings below has just a bool to return.
    readConfigurationFile(path);
    if (!ReadConnectionSettings(path, connection))
        throw configurationError(ReportText::tr("cannot read %1").arg(shownPath(path)));
    return connection;
}

// The first problem found is the one reported, in the order database name, table, SSL value,
// device list path. Nothing here touches the device list itself; LoadReportDeviceList opens it.
void ValidateReportConnection(const ConnectionSettings &connection, const QString &configDir)
{
    const QString path = QDir(configDir).filePath(QStringLiteral("connection.ini"));
    requireName(connection.name, QStringLiteral("Name"), ReportText::tr("database name"), path);
    requireName(connection.table, QStringLiteral("Table"), ReportText::tr("measurement table"), path);
    if (connection.tls.mode == TlsMode::Invalid)
        throw configurationError(ReportText::tr("SSL= in %1 must be 0, 1 or 2: %2")
                                     .arg(shownPath(path), echoText(connection.tls.sslText)));
    if (connection.configPath.isEmpty())
        throw configurationError(ReportText::tr("no device list (Path= in [Config]) in %1").arg(shownPath(path)));
}

AppSettings ReadReportConfigIni(const QString &configDir)
{
    // Without config.ini the viewer's defaults apply (the viewer would create it with them).
    const QString path = QDir(configDir).filePath(QStringLiteral("config.ini"));
    AppSettings settings;
    // Absence alone gives the defaults. Something that exists under this name but is a folder,
    // unreadable or in UTF-16 ends in a JobFailure.
    if (!QFileInfo::exists(path))
        return settings;
    readConfigurationFile(path);
    if (!ReadAppSettings(path, settings))
        throw configurationError(ReportText::tr("cannot read %1").arg(shownPath(path)));
    return settings;
}

// Needs config.connection and config.settings filled in beforehand. On a throw, config may already
// hold the findings of the check, so it must not be used as a complete configuration.
void LoadReportDeviceList(const QString &configDir, JobConfiguration &config)
{
    if (config.connection.configPath.isEmpty())
        throw configurationError(ReportText::tr("no device list (Path= in [Config]) in %1").arg(QStringLiteral("connection.ini")));
    // filePath() resolves a relative Path= against the configuration folder and leaves an absolute
    // one alone: with /etc/orvek, "devices.txt" becomes /etc/orvek/devices.txt, while
    // /srv/devices.txt stays as it is.
    const QString path = QDir(configDir).filePath(config.connection.configPath);
    if (!QFileInfo::exists(path))
        throw configurationError(ReportText::tr("device list not found: %1").arg(shownPath(path)));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw configurationError(ReportText::tr("cannot read the device list %1: %2")
                                     .arg(shownPath(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // The check runs before the parser because it can say why a list is rejected. Both get the
    // same bytes and the same activeOnly, so the findings belong to the table that is loaded.
    config.deviceListCheck = checkDeviceList(bytes, config.settings.activeOnly);
    if (config.deviceListCheck.rejected)
        throw configurationError(ReportText::tr("device list %1 rejected: %2")
                                     .arg(shownPath(path), *config.deviceListCheck.rejected));
    if (!parseDeviceList(bytes, config.settings.activeOnly, config.devices))
        throw configurationError(ReportText::tr("device list rejected: %1").arg(shownPath(path)));
    // A list can parse and still leave no device; a run over nothing counts as a configuration
    // error.
    if (config.devices.count() == 0)
        throw configurationError(ReportText::tr("no device in the device list: %1").arg(shownPath(path)));
}

// The exit status depends on where the folder came from: a bad --out gives WriteFailed, a bad
// folder from the settings gives BadArguments through configurationError. A missing folder is
// refused, not created.
QString ReportOutputFolder(const ReportOptions &options, const AppSettings &settings, const QString &configDir)
{
    if (!options.outDir.isEmpty()) {
        const QFileInfo out(options.outDir);
        if (out.exists() && !out.isDir())
            throw JobFailure{exitcode::WriteFailed,
                             ReportText::tr("--out names a file, not a folder: %1").arg(shownPath(options.outDir))};
        if (!out.isDir())
            throw JobFailure{exitcode::WriteFailed,
                             ReportText::tr("output folder does not exist: %1").arg(shownPath(options.outDir))};
        if (!out.isWritable())
            throw JobFailure{exitcode::WriteFailed,
                             ReportText::tr("output folder is not writable: %1").arg(shownPath(options.outDir))};
        return out.absoluteFilePath();
    }
    const QString folder = settings.reportsPath.isEmpty()
        ? QDir(configDir).filePath(QStringLiteral("Reports"))
        : settings.reportsPath;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        throw configurationError(ReportText::tr("reports folder is a file, not a folder: %1 (give --out)")
                                     .arg(shownPath(folder)));
    if (!info.isDir())
        throw configurationError(ReportText::tr("reports folder does not exist: %1 (give --out)")
                                     .arg(shownPath(folder)));
    return info.absoluteFilePath();
}

QStringList DeviceListWarnings(const DeviceListCheck &check)
{
    QStringList lines;
    for (const DeviceListFinding &skipped : check.skipped)
        lines << ReportText::tr("device list line %1 skipped: %2").arg(skipped.line).arg(skipped.reason);
    for (const DeviceListFinding &repeated : check.duplicates)
        lines << ReportText::tr("device list line %1: %2").arg(repeated.line).arg(repeated.reason);
    return lines;
}

void ReadReportConfiguration(const ReportOptions &options, JobConfiguration &config, QTextStream &err)
{
    if (!QDir(options.configDir).exists())
        throw configurationError(ReportText::tr("folder does not exist: %1").arg(shownPath(options.configDir)));
    config.connection = ReadReportConnectionIni(options.configDir);
    ValidateReportConnection(config.connection, options.configDir);
    config.settings = ReadReportConfigIni(options.configDir);
    LoadReportDeviceList(options.configDir, config);
    for (const QString &warning : DeviceListWarnings(config.deviceListCheck))
        err << "orvek-report: warning: " << warning << '\n';
    // Flushed before the output folder is checked, so the warnings are out even if that last step
    // throws.
    err.flush();
    config.folder = ReportOutputFolder(options, config.settings, options.configDir);
}

QString OneMessageLine(const QString &message)
{
    // A long message keeps its end, where the reason stands.
    constexpr qsizetype MaxLength = 2000;
    // 2000 characters pass unchanged; 2001 become 1000 + 5 + 1000 = 2005, so the result can
    // slightly exceed MaxLength.
    QString line = message.size() > MaxLength
        ? message.first(MaxLength / 2) + QStringLiteral(" ... ") + message.last(MaxLength / 2)
        : message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

QString ConnectionFailureMessage(const ConnectionSettings &connection, const CDataBase &db)
{
    QString reason = db.lastError().isEmpty() ? ReportText::tr("unknown reason") : db.lastError();
    // Masking comes before the cut to 500 characters; the other way round, a password straddling
    // the cut would leave its first part unmatched and readable. The empty test is needed because
    // replacing an empty string would insert the asterisks throughout the text.
    if (!connection.password.isEmpty())
        reason.replace(connection.password, QStringLiteral("****"));
    if (reason.size() > 500)
        reason = reason.first(500) + QStringLiteral("...");
    // One arg() call with four values fills the placeholders in a single pass, so a "%1" inside a
    // name or the reason is not expanded.
    return ReportText::tr("database: cannot connect to %1 on %2 as %3: %4")
        .arg(echoText(connection.name), echoText(connection.host), echoText(connection.user), reason);
}

} // namespace orvek
