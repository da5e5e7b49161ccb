#include "reportcli/ReportsSideBySide.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "reportcli/ChildProcesses.h"
#include "reports/PdfJoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace orvek {

std::vector<ReportPart> PlanReportParts(const std::vector<ReportToWrite> &reports, int processes)
{
    std::vector<ReportPart> parts;
    int evenReports = 0;
    int used = 0;
    for (const ReportToWrite &report : reports) {
        if (report.heavyFirstPage)
            used += report.pageCount > 1 ? 2 : 1;
        else
            ++evenReports;
    }
    const int spare = std::max(0, processes - used);
    for (int r = 0; r < int(reports.size()); ++r) {
        const ReportToWrite &report = reports[std::size_t(r)];
        const int pages = report.pageCount;
        if (report.heavyFirstPage) {
            parts.push_back({r, 0, std::min(pages, 1)});
            if (pages > 1)
                parts.push_back({r, 1, pages});
            continue;
        }
        const int count = std::clamp(pages / MinPagesPerPart, 1, std::max(1, spare / std::max(1, evenReports)));
        // Each part a little longer than the one before (weights 2 count + k), so that they
        // end one after another and the join takes each while the later ones are drawn.
        const qint64 total = qint64(count) * (2 * count) + qint64(count) * (count - 1) / 2;
        qint64 before = 0;
        for (int k = 0; k < count; ++k) {
            const qint64 weight = 2 * count + k;
            parts.push_back({r, int(pages * before / total), int(pages * (before + weight) / total)});
            before += weight;
        }
    }
    return parts;
}

int ReportProcesses()
{
    const int set = qEnvironmentVariableIntValue("ORVEK_REPORT_PROCESSES");
    if (set >= 1)
        return set;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {

// The part file, once drawn, as the report: renamed over fileName (the same file system).
void takeName(const QString &part, const QString &fileName)
{
    errno = 0;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(fileName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw FileWriteError(QStringLiteral("Nie można zapisać pliku raportu %1: %2").arg(shownFilePath(fileName), reason),
                             fileName, reason);
    }
}

// A part's failure named after the report: a part file that cannot be written is the
// report's file that cannot be written.
[[noreturn]] void rethrowForReport(const FileWriteError &error, const QString &fileName)
{
    throw FileWriteError(QStringLiteral("Nie można zapisać pliku raportu %1: %2").arg(shownFilePath(fileName), error.reason()),
                         fileName, error.reason());
}

} // namespace

void WriteReports(const std::vector<ReportToWrite> &reports, int processes, const QString &partsFolder,
                  const std::function<std::shared_ptr<void>()> &holdThreads)
{
    if (processes <= 1 || !ChildProcesses::available()) {
        for (const ReportToWrite &report : reports) {
            report.begin();
            report.drawPages(report.fileName, 0, report.pageCount);
            report.written();
        }
        return;
    }

    const std::vector<ReportPart> parts = PlanReportParts(reports, processes);
    QTemporaryDir folder(QDir(partsFolder).filePath(QStringLiteral(".orvek-parts-XXXXXX")));
    if (!folder.isValid())
        throw FileWriteError(QStringLiteral("Nie można utworzyć pliku raportu %1: %2")
                                 .arg(shownFilePath(reports.front().fileName), folder.errorString()),
                             reports.front().fileName, folder.errorString());
    QStringList partFiles;
    for (std::size_t p = 0; p < parts.size(); ++p)
        partFiles << folder.filePath(QStringLiteral("part%1.pdf").arg(p));
    // Each report's parts, and the file it is drawn or joined into before it takes its name.
    std::vector<QStringList> ownParts(reports.size());
    for (std::size_t p = 0; p < parts.size(); ++p)
        ownParts[std::size_t(parts[p].report)] << partFiles[qsizetype(p)];
    QStringList drawn;
    for (std::size_t r = 0; r < reports.size(); ++r)
        drawn << (ownParts[r].size() == 1 ? ownParts[r].front() : folder.filePath(QStringLiteral("report%1.pdf").arg(r)));

    ChildProcesses children; // before the folder goes: a child still drawing is ended first
    std::vector<int> joiners(reports.size(), -1);
    std::vector<std::shared_ptr<void>> joinedReads(reports.size()); // set in the joiners only
    {
        const std::shared_ptr<void> held = holdThreads ? holdThreads() : nullptr;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const ReportPart part = parts[p];
            const ReportToWrite &report = reports[std::size_t(part.report)];
            const QString file = partFiles[qsizetype(p)];
            children.start([&report, file, part] { report.drawPages(file, part.first, part.end); });
        }
        // A report of several parts is joined by a child of its own, each part as soon as it
        // is there (a part file appears complete); what the join read goes with the child,
        // never freed piece by piece.
        for (std::size_t r = 0; r < reports.size(); ++r) {
            if (ownParts[r].size() < 2)
                continue;
            const QStringList &own = ownParts[r];
            const QString into = drawn[qsizetype(r)];
            joiners[r] = children.start([&own, into, &read = joinedReads[r]] {
                read = JoinPdfFiles(own, into, [&own](int part) {
                    while (!QFileInfo::exists(own[part])) {
                        if (ChildProcesses::parentEnded())
                            throw AppError(QStringLiteral("orvek-report zakończył działanie."));
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                });
            });
        }
    }
    std::size_t next = 0;
    for (int r = 0; r < int(reports.size()); ++r) {
        const ReportToWrite &report = reports[std::size_t(r)];
        report.begin();
        try {
            for (; next < parts.size() && parts[next].report == r; ++next)
                children.wait(int(next));
            if (joiners[std::size_t(r)] >= 0)
                children.wait(joiners[std::size_t(r)]);
        } catch (const FileWriteError &error) {
            rethrowForReport(error, report.fileName);
        }
        takeName(drawn[r], report.fileName);
        report.written();
    }
}

} // namespace orvek
