#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace orvek {

class ChildProcesses;

// One report of a run: its file, its pages and how to draw some of them.
struct ReportToWrite {
    QString fileName;
    int pageCount = 0;
    // Its first page alone takes about as long as all the others (a chart of every line):
    // it is drawn on its own.
    bool heavyFirstPage = false;
    // Pages [firstPage, endPage) as a document of their own in fileName (numbered as in
    // the whole one); throws as the reports do.
    std::function<void(const QString &fileName, int firstPage, int endPage)> drawPages;
    std::function<void()> begin;   // in report order, before its outcome is taken
    std::function<void()> written; // once the file has its name
};

// Pages [first, end) of report `report`.
struct ReportPart {
    int report;
    int first;
    int end;
};

// How the reports' pages are cut for `processes` processes drawing at once: every report
// in one part at least; a heavy first page in a part of its own; parts of at least
// MinPagesPerPart pages.
std::vector<ReportPart> PlanReportParts(const std::vector<ReportToWrite> &reports, int processes);
constexpr int MinPagesPerPart = 50;

// How many processes draw the reports: ORVEK_REPORT_PROCESSES when set to 1 or more,
// else one per core.
int ReportProcesses();

// Writes the reports in order, each complete or not at all, and none after one that
// failed (its begin() or drawing throws). With processes > 1, where ChildProcesses are
// available, every part is drawn by a child process into a temporary folder in
// partsFolder, as soon as its pages are ready (pagesReady) or at finish(); a report of
// several parts is joined (JoinPdfFiles) by a child of its own that takes each part as it
// is drawn. holdThreads() is called while children start: what it returns keeps this
// process's other threads out of every lock until it goes.
class ReportsSideBySide {
public:
    ReportsSideBySide(std::vector<ReportToWrite> reports, int processes, QString partsFolder,
                      std::function<std::shared_ptr<void>()> holdThreads);
    // Ends every child still drawing; removes the parts.
    ~ReportsSideBySide();
    ReportsSideBySide(const ReportsSideBySide &) = delete;
    ReportsSideBySide &operator=(const ReportsSideBySide &) = delete;

    // Pages before readyPages of report `report` can be drawn: the parts among them start.
    void pagesReady(int report, int readyPages);
    // Starts every part left.
    void startAll();
    // Starts every part left, waits for them and gives each report its name, in order.
    void finish();

private:
    void startParts(int report, int readyPages);
    void fail(const QString &reason) const;

    const std::vector<ReportToWrite> m_reports;
    const std::function<std::shared_ptr<void>()> m_holdThreads;
    const bool m_inParts;
    std::vector<ReportPart> m_parts;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_partFiles;
    std::vector<QStringList> m_ownParts; // each report's parts
    QStringList m_drawn;                 // what each report is drawn or joined into
    std::unique_ptr<ChildProcesses> m_children;
    std::vector<int> m_partChildren;                // per part: its child, or -1 before it starts
    std::vector<int> m_joiners;                     // per report: its joiner, or -1
    std::vector<std::shared_ptr<void>> m_joinedReads; // set in the joiners only
};

} // namespace orvek
