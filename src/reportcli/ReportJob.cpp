#include "reportcli/ReportJob.h"

#include "reportcli/ReportConfiguration.h"
#include "reportcli/ReportText.h"
#include "reportcli/ReportsSideBySide.h"
#include "reportcli/SpoolSpace.h"

#include "common/AppError.h"
#include "common/EchoText.h"
#include "common/OutputStamp.h"
#include "common/FileWriteError.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceList.h"
#include "config/Settings.h"
#include "db/CDataBase.h"
#include "db/DatabaseErrors.h"
#include "db/HostAddress.h"
#include "history/CsvExport.h"
#include "history/PeriodFetch.h"
#include "history/PeriodSpool.h"
#include "history/PeriodStore.h"
#include "history/ScannedRowsCsv.h"
#include "reports/ReportSnapshot.h"
#include "reports/TFReport001.h"
#include "reports/TFReport002.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvek {

namespace {

// One line on the terminal, rewritten as the fetch goes on.
class TerminalProgress final : public FetchObserver {
public:
    TerminalProgress(QTextStream &err, int deviceCount) : m_err(err), m_count(deviceCount) {}
    ~TerminalProgress() override
    {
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
    void scanRowRead(quint64 rows) override
    {
        if (rows % 50000 == 0) {
            m_err << QStringLiteral("\r\033[K") + ReportText::tr("reading the period: %1 rows").arg(rows);
            m_err.flush();
        }
    }
    void rowRead(int) override
    {
        if (++m_read % 50000 == 0)
            show();
    }

private:
    void show()
    {
        m_err << QStringLiteral("\r\033[K")
              << ReportText::tr("fetching device %1/%2: %3/%4 rows")
                     .arg(m_device + 1).arg(m_count).arg(m_read).arg(m_rows);
        m_err.flush();
    }

    QTextStream &m_err;
    int m_count;
    int m_device = 0;
    quint64 m_rows = 0;
    quint64 m_read = 0;
};

QStringList csvPaths(const QDir &folder, const QStringList &names)
{
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << folder.filePath(name);
    return paths;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

JobFailure spoolFailure(const SpoolFileError &error)
{
    return {exitcode::WriteFailed, (error.operation() == SpoolFileError::Operation::Write
                                        ? ReportText::tr("cannot write the temporary file %1: %2")
                                        : ReportText::tr("cannot read the temporary file %1: %2"))
                                       .arg(quoted(shownFilePath(error.path())), error.reason())};
}

// The server of a Host list failed as a server during the run (lost, timed out, not
// synced): the run may go again from the start on the next one.
struct ServerLost {
    QString server;
    QString reason;
};

// A failed query ends the run: its server is lost when a list gives another one (FailOver
// sets the failing server aside, so the next run's Connect passes it over), else it fails.
[[noreturn]] void throwLostOrFailed(CDataBase &db, const QString &table, const QString &reason)
{
    const QString server = db.serverInUse();
    if (db.hasServerList() && db.FailOver())
        throw ServerLost{server, reason};
    throw JobFailure{exitcode::QueryFailed, ReportText::tr("query on table %1 failed: %2").arg(quoted(table), reason)};
}

// Connects, fetches the period into `store` one device at a time (deviceReady(i) once
// device i is complete; its rows are freed after it; scanKept as FetchPeriodStreamed has
// it; periodStarts once the period's start is known) and returns the period's start.
QDateTime fetchPeriod(const ReportOptions &options, const JobConfiguration &config,
                      PeriodStore &store, QTextStream &err, bool progressOnTerminal,
                      const std::function<void(const QDateTime &)> &periodStarts,
                      const std::function<void(int)> &deviceReady,
                      const std::function<void(std::shared_ptr<ScannedRows>)> &scanKept)
{
    const ConnectionSettings &c = config.connection;
    CDataBase db;
    db.SetParameters(c.user, c.password, c.host, c.name);
    db.SetTls(c.tls);
    if (db.Connect() != 0)
        throw JobFailure{exitcode::NoConnection, ConnectionFailureMessage(c, db)};
    try {
        QDateTime start;
        if (options.from) {
            start = *options.from;
        } else {
            start = OldestReadingOrNow(db, c.table); // as the viewer presets it
        }
        periodStarts(start);
        store.reset(&config.devices, config.settings.fullName);
        const QString spoolFolder = SpoolFolder(options, config.folder);
        auto spool = std::make_shared<PeriodSpool>(spoolFolder, store.deviceCount());
        RequireSpoolSpace(db, c.table, start, *options.to, spoolFolder);
        std::unique_ptr<TerminalProgress> progress;
        if (progressOnTerminal)
            progress = std::make_unique<TerminalProgress>(err, config.devices.count());
        FetchPeriodStreamed(db, c.table, store, start, *options.to, std::move(spool), progress.get(), deviceReady,
                            scanKept);
        db.Disconnect();
        return start;
    } catch (const SpoolFileError &error) {
        throw spoolFailure(error);
    } catch (const MissingColumnsError &error) { // the words of --check
        throw JobFailure{exitcode::QueryFailed, ReportText::tr("table %1 lacks the column(s) %2")
                                                    .arg(quoted(c.table), error.missing().join(QStringLiteral(", ")))};
    } catch (const BadDateError &error) {
        throw JobFailure{exitcode::QueryFailed, ReportText::tr("table %1 holds a DT that is no date-time: %2")
                                                    .arg(quoted(c.table), echoText(error.text()))};
    } catch (const DatabaseError &error) {
        throwLostOrFailed(db, c.table, error.serverMessage());
    } catch (const AppError &error) {
        throwLostOrFailed(db, c.table, error.message());
    }
}

// Prints the written files' paths in one order whatever thread writes them first: the
// device files, the summary file, the events file, the sensor report, the summary report.
class WrittenPaths {
public:
    enum Slot { SummaryCsv, EventsCsv, SensorReport, SummaryReport, SlotCount };

    WrittenPaths(QTextStream &out, int deviceCount, bool csv)
        : m_out(out), m_deviceCount(deviceCount), m_paths(std::size_t(deviceCount + SlotCount)),
          m_next(csv ? 0 : deviceCount)
    {
    }
    void deviceWritten(int device, const QString &path) { written(device, path); }
    void written(Slot slot, const QString &path) { written(m_deviceCount + slot, path); }
    // A file not asked for: it holds back none of the ones after it.
    void skip(Slot slot) { written(m_deviceCount + slot, QString()); }

private:
    void written(int index, const QString &path)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_paths[std::size_t(index)] = path;
        for (; m_next < int(m_paths.size()) && m_paths[std::size_t(m_next)]; ++m_next) {
            const QString &done = *m_paths[std::size_t(m_next)];
            if (!done.isEmpty())
                m_out << QDir::toNativeSeparators(done) << '\n';
        }
        m_out.flush();
    }

    std::mutex m_lock;
    QTextStream &m_out;
    const int m_deviceCount;
    std::vector<std::optional<QString>> m_paths;
    int m_next;
};

// Writes the chosen files as the viewer's buttons do, each device's CSV file as soon as
// its rows are read (on writer threads from the rows the scan kept, while this thread goes
// on with the statistics, chart lines and reports); each path goes to `out` once written.
class OutputWriter {
public:
    OutputWriter(const ReportOptions &options, const JobConfiguration &config, const PeriodStore &store, QTextStream &out)
        : m_options(options), m_config(config), m_folder(config.folder),
          m_exportTime(naiveNow()), m_stamp(OutputStamp::reserve(config.folder, m_exportTime,
                                                                 [&](const QString &s) { return fileNames(s); })),
          m_csvPaths(csvPaths(m_folder, deviceCsvFileNames(config.devices, m_stamp.text()))),
          m_points(std::size_t(config.devices.count())), m_store(store),
          m_paths(out, config.devices.count(), options.csv)
    {
        if (!options.csv)
            m_paths.skip(WrittenPaths::SummaryCsv);
        if (!options.events)
            m_paths.skip(WrittenPaths::EventsCsv);
        if (!options.sensorReport)
            m_paths.skip(WrittenPaths::SensorReport);
        if (!options.summaryReport)
            m_paths.skip(WrittenPaths::SummaryReport);
    }

    bool reports() const { return m_options.sensorReport || m_options.summaryReport; }

private:
    static QString sensorReportName(const QString &stamp) { return QStringLiteral("report001_") + stamp + QStringLiteral(".pdf"); }
    static QString summaryReportName(const QString &stamp) { return QStringLiteral("report002_") + stamp + QStringLiteral(".pdf"); }

    // The files this run writes with a stamp.
    QStringList fileNames(const QString &stamp) const
    {
        QStringList names;
        if (m_options.csv)
            names = exportFileNames(m_config.devices, stamp);
        if (m_options.events)
            names << eventsCsvFileName(stamp);
        if (m_options.sensorReport)
            names << sensorReportName(stamp);
        if (m_options.summaryReport)
            names << summaryReportName(stamp);
        return names;
    }

public:

    // The scan is over: its devices' CSV files are written from what it kept.
    void scanKept(std::shared_ptr<ScannedRows> rows)
    {
        m_csvWriters = std::make_unique<ScannedRowsCsv>(
            m_config.devices, m_csvPaths, [this](int device) { m_paths.deviceWritten(device, m_csvPaths[device]); },
            ScannedRowsCsv::threadsFor(std::thread::hardware_concurrency()));
        m_csvWriters->start(std::move(rows));
    }

    // Device i is complete in the store.
    void deviceReady(const PeriodStore &store, int device)
    {
        throwIfCsvFailed();
        if (m_options.csv && !(m_csvWriters && m_csvWriters->writes(device))) {
            inOrder(device, [&] {
                m_lastOutputFile = m_csvPaths[device];
                writeDeviceGridCsv(m_lastOutputFile, store, device);
                m_paths.deviceWritten(device, m_lastOutputFile);
            });
        }
        if (reports()) {
            m_points[std::size_t(device)] = ReportLinePoints(store, device, m_config.settings.chartGaps);
            // The sensor report's page of device i is page i.
            if (m_options.sensorReport)
                inOrder(device + 1, [&] { reportWriter().pagesReady(m_sensorReport, device + 1); });
        }
    }

    // The fetch knows where the period starts.
    void periodStarts(const QDateTime &start) { m_periodStart = start; }

    // Every device is done: the last device files, the summary CSV and the reports.
    void finish(const PeriodStore &store)
    {
        // The reports' parts left start at once; every later file appears only once the
        // device files all have their names.
        if (reports())
            inOrder(m_config.devices.count(), [&] { reportWriter().startAll(); });
        finishCsv();
        inOrder(m_config.devices.count(), [&] {
            if (m_options.csv) {
                m_lastOutputFile = m_folder.filePath(summaryCsvFileName(m_stamp.text()));
                writeSummaryCsv(m_lastOutputFile, store);
                m_paths.written(WrittenPaths::SummaryCsv, m_lastOutputFile);
            }
            if (m_options.events) {
                m_lastOutputFile = m_folder.filePath(eventsCsvFileName(m_stamp.text()));
                writeEventsCsv(m_lastOutputFile, store);
                m_paths.written(WrittenPaths::EventsCsv, m_lastOutputFile);
            }
            if (reports())
                reportWriter().finish();
        });
    }

private:
    // The reports' snapshot of the store: in a child drawing a part, of the devices loaded
    // when it started (its own among them).
    const ReportSnapshot &snapshot()
    {
        if (!m_snapshot) {
            // There is no chart to tick: every line is shown, so every device gets a page.
            const std::vector<bool> everyLine(std::size_t(m_config.devices.count()), true);
            m_snapshot = BuildReportSnapshot(m_config.devices, m_store, everyLine, m_config.settings, m_exportTime,
                                             m_periodStart, *m_options.to, SnapshotLines::None);
            for (std::size_t i = 0; i < m_snapshot->devices.size(); ++i)
                m_snapshot->devices[i].line.points = std::move(m_points[i]);
        }
        return *m_snapshot;
    }

    // The reports asked for, drawn side by side (the sensor report's parts as soon as their
    // devices are loaded); the device files go on being written meanwhile, held while a
    // child starts.
    ReportsSideBySide &reportWriter()
    {
        if (m_reports)
            return *m_reports;
        const int devices = m_config.devices.count();
        std::vector<ReportToWrite> reports;
        auto add = [&](const QString &fileName, WrittenPaths::Slot slot, int pages, bool heavyFirstPage, auto draw) {
            ReportToWrite report;
            report.fileName = fileName;
            report.pageCount = pages;
            report.heavyFirstPage = heavyFirstPage;
            report.drawPages = [this, draw](const QString &file, int first, int end) { draw(snapshot(), file, first, end); };
            report.begin = [this, fileName] {
                throwIfCsvFailed();
                m_lastOutputFile = fileName;
            };
            report.written = [this, fileName, slot] { m_paths.written(slot, fileName); };
            reports.push_back(std::move(report));
        };
        if (m_options.sensorReport) {
            m_sensorReport = int(reports.size());
            add(m_folder.filePath(sensorReportName(m_stamp.text())), WrittenPaths::SensorReport, devices, false,
                [](const ReportSnapshot &s, const QString &file, int first, int end) { TFReport001().BuildPages(s, file, first, end); });
        }
        if (m_options.summaryReport)
            add(m_folder.filePath(summaryReportName(m_stamp.text())), WrittenPaths::SummaryReport,
                1 + TFReport002::tablePageCount(devices), true,
                [](const ReportSnapshot &s, const QString &file, int first, int end) { TFReport002().BuildPages(s, file, first, end); });
        m_reports = std::make_unique<ReportsSideBySide>(
            std::move(reports), ReportProcesses(), m_folder.path(),
            [this]() -> std::shared_ptr<void> { return m_csvWriters ? m_csvWriters->hold() : nullptr; });
        return *m_reports;
    }

    // A device file the writers could not write ends the job as one written here would.
    void throwIfCsvFailed()
    {
        if (m_csvWriters && m_csvWriters->failed())
            finishCsv();
    }

    // Waits for the device files before endDevice; one that failed ends the job.
    void finishCsv(int endDevice = std::numeric_limits<int>::max())
    {
        if (!m_csvWriters)
            return;
        guarded([&] {
            m_lastOutputFile.clear();
            try {
                m_csvWriters->finish(endDevice);
            } catch (const AppError &) {
                m_lastOutputFile = m_csvWriters->failedPath();
                throw;
            }
        });
    }

    // A step whose files come after the device files before endDevice: when it fails, those
    // files are finished (and listed) first, and one of them that failed is what is reported.
    template <typename Step>
    void inOrder(int endDevice, const Step &step)
    {
        try {
            guarded(step);
        } catch (const JobFailure &) {
            finishCsv(endDevice);
            throw;
        }
    }

    template <typename Step>
    void guarded(const Step &step)
    {
        try {
            step();
        } catch (const FileWriteError &error) {
            throw JobFailure{exitcode::WriteFailed, ReportText::tr("cannot write %1: %2")
                                                        .arg(quoted(shownFilePath(error.path())), error.reason())};
        } catch (const SpoolFileError &error) { // read back by the CSV writers
            throw spoolFailure(error);
        } catch (const AppError &error) {
            const QString file = shownFilePath(m_lastOutputFile);
            throw JobFailure{exitcode::WriteFailed,
                             error.message().contains(file)
                                 ? ReportText::tr("output: %1").arg(error.message())
                                 : ReportText::tr("cannot write %1: %2").arg(quoted(file), error.message())};
        }
    }

    const ReportOptions &m_options;
    const JobConfiguration &m_config;
    const QDir m_folder;
    const QDateTime m_exportTime;
    const OutputStamp m_stamp; // held until the run ends
    QString m_lastOutputFile;
    const QStringList m_csvPaths; // one different file per device
    std::vector<std::vector<ReportPoint>> m_points; // printed chart line per device
    const PeriodStore &m_store;
    QDateTime m_periodStart;
    std::optional<ReportSnapshot> m_snapshot;
    int m_sensorReport = -1; // among the reports written
    WrittenPaths m_paths;
    std::unique_ptr<ReportsSideBySide> m_reports;
    std::unique_ptr<ScannedRowsCsv> m_csvWriters; // last: its threads stop before the rest goes
};

} // namespace

int RunReportJob(const ReportOptions &options, QTextStream &out, QTextStream &err,
                 bool progressOnTerminal)
{
    try {
        JobConfiguration config;
        ReadReportConfiguration(options, config, err);
        // A run whose server fails goes again from the start on the next server of the
        // list, each server once.
        const int servers = int(SplitHostList(config.connection.host).size());
        for (int attempt = 1;; ++attempt) {
            try {
                PeriodStore store;
                OutputWriter writer(options, config, store, out);
                std::function<void(std::shared_ptr<ScannedRows>)> csvFromScan;
                if (options.csv)
                    csvFromScan = [&](std::shared_ptr<ScannedRows> rows) { writer.scanKept(std::move(rows)); };
                fetchPeriod(
                    options, config, store, err, progressOnTerminal,
                    [&](const QDateTime &start) { writer.periodStarts(start); },
                    [&](int device) { writer.deviceReady(store, device); }, csvFromScan);
                writer.finish(store);
                return exitcode::Done;
            } catch (const ServerLost &lost) {
                const QString why = ReportText::tr("server %1 failed during the run: %2")
                                        .arg(quoted(lost.server), OneMessageLine(lost.reason));
                if (attempt >= servers)
                    throw JobFailure{exitcode::QueryFailed,
                                     ReportText::tr("query on table %1 failed: %2").arg(quoted(config.connection.table), why)};
                err << "orvek-report: " << ReportText::tr("warning: %1; running again from the start on the next server")
                                               .arg(why)
                    << '\n';
                err.flush();
            }
        }
    } catch (const JobFailure &failure) {
        err << "orvek-report: " << OneMessageLine(failure.message) << '\n';
        err.flush();
        return failure.status;
    } catch (const std::exception &error) {
        err << "orvek-report: " << ReportText::tr("unexpected failure: %1").arg(QString::fromLocal8Bit(error.what()))
            << '\n';
        err.flush();
        return exitcode::Unexpected;
    }
}

} // namespace orvek
