#include "reports/TFReport001.h"

#include "common/AppError.h"
#include "common/FormatFixed.h"
#include "common/TextHelpers.h"
#include "reports/PdfReportDocument.h"
#include "reports/ReportChart.h"
#include "reports/ReportPageLayout.h"
#include "reports/ReportTexts.h"

#include <qcustomplot.h>

namespace orvek {

namespace {

namespace L = ReportPageLayout;

constexpr double GridLeft = 540;
constexpr double GridTop = 42;
constexpr int GridWidth = 231;
constexpr int GridHeight = 431;

bool isSectionRow(int row)
{
    return row == 0 || row == 5 || row == 12;
}

QString orDash(const QString &text)
{
    return text == QLatin1String("NULL") ? QStringLiteral("-") : text;
}

QString limitText(float limit, int decimals)
{
    return isLimitSet(limit) ? FormatFixed(limit, decimals) : QStringLiteral("-");
}

void drawGrid(QPainter &painter, const QStringList &labels, const QStringList &values)
{
    const QFont regular = L::arial(8);
    const QFont bold = L::arial(8, true);
    for (int row = 0; row < TFReport001::GridRows; ++row) {
        const bool section = isSectionRow(row);
        for (int column = 0; column < 2; ++column) {
            const QPointF cell(GridLeft + GridWidth * column / 2,
                               GridTop + GridHeight * row / TFReport001::GridRows);
            L::drawCellRect(painter, QRectF(cell, QSizeF(122, 25)),
                            section ? Qt::black : Qt::white);
            const QString &text = column == 0 ? labels[row] : values[row];
            L::drawLabel(painter, QRectF(cell + QPointF(3, 2), QSizeF(116, 10)), text,
                         section ? bold : regular, Qt::AlignLeft,
                         section ? Qt::white : Qt::black);
        }
    }
}

// Left axis by chartScale: 0 automatic, 1 the global range, 2 the device's own range
// when usable, else the global one.
void applyLeftRange(ReportChart &chart, const AppSettings &settings, const DeviceRecord &device)
{
    if (settings.chartScale == 2 && isLimitSet(device.dev_min_val)
        && isLimitSet(device.dev_max_val)
        && !(device.dev_min_val == 0.0f && device.dev_max_val == 0.0f)
        && device.dev_min_val <= device.dev_max_val) {
        chart.setLeftRange(device.dev_min_val, device.dev_max_val);
    } else if (settings.fixedChartRange()) {
        chart.setLeftRange(settings.chartMin, settings.chartMax);
    }
}

void prepareChart(ReportChart &chart, const ReportSnapshot &snapshot, const ReportDevice &device)
{
    chart.clear();
    chart.setLegendShown(false);
    chart.setLeftTitle(QLatin1Char('[') + device.record.dev_val_unit + QLatin1Char(']'));
    chart.addLine(device.line, QPen(device.line.color, 1, Qt::SolidLine));

    const double x0 = ChartSeconds(snapshot.periodStart);
    const double x1 = ChartSeconds(snapshot.periodEnd);
    const struct {
        float limit;
        Qt::PenStyle style;
    } limits[] = {
        {device.record.dev_alarm_low, Qt::DashDotLine},
        {device.record.dev_alarm_high, Qt::DashDotLine},
        {device.record.dev_alarm_lowlow, Qt::DashLine},
        {device.record.dev_alarm_highhigh, Qt::DashLine},
    };
    for (const auto &l : limits) {
        const QPen pen(device.line.color, 2, l.style);
        if (isLimitSet(l.limit))
            chart.addHorizontalLine(x0, x1, l.limit, pen);
        else
            chart.addEmptyLine(pen);
    }
    chart.fitAxes(x0, x1);
    applyLeftRange(chart, snapshot.settings, device.record);
}

} // namespace

bool TFReport001::isSelected(const ReportSnapshot &snapshot, int device)
{
    return snapshot.settings.allCharts != 0
        || snapshot.devices[std::size_t(device)].line.visible;
}

QString TFReport001::subtitle(const ReportDevice &device)
{
    const QString separator = QStringLiteral(" :: ");
    QString text;
    if (device.record.dev_project != QLatin1String("NULL"))
        text += device.record.dev_project + separator;
    if (device.record.dev_stage != QLatin1String("NULL"))
        text += device.record.dev_stage + separator;
    return text + device.displayName;
}

QStringList TFReport001::rowLabels()
{
    return {
        QStringLiteral("OPIS"),
        QStringLiteral("Nazwa"),
        QStringLiteral("Projekt"),
        QStringLiteral("Etap"),
        QStringLiteral("Jednostka"),
        QStringLiteral("USTAWIENIA"),
        QStringLiteral("Próg górny 1"),
        QStringLiteral("Histereza 1 +/-"),
        QStringLiteral("Próg dolny 1"),
        QStringLiteral("Próg górny 2"),
        QStringLiteral("Histereza 2 +/-"),
        QStringLiteral("Próg dolny 2"),
        QStringLiteral("STATYSTYKA"),
        QStringLiteral("Liczba próbek"),
        QStringLiteral("Start"),
        QStringLiteral("Stop"),
        QStringLiteral("Max"),
        QStringLiteral("Avg"),
        QStringLiteral("Min"),
        QStringLiteral("Amp (Max - Min)"),
        QStringLiteral("Przekroczenia 1"),
        QStringLiteral("AL :: próg górny 1"),
        QStringLiteral("AL :: próg dolny 1"),
        QStringLiteral("Przekroczenia 2"),
        QStringLiteral("AL :: próg górny 2"),
        QStringLiteral("AL :: próg dolny 2"),
        QStringLiteral("AL :: komunikacja"),
    };
}

QStringList TFReport001::rowValues(const ReportSnapshot &snapshot, const ReportDevice &device)
{
    const DeviceRecord &r = device.record;
    const SensorSummary &s = device.summary;
    const int d = r.dev_decimal;
    return {
        QString(),
        ShortenText(device.displayName, 18),
        orDash(r.dev_project),
        orDash(r.dev_stage),
        orDash(r.dev_val_unit),
        QString(),
        limitText(r.dev_alarm_high, d),
        limitText(r.dev_alarm_his, d),
        limitText(r.dev_alarm_low, d),
        limitText(r.dev_alarm_highhigh, d),
        limitText(r.dev_alarm_hishis, d),
        limitText(r.dev_alarm_lowlow, d),
        QString(),
        UnsignedToText(s.count),
        ReportDateTimeText(snapshot.periodStart),
        ReportDateTimeText(snapshot.periodEnd),
        FormatFixed(s.max, d) + QStringLiteral(" (") + s.maxDt + QLatin1Char(')'),
        FormatFixed(s.avg, d),
        FormatFixed(s.min, d) + QStringLiteral(" (") + s.minDt + QLatin1Char(')'),
        FormatFixed(s.amp, d),
        UnsignedToText(s.exceed1Count),
        UnsignedToText(s.alarm1HighCount),
        UnsignedToText(s.alarm1LowCount),
        UnsignedToText(s.exceed2Count),
        UnsignedToText(s.alarm2HighCount),
        UnsignedToText(s.alarm2LowCount),
        UnsignedToText(s.commAlarmCount),
    };
}

void TFReport001::BuildReport(const ReportSnapshot &snapshot, const QString &fileName)
{
    const int n = int(snapshot.devices.size());
    int pages = 0;
    for (int i = 0; i < n; ++i)
        pages += isSelected(snapshot, i) ? 1 : 0;
    if (pages == 0)
        throw AppError(QStringLiteral(
            "Brak urządzeń do raportu: zaznacz co najmniej jeden przebieg na wykresie."));

    PdfReportDocument document(QStringLiteral("RAPORT"));
    ReportChart chart(lineDrawing);
    const QStringList labels = rowLabels();
    L::Frame frame;
    frame.date = ReportDateTimeText(snapshot.exportTime);
    frame.user = ReportUserText(snapshot.settings.reportsUser);
    frame.period = ReportDateTimeText(snapshot.periodStart) + QStringLiteral(" - ")
        + ReportDateTimeText(snapshot.periodEnd);

    for (int i = 0; i < n; ++i) {
        if (!isSelected(snapshot, i))
            continue;
        currentDevice = i;
        const ReportDevice &device = snapshot.devices[std::size_t(i)];
        QCPPainter &painter = document.beginPage();
        frame.page = QStringLiteral("Strona %1/%2").arg(document.pageCount()).arg(pages);
        frame.subtitle = subtitle(device);

        painter.save();
        painter.translate(L::PanelLeft, L::PanelTop);
        L::drawFrame(painter, frame);
        prepareChart(chart, snapshot, device);
        chart.render(painter, L::ChartFrame);
        drawGrid(painter, labels, rowValues(snapshot, device));
        painter.restore();
    }
    document.save(fileName);
}

} // namespace orvek
