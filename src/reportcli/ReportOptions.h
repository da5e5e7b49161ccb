#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvek {

// Command line of orvek-report.
struct ReportOptions {
    QString configDir;                 // holds connection.ini and config.ini
    std::optional<QDateTime> from;     // naive; nullopt: the oldest reading
    std::optional<QDateTime> to;       // naive; nullopt: now
    bool csv = false;
    bool sensorReport = false;
    bool summaryReport = false;
    bool events = false;               // --events: events_<stamp>.csv
    QString outDir;                    // empty: the reports folder of config.ini
    QString tempDir;                   // empty: the output folder
    bool help = false;
    bool check = false;                // --check: check the configuration, write nothing
    bool version = false;
};

struct ReportOptionsResult {
    std::optional<ReportOptions> options;
    QString error; // one line, when options is empty
};

// Parses the arguments (without the program name). `now` is the naive current time used
// by --last and as the default end. With --help or --version nothing else is checked. None of --csv,
// --sensor-report, --summary-report, --events comes back as the first three.
ReportOptionsResult ParseReportOptions(const QStringList &arguments, const QDateTime &now,
                                       const QString &defaultConfigDir);

QString ReportUsageText();

namespace exitcode {
inline constexpr int Done = 0;
inline constexpr int Unexpected = 1;   // anything not foreseen below
inline constexpr int BadArguments = 2; // arguments or configuration
inline constexpr int NoConnection = 3;
inline constexpr int QueryFailed = 4;
inline constexpr int WriteFailed = 5;
} // namespace exitcode

} // namespace orvek
