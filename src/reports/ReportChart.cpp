#include "reports/ReportChart.h"

#include "common/NaiveDateTime.h"
#include "historyview/DateTimeTicker.h"
#include "reports/PrintedGraph.h"
#include "reports/ReportPageLayout.h"

#include <qcustomplot.h>

namespace orvek {

namespace {

// Chart fonts are sized in pixels: the chart measures its texts with screen metrics and
// draws them on the page, where one pixel is one point, so both agree.
QFont chartFont(int size)
{
    QFont font = ReportPageLayout::arial(size);
    font.setPixelSize(size);
    return font;
}

} // namespace

double ChartSeconds(const QDateTime &naive)
{
    return double(naiveToSeconds(makeNaive(naive.date(), naive.time())));
}

ReportChart::ReportChart(LineDrawing lines) : m_plot(std::make_unique<QCustomPlot>()), m_lines(lines)
{
    clear();
}

ReportChart::~ReportChart() = default;

void ReportChart::clear()
{
    QCustomPlot &plot = *m_plot;
    plot.clearPlottables();
    plot.clearItems();
    plot.setBackground(Qt::white);

    auto ticker = NaiveDateTimeTicker();
    ticker->setTickCount(6);
    plot.xAxis->setTicker(ticker);

    const QFont tickFont = chartFont(7);
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setTickLabelFont(tickFont);
        axis->setLabelFont(chartFont(8));
        axis->setLabel(QString());
        axis->setRange(0, 5);
    }
    plot.xAxis2->setVisible(false);
    plot.yAxis2->setVisible(false);

    plot.legend->setFont(chartFont(7));
    plot.legend->setBorderPen(Qt::NoPen);
    plot.legend->setBrush(Qt::NoBrush);
    plot.legend->setRowSpacing(0);
    plot.legend->setIconSize(16, 8);
    plot.setAutoAddPlottableToLegend(false);
    setLegendShown(false);
}

void ReportChart::addLine(const ReportChartLine &line, const QPen &pen)
{
    QCPGraph *graph = m_lines == LineDrawing::Printed ? new PrintedGraph(m_plot->xAxis, m_plot->yAxis, &m_cover)
                                                      : m_plot->addGraph();
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(qsizetype(line.points.size()));
    values.reserve(qsizetype(line.points.size()));
    for (const ReportPoint &p : line.points) {
        keys.push_back(p.x);
        values.push_back(p.y);
    }
    graph->setData(keys, values, true);
    graph->setName(line.title);
    graph->setPen(pen);
    graph->setVisible(line.visible);
    graph->setAdaptiveSampling(true);
    // The legend lists as many titles as its column can hold.
    if (m_plot->legend->visible() && m_plot->legend->itemCount() < legendRoom())
        graph->addToLegend();
}

int ReportChart::legendRoom() const
{
    const QCPLegend &legend = *m_plot->legend;
    const int textHeight = int(std::ceil(QFontMetricsF(legend.font()).height()));
    const int rowHeight = std::max(textHeight, legend.iconSize().height()) + 4;
    return std::max(1, (int(m_legendHeight) - 16) / rowHeight);
}

void ReportChart::addHorizontalLine(double x0, double x1, double y, const QPen &pen)
{
    QCPGraph *graph = m_plot->addGraph();
    graph->setData(QVector<double>{x0, x1}, QVector<double>{y, y}, x0 <= x1);
    graph->setPen(pen);
}

void ReportChart::addEmptyLine(const QPen &pen)
{
    m_plot->addGraph()->setPen(pen);
}

void ReportChart::setLeftTitle(const QString &title)
{
    m_plot->yAxis->setLabel(title);
}

void ReportChart::setLegendShown(bool shown, double height)
{
    m_legendHeight = height;
    QCustomPlot &plot = *m_plot;
    QCPLayoutGrid *layout = plot.plotLayout();
    // The legend stands in its own column right of the axis rect.
    if (shown && layout->columnCount() < 2) {
        plot.axisRect()->insetLayout()->take(plot.legend);
        layout->addElement(0, 1, plot.legend);
        layout->setColumnStretchFactor(1, 0.001);
        plot.legend->setMargins(QMargins(4, 6, 4, 6));
        plot.legend->setMaximumSize(220, QWIDGETSIZE_MAX);
    }
    plot.legend->setVisible(shown);
    if (!shown && layout->columnCount() > 1) {
        layout->take(plot.legend);
        layout->simplify();
        plot.axisRect()->insetLayout()->addElement(plot.legend, Qt::AlignRight | Qt::AlignTop);
    }
}

void ReportChart::fitAxes(double fallbackX0, double fallbackX1)
{
    QCustomPlot &plot = *m_plot;
    bool anyPoint = false;
    for (int i = 0; i < plot.graphCount(); ++i)
        anyPoint |= plot.graph(i)->visible() && !plot.graph(i)->data()->isEmpty();
    if (anyPoint) {
        plot.xAxis->rescale(true);
        plot.yAxis->rescale(true);
    } else if (fallbackX0 < fallbackX1) {
        plot.xAxis->setRange(fallbackX0, fallbackX1);
    }
}

void ReportChart::setLeftRange(double lower, double upper)
{
    if (lower == upper) {
        lower -= 1.0;
        upper += 1.0;
    }
    m_plot->yAxis->setRange(lower, upper);
}

void ReportChart::render(QCPPainter &painter, const QRectF &frame)
{
    QCustomPlot &plot = *m_plot;
    const int width = int(frame.width());
    const int height = int(frame.height());

    painter.save();
    painter.translate(frame.topLeft());
    painter.setClipRect(QRectF(0, 0, width, height));
    m_cover.reset();
    plot.toPainter(&painter, width, height);
    painter.restore();
}

} // namespace orvek
