/*
 * Writes the PDF reports of a run, either one after another in this process or cut into page
 * ranges that child processes draw at the same time. In the second case the constructor plans the
 * parts and their temporary files, pagesReady() and startAll() start children for parts whose
 * pages can be drawn, and finish() waits and renames each result to its final name in report
 * order. A report cut into several parts has one more child that joins the part files. The vectors
 * indexed by part or report are sized in the constructor and must keep their size, since the
 * children's tasks refer to their elements.
 */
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

// Heavy reports are counted first, two processes each or one for a single page; the processes left
// over are shared evenly among the other reports. Parts come out in report order and, within a
// report, in page order, which the join relies on.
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
    // With 8 processes, one heavy report of many pages and two others, used is 2 and spare is 6,
    // so each of the others may have up to 3 parts. More heavy reports than processes give 0, not
    // a negative share.
    const int spare = std::max(0, processes - used);
    for (int r = 0; r < int(reports.size()); ++r) {
        const ReportToWrite &report = reports[std::size_t(r)];
        const int pages = report.pageCount;
        if (report.heavyFirstPage) {
            // A report without pages still gets the empty part [0, 0), so that every report has a
            // file to be renamed in the end.
            parts.push_back({r, 0, std::min(pages, 1)});
            if (pages > 1)
                parts.push_back({r, 1, pages});
            continue;
        }
        // The outer max keeps the upper bound of clamp at 1 or more when nothing is spare; a bound
        // below the lower one would be undefined behaviour.
        const int count = std::clamp(pages / MinPagesPerPart, 1, std::max(1, spare / std::max(1, evenReports)));
        // Each part a little longer than the one before (weights 2 count + k), so that they
        // end one after another and the join takes each while the later ones are drawn.
        const qint64 total = qint64(count) * (2 * count) + qint64(count) * (count - 1) / 2;
        // For 210 pages in 3 parts the weights are 6, 7 and 8, total 21, giving [0, 60), [60, 130)
        // and [130, 210). Each end is computed by the same formula as the next start, so rounding
        // leaves no gap or overlap, and the last end is exactly the page count.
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
    // An unset or non-numeric variable reads as 0 and falls through to the number of cores, which
    // the library may report as 0 when unknown; hence the minimum of 1.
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

// m_inParts tests m_reports, not the moved-from parameter, so m_reports must stay declared before
// it. When it is false, the members for parts stay empty and finish() draws everything itself.
ReportsSideBySide::ReportsSideBySide(std::vector<ReportToWrite> reports, int processes, QString partsFolder,
                                     std::function<std::shared_ptr<void>()> holdThreads)
    : m_reports(std::move(reports)), m_holdThreads(std::move(holdThreads)),
      m_inParts(processes > 1 && ChildProcesses::available() && !m_reports.empty())
{
    if (!m_inParts)
        return;
    m_parts = PlanReportParts(m_reports, processes);
    // partsFolder has to be on the file system of the reports, because takeName() renames and does
    // not copy.
    m_folder = std::make_unique<QTemporaryDir>(QDir(partsFolder).filePath(QStringLiteral(".orvek-parts-XXXXXX")));
    if (!m_folder->isValid())
        fail(m_folder->errorString());
    for (std::size_t p = 0; p < m_parts.size(); ++p)
        m_partFiles << m_folder->filePath(QStringLiteral("part%1.pdf").arg(p));
    m_ownParts.resize(m_reports.size());
    for (std::size_t p = 0; p < m_parts.size(); ++p)
        m_ownParts[std::size_t(m_parts[p].report)] << m_partFiles[qsizetype(p)];
    // A report of one part needs no join: its part file is already the whole report.
    for (std::size_t r = 0; r < m_reports.size(); ++r)
        m_drawn << (m_ownParts[r].size() == 1 ? m_ownParts[r].front()
                                              : m_folder->filePath(QStringLiteral("report%1.pdf").arg(r)));
    m_children = std::make_unique<ChildProcesses>();
    m_partChildren.assign(m_parts.size(), -1);
    m_joiners.assign(m_reports.size(), -1);
    m_joinedReads.resize(m_reports.size());
}

// The children go before the folder they draw into.
ReportsSideBySide::~ReportsSideBySide()
{
    m_children.reset();
}

// Used while the folder is set up, before any report has its turn, so the first report is named.
// There is one, since m_inParts requires it.
void ReportsSideBySide::fail(const QString &reason) const
{
    const QString &file = m_reports.front().fileName;
    throw FileWriteError(QStringLiteral("Nie można utworzyć pliku raportu %1: %2").arg(shownFilePath(file), reason), file,
                         reason);
}

void ReportsSideBySide::pagesReady(int report, int readyPages)
{
    if (m_inParts)
        startParts(report, readyPages);
}

// Can be called again with a growing readyPages: a part starts once, when its end is reached. With
// parts ending at 60, 130 and 210, a call with 130 starts the first two and leaves the third for
// later.
void ReportsSideBySide::startParts(int report, int readyPages)
{
    std::vector<std::size_t> starting;
    for (std::size_t p = 0; p < m_parts.size(); ++p)
        if (m_parts[p].report == report && m_partChildren[p] < 0 && m_parts[p].end <= readyPages)
            starting.push_back(p);
    // The joiner starts with the first parts of its report, even if later ones have not started,
    // since it waits for their files.
    const bool joinerStarts = m_joiners[std::size_t(report)] < 0 && m_ownParts[std::size_t(report)].size() > 1;
    if (starting.empty())
        return;
    // Held until the function returns, so that it covers the start of the joiner too.
    const std::shared_ptr<void> held = m_holdThreads ? m_holdThreads() : nullptr;
    for (const std::size_t p : starting) {
        const ReportPart part = m_parts[p];
        const ReportToWrite &draw = m_reports[std::size_t(part.report)];
        const QString file = m_partFiles[qsizetype(p)];
        m_partChildren[p] = m_children->start([&draw, file, part] { draw.drawPages(file, part.first, part.end); });
    }
    // A report of several parts is joined by a child of its own, each part as soon as it
    // is there (a part file appears complete); what the join read goes with the child,
    // never freed piece by piece.
    if (joinerStarts) {
        const QStringList &own = m_ownParts[std::size_t(report)];
        const QString into = m_drawn[report];
        m_joiners[std::size_t(report)] = m_children->start([&own, into, &read = m_joinedReads[std::size_t(report)]] {
            read = JoinPdfFiles(own, into, [&own](int part) {
                while (!QFileInfo::exists(own[part])) {
                    // If the run has ended, the missing parts will never appear, and without this
                    // check the joiner would wait for ever.
                    if (ChildProcesses::parentEnded())
                        throw AppError(QStringLiteral("orvek-report zakończył działanie."));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        });
    }
}

void ReportsSideBySide::startAll()
{
    if (m_inParts)
        for (int r = 0; r < int(m_reports.size()); ++r)
            startParts(r, m_reports[std::size_t(r)].pageCount);
}

void ReportsSideBySide::finish()
{
    if (!m_inParts) {
        for (const ReportToWrite &report : m_reports) {
            report.begin();
            report.drawPages(report.fileName, 0, report.pageCount);
            report.written();
        }
        return;
    }
    // Gives every part a child, so that no wait below meets a -1.
    startAll();
    for (int r = 0; r < int(m_reports.size()); ++r) {
        const ReportToWrite &report = m_reports[std::size_t(r)];
        report.begin();
        try {
            // The parts are waited for before the joiner: a part that failed may leave no file,
            // and the joiner would go on polling for it.
            for (std::size_t p = 0; p < m_parts.size(); ++p)
                if (m_parts[p].report == r)
                    m_children->wait(m_partChildren[p]);
            if (m_joiners[std::size_t(r)] >= 0)
                m_children->wait(m_joiners[std::size_t(r)]);
        } catch (const FileWriteError &error) {
            rethrowForReport(error, report.fileName);
        }
        // Renamed before written() is called, so the callback finds the file under its final name.
        takeName(m_drawn[r], report.fileName);
        report.written();
    }
}

} // namespace orvek
