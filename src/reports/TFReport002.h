#pragma once

#include "reports/LineDrawing.h"

#include <QString>
#include <vector>

namespace orvek {

struct ReportDevice;
struct ReportSnapshot;
enum class SummaryColumn; // history/SummaryColumns.h

// The summary report: a chart page with every device's line, then the summary table in
// pages of 31 devices.
class TFReport002 {
public:
    static constexpr int rowsPerPage = 31;
    // The summary grid columns the table prints, in table order.
    static const std::vector<SummaryColumn> &columns();

    // Writes the whole document to fileName. Throws AppError when there is no device or
    // the file cannot be written; no file is left behind then.
    void BuildReport(const ReportSnapshot &snapshot, const QString &fileName);
    // Pages [firstPage, endPage) of the document (from 0: the chart page) written to
    // fileName as a document of their own, numbered as in the whole one; the same errors.
    void BuildPages(const ReportSnapshot &snapshot, const QString &fileName, int firstPage, int endPage);

    // Table pages for n devices.
    static int tablePageCount(int n) { return (n + rowsPerPage - 1) / rowsPerPage; }
    // The chart page and the table pages.
    static int pageCount(const ReportSnapshot &snapshot);
    // Its chart shows every line at once: needs the points in the snapshot's devices.
    static constexpr bool LinesOnePageAtATime = false;

    int firstRow = 0; // the first device of the table page printed last
    LineDrawing lineDrawing = LineDrawing::Printed; // how the chart lines are written
};

} // namespace orvek
