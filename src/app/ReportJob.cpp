/*
 * Produces the chosen CSV and PDF files for a period without a window and returns an exit status.
 * RunReportJob reads the configuration, fetches the period into a PeriodStore and writes the
 * outputs from that store, in this order because each step uses the result of the one before. The
 * fetch and write helpers turn an AppError into a JobFailure that carries a status and a text;
 * RunReportJob prints the text to err and returns the status. Progress also goes to err, which
 * keeps out to the list of written paths.
 */
#include "app/ReportJob.h"

#include "app/ReportConfiguration.h"

#include "common/AppError.h"
#include "common/FileTimeStamp.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceList.h"
#include "config/Settings.h"
#include "db/CDataBase.h"
#include "history/CsvExport.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"
#include "reports/ReportSnapshot.h"
#include "reports/TFReport001.h"
#include "reports/TFReport002.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <memory>

namespace orvek {

namespace {

// One line on the terminal, rewritten as the fetch goes on.
class TerminalProgress final : public FetchObserver {
public:
    TerminalProgress(QTextStream &err, int deviceCount) : m_err(err), m_count(deviceCount) {}
    ~TerminalProgress() override
    {
        // Returns to the line's start and erases it, so that later output does not begin behind
        // leftover progress text.
        m_err << "\r\033[K";
        m_err.flush();
    }
    void deviceStarted(int device, quint64 rows) override
    {
        m_device = device;
        m_rows = rows;
        m_read = 0;
        show();
    }
    void rowRead(int) override
    {
        // Redraws once per 50,000 rows to keep terminal output from slowing the fetch. A device
        // with 120,000 rows shows 0, 50,000 and 100,000, and the line then stays until the next
        // device or the end.
        if (++m_read % 50000 == 0)
            show();
    }

private:
    void show()
    {
        m_err << QStringLiteral("\r\033[Kfetching device %1/%2: %3/%4 rows")
                     .arg(m_device + 1).arg(m_count).arg(m_read).arg(m_rows);
        m_err.flush();
    }

    QTextStream &m_err;
    int m_count;
    int m_device = 0;
    quint64 m_rows = 0;
    quint64 m_read = 0;
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Connects, fetches the period into `store` and returns the period's start.
QDateTime fetchPeriod(const ReportOptions &options, const JobConfiguration &config,
                      PeriodStore &store, QTextStream &err, bool progressOnTerminal)
{
    const ConnectionSettings &c = config.connection;
    CDataBase db;
    db.SetParameters(c.user, c.password, c.host, c.name);
    db.SetTls(c.tls);
    // Thrown outside the try block, so a failed connection keeps its own status and is not
    // reported as a failed query.
    if (db.Connect() != 0)
        throw JobFailure{exitcode::NoConnection, ConnectionFailureMessage(c, db)};
    try {
        QDateTime start;
        if (options.from) {
            start = *options.from;
        } else {
            start = OldestReadingOrNow(db, c.table); // as the viewer presets it
        }
        // The store is handed a pointer to the device list; RunReportJob declares config before
        // store, so the list is destroyed after it.
        store.reset(&config.devices, config.settings.fullName);
        // Lives inside the try block: if the fetch throws, its destructor erases the progress line
        // before the error message is printed.
        std::unique_ptr<TerminalProgress> progress;
        if (progressOnTerminal)
            progress = std::make_unique<TerminalProgress>(err, config.devices.count());
        // options.to must hold a value by now; only the start has a fallback.
        FetchPeriod(db, c.table, store, start, *options.to, progress.get());
        db.Disconnect();
        return start;
    } catch (const AppError &error) {
        throw JobFailure{exitcode::QueryFailed,
                         QStringLiteral("query on table %1 failed: %2").arg(quoted(c.table), error.message())};
    }
}

// Writes the chosen files as the viewer's buttons do; each path goes to `out` once written.
void writeOutputs(const ReportOptions &options, const JobConfiguration &config,
                  const PeriodStore &store, const QDateTime &periodStart, QTextStream &out)
{
    const QDir folder(config.folder);
    // Taken once, so all files of one run carry the same stamp and the reports the same export
    // time.
    const QDateTime exportTime = naiveNow();
    const QString stamp = FileTimeStamp(exportTime);
    auto written = [&out](const QString &path) {
        out << QDir::toNativeSeparators(path) << '\n';
        out.flush();
    };

    // Tracks the file being worked on, so that the handler at the end can name it in the error
    // message.
    QString lastOutputFile;
    try {
        if (options.csv) {
            try {
                // The paths arrive when exportAll returns, so if it throws, this loop has listed
                // nothing and the handler below has to do it.
                for (const QString &path : exportAll(store, config.folder, stamp, &lastOutputFile))
                    written(path);
            } catch (const AppError &) {
                // List the files that were written before the one that failed.
                for (const QString &fileName : deviceCsvFileNames(config.devices, stamp)) {
                    const QString path = folder.filePath(fileName);
                    // Relies on deviceCsvFileNames giving the names in the order of writing. If
                    // the third of five files failed, the first two are listed and the loop stops
                    // here.
                    if (path == lastOutputFile)
                        break;
                    written(path);
                }
                // Passes the error on to the outer handler, which turns it into WriteFailed; no
                // report is built after a failed export.
                throw;
            }
        }
        if (!options.sensorReport && !options.summaryReport)
            return;
        // There is no chart to tick: every line is shown, so every device gets a page.
        const std::vector<bool> everyLine(std::size_t(config.devices.count()), true);
        // One snapshot serves both reports, so they show the same data and times.
        const ReportSnapshot snapshot = BuildReportSnapshot(config.devices, store, everyLine,
                                                            config.settings, exportTime,
                                                            periodStart, *options.to);
        if (options.sensorReport) {
            lastOutputFile = folder.filePath(QStringLiteral("report001_") + stamp + QStringLiteral(".pdf"));
            TFReport001().BuildReport(snapshot, lastOutputFile);
            written(lastOutputFile);
        }
        if (options.summaryReport) {
            lastOutputFile = folder.filePath(QStringLiteral("report002_") + stamp + QStringLiteral(".pdf"));
            TFReport002().BuildReport(snapshot, lastOutputFile);
            written(lastOutputFile);
        }
    } catch (const AppError &error) {
        const QString file = QDir::toNativeSeparators(lastOutputFile);
        // The path is added only when the error's own message does not contain it already, so it
        // is not printed twice.
        throw JobFailure{exitcode::WriteFailed,
                         error.message().contains(file)
                             ? QStringLiteral("output: ") + error.message()
                             : QStringLiteral("cannot write %1: %2").arg(quoted(file), error.message())};
    }
}

} // namespace

int RunReportJob(const ReportOptions &options, QTextStream &out, QTextStream &err,
                 bool progressOnTerminal)
{
    try {
        JobConfiguration config;
        ReadReportConfiguration(options, config, err);
        PeriodStore store;
        const QDateTime periodStart = fetchPeriod(options, config, store, err, progressOnTerminal);
        writeOutputs(options, config, store, periodStart, out);
        return exitcode::Done;
    } catch (const JobFailure &failure) {
        err << "orvek-report: " << OneMessageLine(failure.message) << '\n';
        err.flush();
        return failure.status;
    } catch (const std::exception &error) {
        err << "orvek-report: unexpected failure: " << error.what() << '\n';
        err.flush();
        return exitcode::Unexpected;
    }
}

} // namespace orvek
