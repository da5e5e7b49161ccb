/*
 * Turns the arguments of orvek-report into a ReportOptions or a one-line error, and holds the text
 * of --help. ParseReportOptions lets Qt's parser split the arguments, then checks them in a fixed
 * order: stray arguments, help and version, folders, period, outputs. The first failure ends the
 * parse, so a caller sees one message at a time. The two helpers turn the text of a date-time or a
 * length into a value or nullopt, and the caller words the message. Nothing here touches the file
 * system or reads the clock: the current time and the default folder come in as parameters.
 */
#include "reportcli/ReportOptions.h"

#include "reportcli/ReportText.h"

#include "common/EchoText.h"
#include "common/NaiveDateTime.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace orvek {

namespace {

// Shown in the error message with its quotes, because the value contains a space and a shell
// passes it as one argument only when it is quoted.
const QString DateTimeForm = QStringLiteral("\"YYYY-MM-DD HH:MM:SS\"");

// The pattern fixes the shape, so the toInt() calls below see nothing but digits; QDate and QTime
// then check the ranges. "2024-02-30 10:00:00" matches the pattern but is no valid date, and
// "2024-02-01 24:00:00" fails on its hour; both give nullopt.
std::optional<QDateTime> parseInstant(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return makeNaive(date, time);
}

// "24h", "7d": the length in seconds, or nullopt.
std::optional<qint64> parseLastLength(const QString &text)
{
    // Six digits at most keep the product far inside 64 bits: 999999d is 86399913600 seconds,
    // which 32 bits could not hold. A sign, a space or a capital H or D does not match.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})([hd])$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 n = match.captured(1).toLongLong();
    // "0h" has the right shape but would give a period of no length.
    if (n <= 0)
        return std::nullopt;
    // "24h" gives 24 * 3600 = 86400 and "7d" gives 7 * 86400 = 604800.
    return match.captured(2) == QLatin1String("h") ? n * 3600 : n * 86400;
}

} // namespace

// The whole text is a single translation source, so a change to any line of it leaves the Polish
// entry unmatched, and the English text appears until that entry is brought up to date. The
// defaults and exit statuses named here are repeated by hand from ParseReportOptions and exitcode:
// change them together.
QString ReportUsageText()
{
    return ReportText::tr(
        "Usage: orvek-report [options]\n"
        "Fetches the readings of a period and writes the CSV files and the PDF reports of\n"
        "ORVEK Viewer, without a display. Prints the full path of each written file on\n"
        "standard output; messages go to standard error.\n"
        "\n"
        "Options:\n"
        "  --config-dir DIR   folder with connection.ini and config.ini (default: the\n"
        "                     viewer's: the program's folder, or, for the programs\n"
        "                     installed by the package, $XDG_CONFIG_HOME/orvek-viewer,\n"
        "                     else ~/.config/orvek-viewer); nothing there is created\n"
        "                     or changed.\n"
        "                     connection.ini and the device list it names must exist (a\n"
        "                     relative device list path is taken from DIR); without\n"
        "                     config.ini the viewer's default settings apply\n"
        "  --from \"YYYY-MM-DD HH:MM:SS\"  start of the period (default: the oldest reading)\n"
        "  --to \"YYYY-MM-DD HH:MM:SS\"    end of the period (default: now)\n"
        "  --last N{h|d}      the last N hours or days up to now, e.g. 24h or 7d (not\n"
        "                     together with --from or --to)\n"
        "                     without a period: from the oldest reading up to now\n"
        "  --csv              write the CSV files (one per device and data_all)\n"
        "  --sensor-report    write the sensor report (report001_*.pdf), a page per device\n"
        "  --summary-report   write the summary report (report002_*.pdf)\n"
        "  --events           write the alarm events of the period (events_*.csv)\n"
        "                     none of the four: the first three\n"
        "  --out DIR          write into DIR (it must exist) instead of the reports folder\n"
        "                     of config.ini (empty there: DIR/Reports of --config-dir)\n"
        "  --temp DIR         the folder of the temporary file that holds the period's\n"
        "                     readings during the run, about 60 bytes per reading\n"
        "                     (default: the output folder); a run whose period, by the\n"
        "                     server's estimate, needs more than the free space there\n"
        "                     stops before reading it (status 5)\n"
        "  --check            check the configuration and write nothing: the INI files,\n"
        "                     the device list (every skipped or repeated line), the\n"
        "                     output folder, the connection, the table and its columns,\n"
        "                     and the index on (SENSOR, DT); the findings go to standard\n"
        "                     output, the exit status is that of a run\n"
        "  --version          show the version\n"
        "  --help             show this text\n"
        "Date-times are the wall-clock times stored in the measurement table.\n"
        "A device list line that is skipped as invalid, or that repeats a device, is named\n"
        "in a warning on standard error.\n"
        "Messages are in Polish under a Polish locale, in English otherwise.\n"
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  1  unexpected failure\n"
        "  2  wrong arguments or configuration (INI files, device list, reports folder)\n"
        "  3  no connection to the database\n"
        "  4  a query failed\n"
        "  5  an output file or the temporary file could not be written, or too little\n"
        "     free space for the temporary file (also: --out is not a writable folder)\n");
}

ReportOptionsResult ParseReportOptions(const QStringList &arguments, const QDateTime &now,
                                       const QString &defaultConfigDir)
{
    // Keeps the rule of ReportOptionsResult that the error is filled exactly when options is
    // empty.
    auto fail = [](const QString &message) { return ReportOptionsResult{std::nullopt, message}; };

    QCommandLineParser parser;
    // With this mode "-csv" means --csv; by default Qt would read it as the three short options c,
    // s and v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are declared as ordinary options and parse() is used below rather than
    // process(), so the parser neither prints nor exits by itself: the caller decides where the
    // text goes and which status is returned.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption configDir(QStringLiteral("config-dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("DT"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("DT"));
    const QCommandLineOption last(QStringLiteral("last"), {}, QStringLiteral("N"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption sensorReport(QStringLiteral("sensor-report"));
    const QCommandLineOption summaryReport(QStringLiteral("summary-report"));
    const QCommandLineOption events(QStringLiteral("events"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("DIR"));
    const QCommandLineOption temp(QStringLiteral("temp"), {}, QStringLiteral("DIR"));
    const QCommandLineOption check(QStringLiteral("check"));
    parser.addOptions({help, version, configDir, from, to, last, csv, sensorReport, summaryReport, events, out, temp,
                       check});

    // The parser skips the first entry as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("orvek-report")} + arguments))
        return fail(parser.errorText().left(300));
    // Catches an unquoted date-time, among others: in --from 2024-02-01 10:00:00 the option takes
    // only the date, and 10:00:00 is left over and reported here, before the date itself is looked
    // at.
    if (!parser.positionalArguments().isEmpty())
        return fail(ReportText::tr("unexpected argument: %1").arg(echoText(parser.positionalArguments().first())));

    ReportOptions options;
    // Returns before the checks of folders and period, so --help works beside a malformed --from.
    // An unknown option or a stray argument has already failed above. With both --help and
    // --version, help wins.
    if (parser.isSet(help)) {
        options.help = true;
        return {options, {}};
    }
    if (parser.isSet(version)) {
        options.version = true;
        return {options, {}};
    }

    options.configDir = parser.isSet(configDir) ? parser.value(configDir) : defaultConfigDir;
    // Refuses both an explicit empty value and an empty default.
    if (options.configDir.isEmpty())
        return fail(ReportText::tr("--config-dir needs a folder"));
    // An empty outDir means "not given" to the code that uses the options, so an explicit empty
    // value, such as an unset variable in a script, is refused rather than quietly replaced by the
    // default. The same holds for --temp.
    if (parser.isSet(out)) {
        options.outDir = parser.value(out);
        if (options.outDir.isEmpty())
            return fail(ReportText::tr("--out needs a folder"));
    }
    if (parser.isSet(temp)) {
        options.tempDir = parser.value(temp);
        if (options.tempDir.isEmpty())
            return fail(ReportText::tr("--temp needs a folder"));
    }

    // Both bounds share one check and one message; the address of the option tells which field
    // receives the result. A bound that is not given stays nullopt.
    for (const QCommandLineOption *bound : {&from, &to}) {
        if (!parser.isSet(*bound))
            continue;
        const QString name = bound->names().first();
        const QString text = parser.value(*bound);
        const auto instant = parseInstant(text);
        if (!instant)
            return fail(ReportText::tr("--%1: not a date-time of the form %2: %3")
                            .arg(name, DateTimeForm, echoText(text)));
        (bound == &from ? options.from : options.to) = instant;
    }

    if (parser.isSet(last)) {
        // This must run after the loop above, which fills the two fields, and before the default
        // end is set below; otherwise that default would look like a given --to and --last would
        // always be refused.
        if (options.from || options.to)
            return fail(ReportText::tr("--last cannot be combined with --from or --to"));
        const auto length = parseLastLength(parser.value(last));
        if (!length)
            return fail(ReportText::tr("--last: expected a positive number of hours or days, "
                                       "e.g. 24h or 7d: %1")
                            .arg(echoText(parser.value(last))));
        // With 24h the period runs from 86400 seconds before now up to now, both ends taken from
        // the same `now`.
        options.from = now.addSecs(-*length);
        options.to = now;
    }
    if (!options.to)
        options.to = now;
    // Equal ends are accepted. A missing start means the oldest reading and cannot be compared
    // here. Because the end is filled in by now, a --from in the future without --to also fails
    // here.
    if (options.from && *options.from > *options.to)
        return fail(ReportText::tr("the start of the period lies after its end"));

    options.check = parser.isSet(check);
    options.csv = parser.isSet(csv);
    options.sensorReport = parser.isSet(sensorReport);
    options.summaryReport = parser.isSet(summaryReport);
    options.events = parser.isSet(events);
    // The alarm events are written only on request: --events alone gives just the events file, and
    // no output option at all gives the other three.
    if (!options.csv && !options.sensorReport && !options.summaryReport && !options.events)
        options.csv = options.sensorReport = options.summaryReport = true;
    return {options, {}};
}

} // namespace orvek
