/*
 * Prints one page per selected device, with a frame, a chart with its limit lines, an optional
 * events table and a grid of settings and statistics. BuildReport hands the full page range to
 * BuildPages, which walks the devices in order, skips those outside the range and draws the rest
 * with the helpers above it. isSelected decides both the page count and the pages written, so the
 * printed numbers and the total agree. Coordinates are relative to the panel, whose offset is
 * applied to the painter on each page.
 */
#include "reports/TFReport001.h"

#include "common/AppError.h"
#include "reports/PdfReportDocument.h"
#include "reports/ReportChart.h"
#include "reports/ReportChartDrawer.h"
#include "reports/ReportPageLayout.h"
#include "reports/ReportSnapshot.h"
#include "reports/ReportTexts.h"
#include "reports/SensorReportEvents.h"
#include "reports/SensorReportTable.h"

#include <qcustomplot.h>

namespace orvek {

namespace {

namespace L = ReportPageLayout;

constexpr double GridLeft = 540;
constexpr double GridTop = 42;
constexpr int GridWidth = 231;
constexpr int GridHeight = 431;
// Cells are larger than their share of the grid: a value cell covers the right edge of
// its label cell, and a row the bottom of the row above.
constexpr int CellWidth = 122;
constexpr int CellHeight = 25;
constexpr QPointF TextInset(3, 2);
constexpr double TextHeight = 10;
constexpr int RowCount = int(SensorReportRowCount);
// The value column starts at 540 + 115 and ends at 777.
static_assert(GridLeft + GridWidth / 2 + CellWidth <= L::RuleWidth, "the value column ends within the rules");
// The last row starts at 42 + 431 * 26 / 27 = 457 in whole numbers and ends at 482.
static_assert(GridTop + GridHeight * (RowCount - 1) / RowCount + CellHeight <= L::LowerRuleTop,
              "the last row ends above the lower rule");

void drawGrid(QPainter &painter, const QStringList &labels, const QStringList &values)
{
    const QFont regular = L::arial(8);
    const QFont bold = L::arial(8, true);
    const auto rows = SensorReportRows();
    const QSizeF cellSize(CellWidth, CellHeight);
    const QSizeF textSize(CellWidth - 2 * TextInset.x(), TextHeight);
    // Rows go top to bottom and columns left to right because cells overlap: a later cell paints
    // over the surplus of an earlier one. Another order would hide text or borders.
    for (int row = 0; row < RowCount; ++row) {
        const bool section = rows[std::size_t(row)].section;
        for (int column = 0; column < 2; ++column) {
            // Whole-number division spreads the rounding over the grid: rows 0 to 3 start 0, 15,
            // 31 and 47 below GridTop, and column 1 starts 115 to the right of column 0.
            const QPointF cell(GridLeft + GridWidth * column / 2,
                               GridTop + GridHeight * row / RowCount);
            L::drawCellRect(painter, QRectF(cell, cellSize), section ? Qt::black : Qt::white);
            const QRectF box(cell + TextInset, textSize);
            QString text = column == 0 ? labels[row] : values[row];
            // The name is measured on the painter's own device and cut to the text box, 122 - 2 *
            // 3 = 116 wide.
            if (column == 1 && rows[std::size_t(row)].fit == SensorReportRow::Fit::Name)
                text = FitNameToWidth(text, regular, box.width(), painter.device());
            L::drawLabel(painter, box, text,
                         section ? bold : regular, Qt::AlignLeft,
                         section ? Qt::white : Qt::black);
        }
    }
}

// Left axis by chartScale: 0 automatic, 1 the global range, 2 the device's own range
// when usable, else the global one.
void applyLeftRange(ReportChart &chart, const AppSettings &settings, const DeviceRecord &device)
{
    // A pair of 0 and 0 counts as no range, and so does a minimum above the maximum. A device with
    // 0 and 50 gets its own axis; one with 0 and 0 goes on to the global range, if that is in use.
    // When neither applies, the axis stays as fitAxes left it.
    if (settings.chartScale == 2 && isLimitSet(device.dev_min_val)
        && isLimitSet(device.dev_max_val)
        && !(device.dev_min_val == 0.0f && device.dev_max_val == 0.0f)
        && device.dev_min_val <= device.dev_max_val) {
        chart.setLeftRange(device.dev_min_val, device.dev_max_val);
    } else if (settings.fixedChartRange()) {
        chart.setLeftRange(settings.chartMin, settings.chartMax);
    }
}

void prepareChart(ReportChart &chart, const ReportSnapshot &snapshot, const ReportDevice &device,
                  const ReportChartLine &line)
{
    chart.setLegendShown(false);
    chart.setLeftTitle(QLatin1Char('[') + device.record.dev_val_unit + QLatin1Char(']'));
    chart.addLine(line, QPen(line.color, 1, Qt::SolidLine));

    const double x0 = ChartSeconds(snapshot.periodStart);
    const double x1 = ChartSeconds(snapshot.periodEnd);
    // Dash-dot marks the first pair of limits and plain dashes the second, in the colour of the
    // device's line.
    const struct {
        float limit;
        Qt::PenStyle style;
    } limits[] = {
        {device.record.dev_alarm_low, Qt::DashDotLine},
        {device.record.dev_alarm_high, Qt::DashDotLine},
        {device.record.dev_alarm_lowlow, Qt::DashLine},
        {device.record.dev_alarm_highhigh, Qt::DashLine},
    };
    // An unset limit still adds an empty line, so each chart receives four limit lines in the same
    // order whatever is set.
    for (const auto &l : limits) {
        const QPen pen(line.color, 2, l.style);
        if (isLimitSet(l.limit))
            chart.addHorizontalLine(x0, x1, l.limit, pen);
        else
            chart.addEmptyLine(pen);
    }
    // A configured left range is applied after fitAxes, so that it has the last word.
    chart.fitAxes(x0, x1);
    applyLeftRange(chart, snapshot.settings, device.record);
}

} // namespace

// `device` indexes snapshot.devices and must be in range. With allCharts on, the visible flag is
// not looked at.
bool TFReport001::isSelected(const ReportSnapshot &snapshot, int device)
{
    return snapshot.settings.allCharts != 0
        || snapshot.devices[std::size_t(device)].line.visible;
}

QString TFReport001::subtitle(const ReportDevice &device)
{
    const QString separator = QStringLiteral(" :: ");
    QString text;
    // Missing parts drop out together with their separator: project A without a stage gives "A ::
    // name".
    if (device.record.dev_project != QLatin1String("NULL"))
        text += device.record.dev_project + separator;
    if (device.record.dev_stage != QLatin1String("NULL"))
        text += device.record.dev_stage + separator;
    return text + device.displayName;
}

QStringList TFReport001::rowLabels()
{
    QStringList labels;
    for (const SensorReportRow &row : SensorReportRows())
        labels << SensorReportLabel(row);
    return labels;
}

QStringList TFReport001::rowValues(const ReportSnapshot &snapshot, const ReportDevice &device)
{
    QStringList values;
    for (const SensorReportRow &row : SensorReportRows())
        values << SensorReportValue(row, SensorReportSource{snapshot, device});
    return values;
}

int TFReport001::gridRows()
{
    return int(SensorReportRows().size());
}

int TFReport001::pageCount(const ReportSnapshot &snapshot)
{
    int pages = 0;
    for (int i = 0; i < int(snapshot.devices.size()); ++i)
        pages += isSelected(snapshot, i) ? 1 : 0;
    return pages;
}

void TFReport001::BuildReport(const ReportSnapshot &snapshot, const QString &fileName)
{
    BuildPages(snapshot, fileName, 0, pageCount(snapshot));
}

void TFReport001::BuildPages(const ReportSnapshot &snapshot, const QString &fileName, int firstPage, int endPage)
{
    const int n = int(snapshot.devices.size());
    const int pages = pageCount(snapshot);
    // Thrown before the document is created, so an empty selection does not touch the output file.
    if (pages == 0)
        throw AppError(QStringLiteral(
            "Brak urządzeń do raportu: zaznacz co najmniej jeden przebieg na wykresie."));

    PdfReportDocument document(QStringLiteral("RAPORT"), fileName);
    ReportChartDrawer charts(lineDrawing);
    const QStringList labels = rowLabels();
    L::Frame frame;
    frame.date = ReportDateTimeText(snapshot.exportTime);
    frame.user = ReportUserText(snapshot.settings.reportsUser);
    frame.period = ReportDateTimeText(snapshot.periodStart) + QStringLiteral(" - ")
        + ReportDateTimeText(snapshot.periodEnd);

    int page = 0; // of the whole document, from 0
    // The loop stops once the range is printed, so later devices' lines are not read from the
    // store.
    for (int i = 0; i < n && page < endPage; ++i) {
        if (!isSelected(snapshot, i))
            continue;
        // page counts selected devices, printed or not, and after the increment it is the number
        // shown to the reader. With firstPage 2 and endPage 4, the first two are skipped, the next
        // two print as pages 3 and 4, and the loop ends.
        if (page++ < firstPage)
            continue;
        currentDevice = i;
        const ReportDevice &device = snapshot.devices[std::size_t(i)];
        // A line from the store is made for its page only.
        ReportChartLine fromStore;
        if (snapshot.linePoints) {
            // Takes over title, colour and visibility; the points are then fetched for this device
            // and freed at the end of the loop pass.
            fromStore = device.line;
            fromStore.points = snapshot.linePoints(i);
        }
        // A reference, so the points already in the snapshot are not copied.
        const ReportChartLine &line = snapshot.linePoints ? fromStore : device.line;
        QCPPainter &painter = document.beginPage();
        frame.page = QStringLiteral("Strona %1/%2").arg(page).arg(pages);
        frame.subtitle = subtitle(device);

        // Saved and restored around each page, so that the panel offset does not reach the next
        // one.
        painter.save();
        painter.translate(L::PanelLeft, L::PanelTop);
        L::drawFrame(painter, frame);
        QRectF chartFrame = L::ChartFrame;
        if (snapshot.settings.reportEvents) {
            // The chart gives up the height of the events table; the bottom left corner of the
            // shortened frame is then the table's top left. The space is taken even when the
            // device has no events.
            chartFrame.setHeight(chartFrame.height() - SensorReportEvents::Height);
            SensorReportEvents::draw(painter, QRectF(chartFrame.bottomLeft(), QSizeF(chartFrame.width(), SensorReportEvents::Height)),
                                     device.record, device.events);
        }
        charts.draw(painter, chartFrame, [&](ReportChart &chart) { prepareChart(chart, snapshot, device, line); });
        drawGrid(painter, labels, rowValues(snapshot, device));
        painter.restore();
    }
    // Called after the last page; an exception on the way skips it.
    document.save();
}

} // namespace orvek
