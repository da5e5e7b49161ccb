/*
 * Prints a chart with the lines of the snapshot's devices on the first page and the summary table
 * on the pages after it. BuildPages works out the page numbers for the whole document first and
 * then writes those in the requested range, so a part carries the same numbers as the full report.
 * Table texts come ready-made from the snapshot; drawTable places them and cuts long names. The
 * helpers draw relative to the panel, whose offset is set on the painter for each page.
 */
#include "reports/TFReport002.h"

#include "common/AppError.h"
#include "reports/PdfReportDocument.h"
#include "reports/ReportChart.h"
#include "reports/ReportChartDrawer.h"
#include "reports/ReportPageLayout.h"
#include "reports/ReportSnapshot.h"
#include "reports/ReportTexts.h"

#include <algorithm>
#include <qcustomplot.h>

namespace orvek {

namespace {

namespace L = ReportPageLayout;

constexpr double GridLeft = 0;
constexpr double GridTop = 41;
constexpr int GridWidth = int(L::RuleWidth);
constexpr int RowHeight = 14;
constexpr int CellPadding = 3; // a text's inset from its cell's left, top and right
// 31 device rows and the header row end at 41 + 14 * 32 = 489.
static_assert(GridTop + RowHeight * (TFReport002::rowsPerPage + 1) <= L::LowerRuleTop,
              "a table page's rows end above the lower rule");

QString cellText(const QStringList &texts, SummaryColumn column)
{
    // The texts hold a cell for each summary column and are indexed by the column's enum value,
    // not by its printed place; an index past the end gives an empty text.
    return texts.value(int(column));
}

void drawTable(QPainter &painter, const ReportSnapshot &snapshot, int firstRow, int rows)
{
    const QFont regular = L::arial(5);
    const QFont bold = L::arial(5, true);
    const std::vector<SummaryColumn> &printed = TFReport002::columns();
    const int columns = int(printed.size());
    // Each cell within its column's share of the grid, however many columns are printed.
    const int cellWidth = GridWidth / columns;
    const QSizeF cellSize(cellWidth, RowHeight);
    const QSizeF textSize(cellWidth - 2 * CellPadding, RowHeight - 2 * CellPadding);
    // Row 0 is the header, so the loop runs rows + 1 times and row 1 shows device firstRow.
    for (int row = 0; row <= rows; ++row) {
        const bool header = row == 0;
        const QStringList &texts = header
            ? snapshot.summaryHeader
            : snapshot.devices[std::size_t(firstRow + row - 1)].summaryRow;
        for (int c = 0; c < columns; ++c) {
            const QPointF cell(GridLeft + GridWidth * c / columns, GridTop + RowHeight * row);
            L::drawCellRect(painter, QRectF(cell, cellSize), header ? Qt::black : Qt::white);
            const QRectF box(cell + QPointF(CellPadding, CellPadding), textSize);
            QString text = cellText(texts, printed[std::size_t(c)]);
            // The next cell would hide the end of a long name: it is cut before its key.
            if (!header && printed[std::size_t(c)] == SummaryColumn::Name)
                text = FitNameToWidth(text, regular, box.width(), painter.device());
            L::drawLabel(painter, box, text, header ? bold : regular, Qt::AlignLeft,
                         header ? Qt::white : Qt::black);
        }
    }
}

void finishChart(ReportChart &chart, const ReportSnapshot &snapshot)
{
    chart.fitAxes(ChartSeconds(snapshot.periodStart), ChartSeconds(snapshot.periodEnd));
    // Set after fitAxes so that the fixed range replaces the fitted one; otherwise the left axis
    // stays as fitted.
    if (snapshot.settings.fixedChartRange())
        chart.setLeftRange(snapshot.settings.chartMin, snapshot.settings.chartMax);
}

} // namespace

const std::vector<SummaryColumn> &TFReport002::columns()
{
    return SummaryReportColumns();
}

int TFReport002::pageCount(const ReportSnapshot &snapshot)
{
    // Gives 1 for a snapshot without devices, although BuildPages refuses to write one.
    return 1 + tablePageCount(int(snapshot.devices.size()));
}

void TFReport002::BuildReport(const ReportSnapshot &snapshot, const QString &fileName)
{
    BuildPages(snapshot, fileName, 0, pageCount(snapshot));
}

void TFReport002::BuildPages(const ReportSnapshot &snapshot, const QString &fileName, int firstPage, int endPage)
{
    const int n = int(snapshot.devices.size());
    // Checked before the document is created, so nothing is written for an empty snapshot.
    if (n == 0)
        throw AppError(QStringLiteral("Brak urządzeń do raportu."));
    const int tablePages = tablePageCount(n);
    const int pages = tablePages + 1;

    PdfReportDocument document(QStringLiteral("RAPORT"), fileName);
    L::Frame frame;
    frame.subtitle = L::vendorAddress();
    frame.date = ReportDateTimeText(snapshot.exportTime);
    frame.user = ReportUserText(snapshot.settings.reportsUser);
    frame.period = ReportDateTimeText(snapshot.periodStart) + QStringLiteral(" - ")
        + ReportDateTimeText(snapshot.periodEnd);

    // Page 0 is the chart; a range such as [1, 3) leaves it out and takes table pages only.
    if (firstPage == 0 && endPage > 0) {
        QCPPainter &painter = document.beginPage();
        frame.page = QStringLiteral("Strona 1/%1").arg(pages);
        ReportChartDrawer charts(lineDrawing);
        painter.save();
        painter.translate(L::PanelLeft, L::PanelTop);
        L::drawFrame(painter, frame);
        // Describes the chart through callbacks that refer to the snapshot and to n by device
        // index; they are used within this block, while both are alive.
        ReportChartDrawer::SteppedChart stepped;
        stepped.begin = [](ReportChart &chart) { chart.setLegendShown(true, L::WideChartFrame.height()); };
        stepped.finish = [&](ReportChart &chart) { finishChart(chart, snapshot); };
        stepped.lineCount = n;
        // The return type is spelled out because a lambda would otherwise return a copy of the
        // line with all its points.
        stepped.line = [&](int line) -> const ReportChartLine & { return snapshot.devices[std::size_t(line)].line; };
        stepped.pen = [&](int line) {
            return QPen(snapshot.devices[std::size_t(line)].line.color, 1, Qt::SolidLine);
        };
        charts.drawInSteps(painter, L::WideChartFrame, stepped);
        painter.restore();
    }

    // j is both the page index in the document and the number of the table page, from 1. With 40
    // devices there are 2 table pages and 3 pages in all: j = 1 prints devices 0 to 30 as page
    // 2/3, j = 2 the rest as page 3/3.
    for (int j = std::max(1, firstPage); j <= tablePages && j < endPage; ++j) {
        firstRow = rowsPerPage * (j - 1);
        // The last page takes what is left: 40 - 31 = 9 rows, or a full 31 when there are 62
        // devices.
        const int rows = j < tablePages ? rowsPerPage : n - rowsPerPage * (tablePages - 1);
        QCPPainter &painter = document.beginPage();
        frame.page = QStringLiteral("Strona %1/%2").arg(j + 1).arg(pages);
        painter.save();
        painter.translate(L::PanelLeft, L::PanelTop);
        L::drawFrame(painter, frame);
        drawTable(painter, snapshot, firstRow, rows);
        painter.restore();
    }
    document.save();
}

} // namespace orvek
