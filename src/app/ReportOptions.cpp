/*
 * Turns the arguments of a command line into a ReportOptions value or one error message.
 * ParseReportOptions walks the list once and collects flags, folders and instants; after the loop
 * it settles what depends on several options together: help, the relative period, a missing end
 * and the default choice of outputs. The current time comes in as a parameter, so one call works
 * with a single instant throughout. parseInstant serves --from and --to, and ReportUsageText
 * supplies the help text.
 */
#include "app/ReportOptions.h"

#include "common/NaiveDateTime.h"

#include <QRegularExpression>

namespace orvek {

namespace {

// Takes one layout only, with zero-padded fields: the pattern checks the shape, then QDate and
// QTime check the ranges. For example, 2024-02-30 10:00:00 matches the pattern but gives nullopt,
// because that day does not exist.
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

} // namespace

QString ReportUsageText()
{
    // The defaults named here restate what ParseReportOptions does, such as the end falling back
    // to now, so a change there needs the same change in this text.
    return QStringLiteral(
        "Usage: orvek-report [options]\n"
        "Fetches the readings of a period and writes the CSV files and the PDF reports of\n"
        "ORVEK Viewer, without a display. Prints the full path of each written file on\n"
        "standard output; messages go to standard error.\n"
        "\n"
        "Options:\n"
        "  --config-dir DIR   folder with connection.ini and config.ini (default: the\n"
        "                     program's folder); nothing there is created or changed\n"
        "  --from \"YYYY-MM-DD HH:MM:SS\"  start of the period\n"
        "  --to \"YYYY-MM-DD HH:MM:SS\"    end of the period (default: now)\n"
        "  --last N{h|d}      the last N hours or days up to now (instead of --from/--to)\n"
        "                     without a period: from the oldest reading up to now\n"
        "  --csv              write the CSV files (one per device and data_all)\n"
        "  --sensor-report    write the sensor report (report001_*.pdf), every device\n"
        "  --summary-report   write the summary report (report002_*.pdf)\n"
        "                     none of the three: all three\n"
        "  --out DIR          write into DIR instead of the reports folder of config.ini\n"
        "  --help             show this text\n"
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  2  wrong arguments or configuration (INI files, device list, reports folder)\n"
        "  3  no connection to the database\n"
        "  4  a query failed\n"
        "  5  an output file could not be written\n");
}

ReportOptionsResult ParseReportOptions(const QStringList &arguments, const QDateTime &now,
                                       const QString &defaultConfigDir)
{
    ReportOptions options;
    options.configDir = defaultConfigDir;
    // Kept as raw text until the loop ends, so that a clash with --from or --to is found whichever
    // comes first on the command line.
    std::optional<QString> last;
    auto fail = [](const QString &message) { return ReportOptionsResult{std::nullopt, message}; };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Steps i on to the next argument, so the loop does not read the value again as an option.
        // At the end of the list it returns false and leaves out untouched. The next argument is
        // taken as it stands, even when it starts with dashes.
        auto value = [&](QString &out) {
            if (i + 1 >= arguments.size())
                return false;
            out = arguments[++i];
            return true;
        };
        QString v;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--csv")) {
            options.csv = true;
        } else if (arg == QLatin1String("--sensor-report")) {
            options.sensorReport = true;
        } else if (arg == QLatin1String("--summary-report")) {
            options.summaryReport = true;
        } else if (arg == QLatin1String("--config-dir")) {
            if (!value(v) || v.isEmpty())
                return fail(QStringLiteral("--config-dir needs a folder"));
            options.configDir = v;
        } else if (arg == QLatin1String("--out")) {
            if (!value(v) || v.isEmpty())
                return fail(QStringLiteral("--out needs a folder"));
            options.outDir = v;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            if (!value(v))
                return fail(arg + QStringLiteral(" needs a date-time \"YYYY-MM-DD HH:MM:SS\""));
            const auto instant = parseInstant(v);
            if (!instant)
                return fail(QStringLiteral("%1: not a date-time of the form \"YYYY-MM-DD HH:MM:SS\": %2").arg(arg, v));
            (arg == QLatin1String("--from") ? options.from : options.to) = instant;
        } else if (arg == QLatin1String("--last")) {
            if (!value(v))
                return fail(QStringLiteral("--last needs a number of hours or days, e.g. 24h or 7d"));
            last = v;
        } else {
            return fail(QStringLiteral("unknown argument: ") + arg);
        }
    }
    // Tested after the loop, so an unknown or malformed argument still fails beside --help, while
    // the period checks below are skipped.
    if (options.help)
        return {options, {}};

    if (last) {
        if (options.from || options.to)
            return fail(QStringLiteral("--last cannot be combined with --from or --to"));
        // One to six digits, optional white space, then h or d: "24h" and "7 d" pass, "0h" fails
        // the test for a positive number. The limit of six digits keeps toInt within its range.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,6})\\s*([hd])$"));
        const auto match = form.match(*last);
        if (!match.hasMatch() || match.captured(1).toInt() <= 0)
            return fail(QStringLiteral("--last: expected a positive number with h or d, e.g. 24h or 7d: ") + *last);
        const qint64 n = match.captured(1).toLongLong();
        // 7d gives 7 * 86400 = 604800 seconds. The largest input, 999999d, gives 86399913600,
        // which needs the 64-bit type.
        const qint64 seconds = match.captured(2) == QLatin1String("h") ? n * 3600 : n * 86400;
        options.from = now.addSecs(-seconds);
        options.to = now;
    }
    if (!options.to)
        options.to = now;
    // The end is set by now, so it can be dereferenced. A missing start stays empty and skips this
    // test, and a start equal to the end passes. A future start without --to fails here, as it is
    // compared with now.
    if (options.from && *options.from > *options.to)
        return fail(QStringLiteral("the start of the period lies after its end"));
    if (!options.csv && !options.sensorReport && !options.summaryReport)
        options.csv = options.sensorReport = options.summaryReport = true;
    return {options, {}};
}

} // namespace orvek
