/*
 * Turns trend lines into a QCustomPlot and draws it on a page, whole or in parts. The plot owns
 * its graphs; m_addedLines holds bare pointers to those made by addLine, and their order gives a
 * line its index. A caller shows the legend, adds lines, sets the axes and then renders. For a
 * drawing in parts, renderUnderLines comes first because it fixes the margins, beginLineSteps
 * hides the lines, and renderLines shows a few at a time. All renderings go through renderLayers,
 * which hides what a part leaves out and afterwards puts the looks back.
 */
#include "reports/ReportChart.h"

#include "common/NaiveDateTime.h"
#include "historyview/DateTimeTicker.h"
#include "reports/PrintedGraph.h"
#include "reports/ReportPageLayout.h"

#include <algorithm>
#include <qcustomplot.h>

namespace orvek {

namespace {

const QColor ChartBackground = Qt::white;

// Chart fonts are sized in pixels: the chart measures its texts with screen metrics and
// draws them on the page, where one pixel is one point, so both agree.
QFont chartFont(int size)
{
    QFont font = ReportPageLayout::arial(size);
    // Replaces the point size that arial() set, while its hinting and kerning choices stay in
    // force.
    font.setPixelSize(size);
    return font;
}

} // namespace

// Only the date and the clock time are passed on, so a time zone attached to the argument does not
// shift x.
double ChartSeconds(const QDateTime &naive)
{
    return double(naiveToSeconds(makeNaive(naive.date(), naive.time())));
}

ReportChart::ReportChart(LineDrawing lines) : m_plot(std::make_unique<QCustomPlot>()), m_lines(lines)
{
    clear();
}

// Defined here because the unique_ptr can delete the plot only where QCustomPlot is a complete
// type; the header just declares it.
ReportChart::~ReportChart() = default;

void ReportChart::clear()
{
    QCustomPlot &plot = *m_plot;
    plot.clearPlottables();
    plot.clearItems();
    // clearPlottables has deleted the graphs, so the pointers to them must go too.
    m_addedLines.clear();
    m_stepShown.clear();
    plot.setBackground(QBrush(ChartBackground));
    // Undoes the fixed margins that renderUnderLines leaves behind; without this a reused chart
    // would keep the layout of the previous one.
    plot.axisRect()->setAutoMargins(QCP::msAll);

    auto ticker = NaiveDateTimeTicker();
    ticker->setTickCount(6);
    plot.xAxis->setTicker(ticker);

    const QFont tickFont = chartFont(7);
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setTickLabelFont(tickFont);
        axis->setLabelFont(chartFont(8));
        axis->setLabel(QString());
        // This range stays when fitAxes finds neither a point nor a usable fallback.
        axis->setRange(0, 5);
    }
    plot.xAxis2->setVisible(false);
    plot.yAxis2->setVisible(false);

    plot.legend->setFont(chartFont(7));
    plot.legend->setBorderPen(Qt::NoPen);
    plot.legend->setBrush(Qt::NoBrush);
    plot.legend->setRowSpacing(0);
    plot.legend->setIconSize(16, 8);
    // addLine alone decides what enters the legend, so limit lines stay out of it.
    plot.setAutoAddPlottableToLegend(false);
    setLegendShown(false);
}

// The legend must be shown before lines are added, since a title is entered only while the legend
// is visible and has room. A hidden line still takes an index, which keeps the numbering equal to
// the order of the calls.
void ReportChart::addLine(const ReportChartLine &line, const QPen &pen)
{
    // The graph registers itself with the axes' plot, which then owns it. All printed graphs share
    // m_cover, so each can learn what the others paint over.
    QCPGraph *graph = m_lines == LineDrawing::Printed ? new PrintedGraph(m_plot->xAxis, m_plot->yAxis, &m_cover)
                                                      : m_plot->addGraph();
    m_addedLines.push_back(graph);
    setLinePoints(int(m_addedLines.size()) - 1, line.points);
    graph->setName(line.title);
    graph->setPen(pen);
    graph->setVisible(line.visible);
    graph->setAdaptiveSampling(true);
    // The legend lists the drawn lines, as many as its column can hold.
    if (line.visible && m_plot->legend->visible() && m_plot->legend->itemCount() < legendRoom())
        graph->addToLegend();
}

// Counts the titles that fit, from the height given to setLegendShown. With a text height of 9 and
// a legend height of 449, a row takes 13 and (449 - 16) / 13 gives 33. A height of 0 still leaves
// room for one title.
int ReportChart::legendRoom() const
{
    const QCPLegend &legend = *m_plot->legend;
    const int textHeight = int(std::ceil(QFontMetricsF(legend.font()).height()));
    const int rowHeight = std::max(textHeight, legend.iconSize().height()) + 4;
    return std::max(1, (int(m_legendHeight) - 16) / rowHeight);
}

// Such a line gets no index and beginLineSteps does not hide it, so it is drawn in each
// renderLines part. fitAxes counts its ends as data.
void ReportChart::addHorizontalLine(double x0, double x1, double y, const QPen &pen)
{
    QCPGraph *graph = m_plot->addGraph();
    // The last argument tells the graph that its keys are already sorted; with x0 above x1 it is
    // false and the graph sorts them.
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
    // Stored before any line is added, because legendRoom reads it on each addLine.
    m_legendHeight = height;
    QCustomPlot &plot = *m_plot;
    QCPLayoutGrid *layout = plot.plotLayout();
    // The legend stands in its own column right of the axis rect, at the column's top (an
    // empty element below it takes the height that a few titles leave).
    if (shown && layout->columnCount() < 2) {
        plot.axisRect()->insetLayout()->take(plot.legend);
        auto *column = new QCPLayoutGrid;
        layout->addElement(0, 1, column);
        // The tiny stretch factor leaves the spare width to the plot, so the legend column stays
        // about as narrow as its titles allow.
        layout->setColumnStretchFactor(1, 0.001);
        column->addElement(0, 0, plot.legend);
        column->addElement(1, 0, new QCPLayoutElement(&plot));
        column->setRowStretchFactor(0, 0.001);
        column->setRowSpacing(0);
        plot.legend->setMargins(QMargins(4, 6, 4, 6));
        plot.legend->setMaximumSize(220, QWIDGETSIZE_MAX);
    }
    plot.legend->setVisible(shown);
    if (!shown && layout->columnCount() > 1) {
        if (auto *column = qobject_cast<QCPLayoutGrid *>(layout->element(0, 1))) {
            // Removing the column deletes what it holds, so the legend is taken out first and
            // survives.
            column->take(plot.legend);
            layout->remove(column);
        }
        // Drops the emptied grid column; the column count then tells a later call that the legend
        // is back inside the plot.
        layout->simplify();
        plot.axisRect()->insetLayout()->addElement(plot.legend, Qt::AlignRight | Qt::AlignTop);
    }
}

// Call it before beginLineSteps, which hides the lines: hidden ones are ignored here. Without
// points the left axis keeps its range.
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

int ReportChart::removeLastLines(int count)
{
    QCustomPlot &plot = *m_plot;
    for (int removed = 0; removed < count && plot.plottableCount() > 0; ++removed) {
        QCPAbstractPlottable *last = plot.plottable(plot.plottableCount() - 1);
        // Both lists are in order of adding, so comparing the last entries tells whether this
        // plottable came from addLine; its pointer is dropped before the plot deletes it.
        if (!m_addedLines.empty() && m_addedLines.back() == last)
            m_addedLines.pop_back();
        plot.removePlottable(last);
    }
    return plot.plottableCount();
}

// The points must be in ascending x, as the graph is told not to sort them. The axes are not
// refitted, so a line first added with only its extents can get its full points later and be drawn
// on the same scale.
void ReportChart::setLinePoints(int line, const std::vector<ReportPoint> &points)
{
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(qsizetype(points.size()));
    values.reserve(qsizetype(points.size()));
    for (const ReportPoint &p : points) {
        keys.push_back(p.x);
        values.push_back(p.y);
    }
    m_addedLines[std::size_t(line)]->setData(keys, values, true);
}

void ReportChart::render(QCPPainter &painter, const QRectF &frame)
{
    m_cover.reset();
    renderLayers(painter, frame, Layers::All);
}

void ReportChart::renderUnderLines(QCPPainter &painter, const QRectF &frame)
{
    renderLayers(painter, frame, Layers::UnderLines);
}

// Call it once per chart: a second call would record the hidden state as the wanted one.
void ReportChart::beginLineSteps()
{
    // Every line stays hidden but in the step that draws it.
    m_stepShown.clear();
    for (QCPGraph *graph : m_addedLines) {
        m_stepShown.push_back(graph->visible());
        graph->setVisible(false);
    }
    // Only lines that will really show are counted; three lines with one hidden give 2.
    m_cover.beginSteps(int(std::count(m_stepShown.begin(), m_stepShown.end(), true)));
}

// The caller goes from the end to the start: ten lines in fours are [6, 10), [2, 6) and [0, 2).
void ReportChart::renderLines(QCPPainter &painter, const QRectF &frame, int first, int last)
{
    for (int i = first; i < last; ++i)
        m_addedLines[std::size_t(i)]->setVisible(m_stepShown[std::size_t(i)]);
    m_cover.nextStep();
    renderLayers(painter, frame, Layers::Lines);
    for (int i = first; i < last; ++i)
        m_addedLines[std::size_t(i)]->setVisible(false);
}

void ReportChart::renderOverLines(QCPPainter &painter, const QRectF &frame)
{
    renderLayers(painter, frame, Layers::OverLines);
}

// Changes the plot's looks for one part, paints, then restores them from the saved copies. Only
// the margins fixed under the lines outlast the call.
void ReportChart::renderLayers(QCPPainter &painter, const QRectF &frame, Layers layers)
{
    QCustomPlot &plot = *m_plot;
    const int width = int(frame.width());
    const int height = int(frame.height());

    // A hidden layer hides what lies on it and everything drawn as its child (the whole
    // layout lies on "main", with the lines), so the lines are hidden one by one, and the
    // axes draw in every part: under the lines their texts, over them their lines and
    // ticks (with the texts left out, the axis rect keeps the margins found for them).
    struct AxisLook {
        QCPAxis *axis;
        QPen base, tick, subTick;
        bool tickLabels;
        QString label;
    };
    std::vector<AxisLook> axes;
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis})
        axes.push_back({axis, axis->basePen(), axis->tickPen(), axis->subTickPen(), axis->tickLabels(), axis->label()});
    std::vector<std::pair<QCPLayer *, bool>> shown;
    std::vector<std::pair<QCPAbstractPlottable *, bool>> plottablesShown;
    const auto hidePlottables = [&] {
        for (int i = 0; i < plot.plottableCount(); ++i) {
            QCPAbstractPlottable *plottable = plot.plottable(i);
            plottablesShown.emplace_back(plottable, plottable->visible());
            plottable->setVisible(false);
        }
    };
    const auto hideLayers = [&](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            // A name the plot has no layer for is skipped.
            if (QCPLayer *layer = plot.layer(QString::fromLatin1(name))) {
                shown.emplace_back(layer, layer->visible());
                layer->setVisible(false);
            }
        }
    };
    switch (layers) {
    case Layers::All:
        break;
    case Layers::UnderLines:
        // The legend is not hidden here but is in the two later parts, so it is painted once, with
        // the background.
        hidePlottables();
        for (const AxisLook &look : axes) {
            look.axis->setBasePen(Qt::NoPen);
            look.axis->setTickPen(Qt::NoPen);
            look.axis->setSubTickPen(Qt::NoPen);
        }
        break;
    case Layers::Lines:
        hideLayers({"grid", "axes", "legend", "overlay"});
        // A filled background would cover the parts already on the page.
        plot.setBackground(QBrush(Qt::NoBrush));
        break;
    case Layers::OverLines:
        hideLayers({"grid", "legend", "overlay"});
        hidePlottables();
        plot.setBackground(QBrush(Qt::NoBrush));
        for (const AxisLook &look : axes) {
            // The texts were painted under the lines; drawing them again would print them twice.
            look.axis->setTickLabels(false);
            look.axis->setLabel(QString());
        }
        break;
    }

    painter.save();
    // The plot paints from its own origin, so the frame's corner is moved there, and the clip
    // keeps strokes from leaving the frame.
    painter.translate(frame.topLeft());
    painter.setClipRect(QRectF(0, 0, width, height));
    plot.toPainter(&painter, width, height);
    painter.restore();

    if (layers == Layers::UnderLines) {
        // The later parts keep this layout whatever they leave out.
        QCPAxisRect *rect = plot.axisRect();
        // toPainter has just worked out the margins. Left automatic, they would shrink once the
        // axis texts are gone, and lines and axes would no longer meet.
        rect->setAutoMargins(QCP::msNone);
        rect->setMargins(rect->margins());
    }
    plot.setBackground(QBrush(ChartBackground));
    for (const AxisLook &look : axes) {
        look.axis->setBasePen(look.base);
        look.axis->setTickPen(look.tick);
        look.axis->setSubTickPen(look.subTick);
        look.axis->setTickLabels(look.tickLabels);
        look.axis->setLabel(look.label);
    }
    for (const auto &[layer, visible] : shown)
        layer->setVisible(visible);
    for (const auto &[plottable, visible] : plottablesShown)
        plottable->setVisible(visible);
}

} // namespace orvek
