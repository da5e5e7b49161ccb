#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orvek {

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
// available, every part is drawn at once by a child process into a temporary folder in
// partsFolder; each report is then joined from its parts (JoinPdfFiles) or, drawn in one
// part, takes its name. holdThreads() is called while the children start: what it returns
// keeps this process's other threads out of every lock until it goes.
void WriteReports(const std::vector<ReportToWrite> &reports, int processes, const QString &partsFolder,
                  const std::function<std::shared_ptr<void>()> &holdThreads);

} // namespace orvek
