/*
 * Stacks a plot, a legend and a button panel, and keeps graphs and legend entries in step under
 * one line index. A visibility change, whether from a legend tick, a button or a caller, updates
 * the graph and the legend and then refits the axes, unless the settings fix the value range, in
 * which case a replot is queued and the axes stay put. Redraws are queued rather than immediate,
 * so a burst of changes costs one replot.
 */
#include "history/view/TrendChart.h"

#include "config/Settings.h"
#include "history/view/ChartLegend.h"
#include "history/view/DateTimeTicker.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace orvek {

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("Chart"));
    m_plot->setBackground(Qt::white);
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->legend->setVisible(false);
    m_plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    m_plot->setNoAntialiasingOnDrag(true);
    m_plot->setInteractions({});

    m_plot->xAxis->setTicker(NaiveDateTimeTicker());

    m_legend = new ChartLegend(this);
    m_legend->setObjectName(QStringLiteral("ChartLegend"));

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ChartPanel"));
    m_panel->setFixedHeight(41);
    m_selectAll = new QPushButton(QStringLiteral("Zaznacz wszytkie"), m_panel);
    m_selectAll->setObjectName(QStringLiteral("Button1"));
    m_selectAll->setGeometry(16, 10, 121, 25);
    m_selectNone = new QPushButton(QStringLiteral("Odznacz wszytskie"), m_panel);
    m_selectNone->setObjectName(QStringLiteral("Button2"));
    m_selectNone->setGeometry(145, 10, 121, 25);

    layout->addWidget(m_plot, 1);
    layout->addWidget(m_legend);
    layout->addWidget(m_panel);

    // setLineVisible passes the tick back to the legend, which already holds that value and
    // returns at once, so the two do not call each other in a loop.
    connect(m_legend, &ChartLegend::toggled, this, &TrendChart::setLineVisible);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllLinesVisible(true); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { setAllLinesVisible(false); });
}

TrendChart::~TrendChart() = default;

// The graph and the legend entry are appended together; adding one without the other would shift
// every later index between m_graphs and the legend.
int TrendChart::addLine(const QString &title, const QColor &color)
{
    QCPGraph *graph = m_plot->addGraph(m_plot->xAxis, m_plot->yAxis);
    graph->setName(title);
    graph->setPen(QPen(color, 1));
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setScatterStyle(QCPScatterStyle::ssNone);
    graph->setAdaptiveSampling(true);
    graph->setAntialiased(false); // dense lines: antialiasing costs far more than it shows
    m_graphs.push_back(graph);
    m_legend->addEntry(title, color, true);
    queueReplot();
    return int(m_graphs.size()) - 1;
}

void TrendChart::setPoints(int line, const std::vector<PeriodStore::Point> &points)
{
    if (line < 0 || line >= lineCount())
        return;
    QVector<QCPGraphData> data;
    data.reserve(qsizetype(points.size()));
    for (const PeriodStore::Point &p : points)
        data.append(QCPGraphData(p.x, p.y));
    // Passing true lets the plot's data container skip its own sort. One key smaller than its
    // predecessor makes this false, and the container then sorts the data; equal neighbouring keys
    // still count as sorted.
    const bool sorted = std::is_sorted(data.cbegin(), data.cend(),
                                       [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; });
    m_graphs[std::size_t(line)]->data()->set(data, sorted);
    queueReplot();
}

void TrendChart::clearPoints(int line)
{
    if (line < 0 || line >= lineCount())
        return;
    m_graphs[std::size_t(line)]->data()->clear();
    queueReplot();
}

int TrendChart::pointCount(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return m_graphs[std::size_t(line)]->data()->size();
}

bool TrendChart::lineVisible(int line) const
{
    return line >= 0 && line < lineCount() && m_graphs[std::size_t(line)]->visible();
}

// Hiding a line can shrink the range that the others need, hence the refit when the value axis is
// automatic. With a fixed range neither axis moves, not even the time axis. The signal goes out
// last, when graph, legend and axes agree.
void TrendChart::setLineVisible(int line, bool visible)
{
    if (line < 0 || line >= lineCount())
        return;
    m_graphs[std::size_t(line)]->setVisible(visible);
    m_legend->setChecked(line, visible);
    if (!m_fixedRange)
        rescale();
    else
        queueReplot();
    emit lineVisibilityChanged(line, visible);
}

// Does its own loop instead of calling setLineVisible, so the axes are refitted once rather than
// once per line. Receivers of the signal run inside the loop, before the legend and the lines
// after theirs are updated.
void TrendChart::setAllLinesVisible(bool visible)
{
    for (int i = 0; i < lineCount(); ++i) {
        m_graphs[std::size_t(i)]->setVisible(visible);
        emit lineVisibilityChanged(i, visible);
    }
    m_legend->setAllChecked(visible);
    if (!m_fixedRange)
        rescale();
    else
        queueReplot();
}

std::vector<bool> TrendChart::lineVisibility() const
{
    std::vector<bool> visibility;
    visibility.reserve(m_graphs.size());
    for (const QCPGraph *graph : m_graphs)
        visibility.push_back(graph->visible());
    return visibility;
}

// Showing every line comes first and still works with the previous m_fixedRange; the new range is
// stored and applied afterwards, so it is the one that holds when the queued replot runs.
void TrendChart::applyOptions(const AppSettings &settings)
{
    const bool allCharts = settings.allCharts != 0;
    m_legend->setCheckable(!allCharts);
    m_panel->setVisible(!allCharts);
    if (allCharts)
        setAllLinesVisible(true); // every line is always drawn

    m_plot->setInteractions(settings.chartZoom != 0 ? QCP::Interactions(QCP::iRangeZoom | QCP::iRangeDrag)
                                                    : QCP::Interactions());

    if (settings.fixedChartRange())
        m_fixedRange = std::make_pair(double(settings.chartMin), double(settings.chartMax));
    else
        m_fixedRange.reset();
    applyValueRange();
    queueReplot();
}

bool TrendChart::checkBoxesShown() const
{
    return m_legend->isCheckable();
}

// Does nothing while the range is automatic; fitting the value axis is then up to rescale().
void TrendChart::applyValueRange()
{
    if (!m_fixedRange)
        return;
    double lower = m_fixedRange->first;
    double upper = m_fixedRange->second;
    if (!(upper > lower)) // a range of one value: the axis needs some width to draw
        upper = std::nextafter(lower, std::numeric_limits<double>::infinity());
    m_plot->yAxis->setRange(lower, upper);
}

void TrendChart::showPeriodWhileEmpty(const QDateTime &start, const QDateTime &end)
{
    // Hidden lines count as well: a single point in any line means the axis belongs to the data
    // and is left alone.
    for (QCPGraph *graph : m_graphs)
        if (!graph->data()->isEmpty())
            return;
    if (!start.isValid() || !end.isValid() || !(start < end))
        return;
    m_plot->xAxis->setRange(double(start.toSecsSinceEpoch()), double(end.toSecsSinceEpoch()));
    queueReplot();
}

// The time axis takes the union of the key ranges of the visible lines that hold points: 100 to
// 200 and 150 to 300 give 100 to 300. If no such line exists, the time axis keeps its present
// range.
void TrendChart::rescale()
{
    bool found = false;
    const QCPRange keys = [&] {
        QCPRange all;
        bool any = false;
        for (QCPGraph *graph : m_graphs) {
            if (!graph->visible() || graph->data()->isEmpty())
                continue;
            bool ok = false;
            const QCPRange r = graph->getKeyRange(ok);
            if (!ok)
                continue;
            if (!any)
                all = r;
            else
                all.expand(r);
            any = true;
        }
        found = any;
        return all;
    }();
    // A range of zero width cannot be drawn, so points that all lie at second 1000 are shown on an
    // axis from 999 to 1001.
    if (found)
        m_plot->xAxis->setRange(keys.lower == keys.upper ? QCPRange(keys.lower - 1, keys.upper + 1) : keys);
    // A fixed range is set again rather than fitted; the automatic fit passes true so that hidden
    // lines do not stretch the value axis.
    if (m_fixedRange)
        applyValueRange();
    else
        m_plot->yAxis->rescale(true);
    queueReplot();
}

void TrendChart::queueReplot()
{
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace orvek
