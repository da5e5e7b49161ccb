/*
 * Draws the measured lines over time and keeps legend, value axes, limit lines and zoom in
 * agreement with the lines that are ticked. A line is one index shared by the line store, the
 * formats, the limits and the legend, so addLine() has to come before anything else is set for it.
 * Changes of points or visibility end either in rescale(), which picks the axes and fits their
 * ranges, or in a plain queued redraw. applyOptions() switches the optional behaviour on, and
 * saving records the picture here but writes the file on another thread.
 */
#include "historyview/TrendChart.h"

#include "common/FormatFixed.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "config/Settings.h"
#include "historyview/ChartExport.h"
#include "historyview/ChartLegend.h"
#include "historyview/ChartLines.h"
#include "historyview/DateTimeTicker.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPicture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QFutureWatcher>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace orvek {

namespace {
constexpr double HoverDistance = 6;  // pixels from a line
constexpr int MinimumZoomDrag = 4;   // a shorter drag is a click
constexpr std::size_t MaxValueAxes = 4;
} // namespace

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("Chart"));
    m_plot->setBackground(Qt::white);
    // The plot's own legend stays empty and hidden, since ChartLegend below the plot does its
    // work.
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->legend->setVisible(false);
    m_plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    m_plot->setNoAntialiasingOnDrag(true);
    // Zooming stays off until applyOptions() allows it.
    m_plot->setInteractions({});
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal);

    m_plot->xAxis->setTicker(NaiveDateTimeTicker());
    m_lines = new ChartLines(m_plot->xAxis, m_plot->yAxis);
    // The plot's left axis is value axis 0 for good; assignUnitAxes() adds others behind it.
    m_valueAxes = {m_plot->yAxis};

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("ChartLegendFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filtruj po nazwie"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setVisible(false);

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
    layout->addWidget(m_filter);
    layout->addWidget(m_legend);
    layout->addWidget(m_panel);

    connect(m_legend, &ChartLegend::toggled, this, &TrendChart::setLineVisible);
    connect(m_filter, &QLineEdit::textChanged, m_legend, &ChartLegend::setFilterText);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllLinesVisible(true); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { setAllLinesVisible(false); });
    // The plot merely draws the rectangle and reports it; the ranges are set in zoomToRect().
    connect(m_plot->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect &rect, QMouseEvent *) { zoomToRect(rect); });
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent *) {
        if (m_zoomAllowed)
            resetZoom();
    });
    connect(m_plot, &QCustomPlot::mouseMove, this, &TrendChart::showHover);
    m_plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_plot, &QWidget::customContextMenuRequested, this, &TrendChart::showContextMenu);
}

TrendChart::~TrendChart() = default;

int TrendChart::addLine(const QString &title, const QColor &color, int decimals, const QString &unit)
{
    const int line = m_lines->addLine(color);
    // Formats, limits and legend entries grow together with the lines, so the index returned is
    // valid in all of them.
    m_formats.push_back({decimals, unit});
    m_limits.emplace_back();
    m_legend->addEntry(title, color, true);
    queueReplot();
    return line;
}

int TrendChart::lineCount() const
{
    return m_lines->lineCount();
}

void TrendChart::setPoints(int line, std::vector<PeriodStore::Point> points)
{
    if (line < 0 || line >= lineCount())
        return;
    m_lines->setPoints(line, std::move(points));
    queueReplot();
}

void TrendChart::appendPoints(const std::vector<std::pair<int, PeriodStore::Point>> &points)
{
    if (points.empty())
        return;
    bool found = false;
    // The extent is taken before the new points go in, as it tells whether the user was looking at
    // the whole period. With data from 100 to 200 fully shown, a point at 210 widens the view;
    // zoomed in to 150 to 200, the view stays where it is.
    const QCPRange before = m_lines->getKeyRange(found);
    const QCPRange shown = m_plot->xAxis->range();
    const bool wholePeriod = !found || (shown.lower <= before.lower && shown.upper >= before.upper);
    for (const auto &[line, point] : points)
        if (line >= 0 && line < lineCount())
            m_lines->appendPoint(line, point);
    if (wholePeriod)
        rescale();
    else
        queueReplot();
}

void TrendChart::clearPoints(int line)
{
    if (line < 0 || line >= lineCount())
        return;
    m_lines->setPoints(line, {});
    queueReplot();
}

int TrendChart::pointCount(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return int(m_lines->points(line).size());
}

const std::vector<PeriodStore::Point> &TrendChart::points(int line) const
{
    // The line has to exist: there is no range check here, unlike in pointCount().
    return m_lines->points(line);
}

void TrendChart::setBackgroundDrawing(bool on)
{
    m_lines->setBackgroundDrawing(on);
}

bool TrendChart::drawingInBackground() const
{
    return m_lines->drawingInBackground();
}

bool TrendChart::lineVisible(int line) const
{
    return line >= 0 && line < lineCount() && m_lines->lineVisible(line);
}

void TrendChart::setLineVisible(int line, bool visible)
{
    if (line < 0 || line >= lineCount())
        return;
    m_lines->setLineVisible(line, visible);
    m_legend->setChecked(line, visible);
    // Limits come after the visibility, which decides whether they show, and before rescale(),
    // which keeps them in view.
    updateLimitLines();
    // With a fixed value range a redraw is enough, and the current zoom survives the tick.
    if (!m_fixedRange)
        rescale();
    else
        queueReplot();
    emit lineVisibilityChanged(line, visible);
}

void TrendChart::setAllLinesVisible(bool visible)
{
    // The lines are switched directly and not through setLineVisible(), so the limits and the
    // range are worked out once for the whole set. The signal goes out for each line, even one
    // that was already in the wanted state.
    for (int i = 0; i < lineCount(); ++i) {
        m_lines->setLineVisible(i, visible);
        emit lineVisibilityChanged(i, visible);
    }
    m_legend->setAllChecked(visible);
    updateLimitLines();
    if (!m_fixedRange)
        rescale();
    else
        queueReplot();
}

std::vector<bool> TrendChart::lineVisibility() const
{
    std::vector<bool> visibility;
    visibility.reserve(std::size_t(lineCount()));
    for (int i = 0; i < lineCount(); ++i)
        visibility.push_back(m_lines->lineVisible(i));
    return visibility;
}

void TrendChart::applyOptions(const AppSettings &settings)
{
    const bool allCharts = settings.allCharts != 0;
    // With all lines always shown there is nothing to tick, so the check boxes and both buttons go
    // away together.
    m_legend->setCheckable(!allCharts);
    m_panel->setVisible(!allCharts);
    if (allCharts)
        setAllLinesVisible(true); // every line is always drawn

    m_lines->setGapsShown(settings.chartGaps != 0);
    m_legend->setLineSamples(settings.chartLegendSamples != 0);
    m_limitLinesOn = settings.chartLimitLines != 0;
    m_unitAxesOn = settings.chartUnitAxes != 0;
    // Needs the new limit setting, so it follows the assignments above.
    updateLimitLines();
    m_zoomAllowed = settings.chartZoom != 0;
    m_plot->setInteractions(m_zoomAllowed ? QCP::Interactions(QCP::iRangeZoom) : QCP::Interactions());
    // In custom mode the plot draws the dragged rectangle but does not act on it, which leaves the
    // meaning of a drag to zoomToRect().
    m_plot->setSelectionRectMode(m_zoomAllowed ? QCP::srmCustom : QCP::srmNone);
    // Without tracking, mouse moves arrive only while a button is held, and the hover text depends
    // on them.
    m_plot->setMouseTracking(m_zoomAllowed);
    m_legend->setKeyboardTicking(m_zoomAllowed);
    m_filter->setVisible(m_zoomAllowed);
    // The filter field is hidden now, so text left in it would hide legend entries with no way to
    // bring them back.
    if (!m_zoomAllowed)
        m_filter->clear();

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
    // A single line with points is enough to keep the current range.
    for (int i = 0; i < lineCount(); ++i)
        if (!m_lines->points(i).empty())
            return;
    if (!start.isValid() || !end.isValid() || !(start < end))
        return;
    // Kept for resetZoom(), which has no points to measure while the chart is empty.
    m_emptyPeriod = std::make_pair(double(start.toSecsSinceEpoch()), double(end.toSecsSinceEpoch()));
    m_plot->xAxis->setRange(m_emptyPeriod->first, m_emptyPeriod->second);
    queueReplot();
}

void TrendChart::rescale()
{
    bool found = false;
    const QCPRange keys = m_lines->getKeyRange(found);
    // A single moment gets a second on either side: 1000 becomes 999 to 1001. Without points the
    // time axis keeps its range.
    if (found)
        m_plot->xAxis->setRange(keys.lower == keys.upper ? QCPRange(keys.lower - 1, keys.upper + 1) : keys);
    // Must come before any value range is fitted, because each axis is scaled to the lines
    // assigned to it.
    assignUnitAxes();
    if (m_fixedRange) {
        applyValueRange();
    } else {
        m_plot->yAxis->rescale(true);
        // Axis 0 was fitted by the plot itself just above; the further ones take their range from
        // the lines drawn on them. A flat line gets 1 added below and above.
        for (std::size_t a = 1; a < m_valueAxes.size(); ++a) {
            bool axisFound = false;
            const QCPRange range = m_lines->valueRange(int(a), axisFound);
            if (axisFound)
                m_valueAxes[a]->setRange(range.size() > 0 ? range : QCPRange(range.lower - 1, range.upper + 1));
        }
        if (!m_shownLimits.empty()) { // the limits stay in view
            // Limits are drawn against axis 0, so only that one is widened: values from 20 to 22
            // with limits 18 and 25 give 18 to 25.
            QCPRange range = m_plot->yAxis->range();
            bool haveRange = m_lines->hasVisiblePoints();
            for (const ChartLimit &limit : m_shownLimits) {
                // With no visible points the axis still has an old range, so the first limit
                // starts a new one. A lone limit of 8 then ends as 7 to 9.
                if (!haveRange)
                    range = QCPRange(limit.value, limit.value);
                range.expand(limit.value);
                haveRange = true;
            }
            if (range.size() <= 0)
                range = QCPRange(range.lower - 1, range.upper + 1);
            m_plot->yAxis->setRange(range);
        }
    }
    queueReplot();
}

void TrendChart::resetZoom()
{
    bool found = false;
    m_lines->getKeyRange(found);
    // rescale() leaves the time axis alone when there are no points, so the remembered period is
    // put back here.
    if (!found && m_emptyPeriod)
        m_plot->xAxis->setRange(m_emptyPeriod->first, m_emptyPeriod->second);
    rescale();
}

void TrendChart::zoomToRect(const QRect &rect)
{
    if (!m_zoomAllowed)
        return;
    // The direction shows in the sign of the width, so this test has to precede normalized(). A
    // drag from pixel 100 back to 40 has a width of -59.
    if (rect.width() <= -MinimumZoomDrag) { // dragged to the left: the whole period
        resetZoom();
        return;
    }
    const QRect zoom = rect.normalized();
    // Either side being too short makes it a click or a slip, and the view stays as it is.
    if (zoom.width() < MinimumZoomDrag || zoom.height() < MinimumZoomDrag)
        return;
    const QCPRange keys(m_plot->xAxis->pixelToCoord(zoom.left()), m_plot->xAxis->pixelToCoord(zoom.right()));
    m_plot->xAxis->setRange(keys);
    // Pixels count downwards, so the bottom edge gives the lower value. Each value axis is cut to
    // the same strip, which keeps lines of different units in their places relative to each other.
    for (QCPAxis *axis : m_valueAxes)
        axis->setRange(QCPRange(axis->pixelToCoord(zoom.bottom()), axis->pixelToCoord(zoom.top())));
    queueReplot();
}

QString TrendChart::hoverText(const QPoint &plotPosition) const
{
    // Empty when no line is within reach, which hides the tooltip in showHover().
    const std::optional<ChartLines::Hit> hit = m_lines->nearestPoint(plotPosition, HoverDistance);
    if (!hit)
        return {};
    const PeriodStore::Point &point = m_lines->points(hit->line)[std::size_t(hit->point)];
    const ValueFormat &format = m_formats[std::size_t(hit->line)];
    QString value = FormatFixed(point.y, format.decimals);
    if (!format.unit.isEmpty())
        value += QLatin1Char(' ') + format.unit;
    // Keys are seconds held as doubles, so they are rounded to whole seconds before the
    // conversion.
    const QDateTime when = naiveFromSeconds(NaiveSeconds(std::llround(point.x)));
    return m_legend->title(hit->line) + QLatin1Char('\n') + LocaleRules::current().formatDateTime(when)
           + QLatin1Char('\n') + value;
}

void TrendChart::showHover(QMouseEvent *event)
{
    // No text while a zoom rectangle is being drawn, as it would cover the area being chosen.
    if (!m_zoomAllowed || m_plot->selectionRect()->isActive())
        return;
    const QPoint position = event->position().toPoint();
    const QString text = m_plot->axisRect()->rect().contains(position) ? hoverText(position) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, m_plot);
}

std::vector<QCPAxis *> TrendChart::valueAxes() const
{
    return m_valueAxes;
}

int TrendChart::lineAxis(int line) const
{
    return line >= 0 && line < lineCount() ? m_lines->lineAxis(line) : 0;
}

void TrendChart::assignUnitAxes()
{
    // The units of the ticked lines with points, in device order, each with its value range.
    struct Unit {
        QString name;
        QCPRange range;
        int axis = 0;
    };
    std::vector<Unit> units;
    std::vector<int> unitOf(std::size_t(lineCount()), -1);
    // A fixed range is meant for one scale, so no units are collected then; each line stays on
    // axis 0 and the labels are emptied.
    if (m_unitAxesOn && !m_fixedRange) {
        QHash<QString, int> index;
        for (int i = 0; i < lineCount(); ++i) {
            if (!m_lines->lineVisible(i))
                continue;
            bool found = false;
            const QCPRange range = m_lines->lineValueRange(i, found);
            if (!found)
                continue;
            const QString &name = m_formats[std::size_t(i)].unit;
            auto it = index.find(name);
            // Units are numbered in the order in which they are first met, so the earliest ones
            // get axes of their own. Later lines of the same unit only widen its range.
            if (it == index.end()) {
                it = index.insert(name, int(units.size()));
                units.push_back({name, range, 0});
            } else {
                Unit &unit = units[std::size_t(*it)];
                unit.range = QCPRange(std::min(unit.range.lower, range.lower), std::max(unit.range.upper, range.upper));
            }
            unitOf[std::size_t(i)] = *it;
        }
    }
    if (units.size() < 2)
        units.clear();
    // The first four units get an axis each; another goes on the axis whose range is
    // nearest to its own in size and place.
    const std::size_t axisCount = std::max<std::size_t>(1, std::min<std::size_t>(units.size(), MaxValueAxes));
    // Adds the difference in size, in powers of ten, to the distance of the centres relative to
    // the larger range. For 0 to 10 against 0 to 100 that is 1 + 45/100 = 1.45. The floor of 1e-9
    // avoids a logarithm of zero and a division by zero for flat lines.
    const auto distance = [](const QCPRange &a, const QCPRange &b) {
        const double scale = std::max({a.size(), b.size(), 1e-9});
        return std::abs(std::log10(std::max(a.size(), 1e-9)) - std::log10(std::max(b.size(), 1e-9)))
               + std::abs(a.center() - b.center()) / scale;
    };
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (u < axisCount) {
            units[u].axis = int(u);
            continue;
        }
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t a = 0; a < axisCount; ++a) {
            const double d = distance(units[u].range, units[a].range);
            // Strictly smaller, so of two equally near axes the earlier one wins.
            if (d < best)
                best = d, units[u].axis = int(a);
        }
    }
    for (int i = 0; i < lineCount(); ++i) {
        const int unit = unitOf[std::size_t(i)];
        m_lines->setLineAxis(i, unit >= 0 ? units[std::size_t(unit)].axis : 0);
    }

    // Axes: left, right, then a second left and a second right one further out.
    while (axisCount > 2 + m_spareAxes.size())
        m_spareAxes.push_back(m_plot->axisRect()->addAxis(m_spareAxes.empty() ? QCPAxis::atLeft : QCPAxis::atRight));
    // The list is built anew each time, while the spare axes are kept and reused; an axis that is
    // not needed is hidden, not removed.
    m_valueAxes = {m_plot->yAxis};
    if (axisCount > 1)
        m_valueAxes.push_back(m_plot->yAxis2);
    for (std::size_t a = 2; a < axisCount; ++a)
        m_valueAxes.push_back(m_spareAxes[a - 2]);
    m_plot->yAxis2->setVisible(axisCount > 1);
    // Spare axis k is value axis k + 2: with three axes in use the first spare one shows and the
    // second is hidden.
    for (std::size_t k = 0; k < m_spareAxes.size(); ++k)
        m_spareAxes[k]->setVisible(k + 2 < axisCount);
    std::vector<QStringList> names(axisCount);
    // Units sharing an axis are all named in its label, such as [A, V]; a line without a unit
    // counts as a unit of its own and appears as a dash.
    for (const Unit &unit : units)
        names[std::size_t(unit.axis)] << (unit.name.isEmpty() ? QStringLiteral("-") : unit.name);
    for (std::size_t a = 0; a < axisCount; ++a)
        m_valueAxes[a]->setLabel(units.empty() ? QString() : QLatin1Char('[') + names[a].join(QStringLiteral(", ")) + QLatin1Char(']'));
    // Axis 0 is left out, since the lines were given it when they were created.
    m_lines->setExtraValueAxes(std::vector<QCPAxis *>(m_valueAxes.begin() + 1, m_valueAxes.end()));
}

void TrendChart::setLineLimits(int line, std::vector<ChartLimit> limits)
{
    if (line < 0 || line >= lineCount())
        return;
    m_limits[std::size_t(line)] = std::move(limits);
    // The line may be the only one visible, in which case its new limits have to appear now.
    updateLimitLines();
}

std::vector<ChartLimit> TrendChart::shownLimitLines() const
{
    return m_shownLimits;
}

void TrendChart::updateLimitLines()
{
    // Limits are drawn for a line that is visible alone. The first visible line is noted, and a
    // second one puts the value back to -1 and ends the search.
    int only = -1;
    if (m_limitLinesOn) {
        for (int i = 0; i < lineCount(); ++i) {
            if (!m_lines->lineVisible(i))
                continue;
            if (only >= 0) {
                only = -1;
                break;
            }
            only = i;
        }
    }
    m_shownLimits = only >= 0 ? m_limits[std::size_t(only)] : std::vector<ChartLimit>();
    // The plot owns these items. Their number only grows: those beyond the current limits are
    // hidden below and used again later.
    while (m_limitItems.size() < m_shownLimits.size()) {
        auto *item = new QCPItemStraightLine(m_plot);
        item->setSelectable(false);
        item->setClipToAxisRect(true);
        m_limitItems.push_back(item);
    }
    for (std::size_t k = 0; k < m_limitItems.size(); ++k) {
        QCPItemStraightLine *item = m_limitItems[k];
        item->setVisible(k < m_shownLimits.size());
        if (k >= m_shownLimits.size())
            continue;
        const ChartLimit &limit = m_shownLimits[k];
        item->setPen(QPen(m_lines->color(only), 2, limit.style));
        // A straight line runs on past both of its points, so the times 0 and 1 are arbitrary;
        // equal values make it horizontal at the limit.
        item->point1->setCoords(0, limit.value);
        item->point2->setCoords(1, limit.value);
    }
    queueReplot();
}

QImage TrendChart::chartImage()
{
    // The picture of what is in view now, drawn here and not left to the chart's thread.
    const bool background = m_lines->backgroundDrawingAllowed();
    m_lines->setBackgroundDrawing(false);
    QImage image = m_plot->toPixmap().toImage();
    // The setting found at the start is put back, whichever it was.
    m_lines->setBackgroundDrawing(background);
    return image;
}

void TrendChart::copyChart()
{
    QApplication::clipboard()->setImage(chartImage());
}

bool TrendChart::saving() const
{
    return m_savesRunning > 0;
}

void TrendChart::saveChart(const QString &path)
{
    // The part that touches widgets is done in the switch; the function left in this variable
    // holds its own data and can run on another thread.
    std::function<QString()> write;
    switch (ChartFileFormatOf(path)) {
    case ChartFileFormat::Png:
        // The image is captured by value, so later changes of the chart do not reach the file.
        write = [path, image = chartImage()] { return WriteChartPng(path, image); };
        break;
    case ChartFileFormat::Svg: {
        // Recorded here (the chart is a widget), written out on another thread.
        auto picture = std::make_shared<QPicture>();
        const QSize size = m_plot->size();
        {
            // The painter's scope ends before the picture is handed over, because the recording is
            // complete only once painting has ended.
            QCPPainter painter(picture.get());
            m_plot->toPainter(&painter, size.width(), size.height());
        }
        write = [path, picture, size] { return WriteChartSvg(path, *picture, size); };
        break;
    }
    case ChartFileFormat::Unknown:
        // Reported through the same signal as a finished save, but at once, with no thread started
        // and no save counted.
        emit saved(path, QStringLiteral("Nie można zapisać wykresu do pliku \"%1\": nieznany format pliku "
                                        "(dozwolone: .png, .svg).")
                             .arg(QDir::toNativeSeparators(path)));
        return;
    }
    auto *watcher = new QFutureWatcher<QString>(this);
    // Changed only here and in the handler below, which runs on this object's thread, so a plain
    // counter will do. Several saves may overlap.
    ++m_savesRunning;
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, path] {
        // Counted down before the signal, so a slot that asks saving() no longer finds this save
        // included.
        --m_savesRunning;
        const QString error = watcher->result();
        watcher->deleteLater();
        emit saved(path, error);
    });
    // Set after the connection, so that even a very quick write is reported.
    watcher->setFuture(QtConcurrent::run(std::move(write)));
}

void TrendChart::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChartMenu"));
    QAction *copy = menu.addAction(QStringLiteral("Kopiuj wykres"));
    QAction *save = menu.addAction(QStringLiteral("Zapisz wykres…"));
    copy->setObjectName(QStringLiteral("ChartCopy"));
    save->setObjectName(QStringLiteral("ChartSave"));
    // Closing the menu without a choice gives null, which matches neither action.
    QAction *chosen = menu.exec(m_plot->mapToGlobal(position));
    if (chosen == copy)
        copyChart();
    else if (chosen == save)
        askAndSave();
}

void TrendChart::askAndSave()
{
    const QString png = QStringLiteral("Obraz PNG (*.png)");
    const QString svg = QStringLiteral("Grafika SVG (*.svg)");
    QString filter = png;
    const QString folder = m_saveFolder.isEmpty() ? QDir::homePath() : m_saveFolder;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz wykres"),
                                                QDir(folder).filePath(QStringLiteral("wykres.png")),
                                                png + QStringLiteral(";;") + svg, &filter);
    if (path.isEmpty())
        return;
    // The chosen filter only matters when no extension was typed: wykres with the SVG filter
    // becomes wykres.svg, while wykres.png stays a PNG under either filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    // The next dialog opens in this folder, even if the write fails later.
    m_saveFolder = QFileInfo(path).absolutePath();
    saveChart(path);
}

void TrendChart::queueReplot()
{
    // Queued redraws made before control returns to the event loop are merged into one, so methods
    // that call each other can each ask for one cheaply.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace orvek
