/*
 * Holds the trend chart's lines and paints them, through a cached picture on a raster and with
 * painter calls elsewhere. Changes of points or gaps raise one counter, changes of visibility or
 * axes another; with the axis maps and the plot area these make up the View that decides whether a
 * picture still fits. draw() reuses a fitting picture, draws a small job at once, or gives a large
 * one to a thread and shows the old picture meanwhile. The thread reads only its job and hands the
 * image back in a queued call. The setters don't replot, so that is left to the caller.
 */
#include "historyview/ChartLines.h"

#include "history/LineGaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvek {

namespace {

// Up to this many points in view a picture is drawn during the replot (a few ms).
constexpr std::size_t ForegroundPointLimit = 200000;

bool byKey(const PeriodStore::Point &a, const PeriodStore::Point &b)
{
    return a.x < b.x;
}

// The parameter t is where p falls along a to b, clamped to 0..1 so that the distance is to the
// segment and not to the endless line. When a equals b, t stays 0 and the distance is to that one
// point. Example: p (3,4), a (0,0), b (2,0) gives t = 6 / 4 = 1.5, clamped to 1, and 1 + 16 = 17.
double segmentDistanceSquared(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    double t = length > 0 ? QPointF::dotProduct(p - a, ab) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return QPointF::dotProduct(d, d);
}

// One shared empty vector, so that Line::points is never null; the methods here dereference it
// without a check.
const std::shared_ptr<const std::vector<PeriodStore::Point>> &noPoints()
{
    static const auto empty = std::make_shared<const std::vector<PeriodStore::Point>>();
    return empty;
}

} // namespace

ChartLines::ChartLines(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setSelectable(QCP::stNone);
    setAntialiased(false); // dense lines: antialiasing costs far more than it shows
}

ChartLines::~ChartLines()
{
    // All drawings are flagged before the first wait, so they stop side by side and not one after
    // another.
    for (Running &running : m_running)
        running.cancelled->store(true);
    for (Running &running : m_running)
        running.done.wait();
}

int ChartLines::addLine(const QColor &color)
{
    // No method removes a line, so the index returned here stays valid for the object's life.
    m_lines.push_back({color, noPoints(), true, nullptr, 0});
    ++m_dataGeneration;
    return lineCount() - 1;
}

void ChartLines::setPoints(int line, std::vector<Point> points)
{
    // ChartKeySpan's binary searches and getKeyRange rely on ascending x. The check spares sorted
    // input the sort, and readings with equal times keep the order they came in.
    if (!std::is_sorted(points.begin(), points.end(), byKey))
        std::stable_sort(points.begin(), points.end(), byKey);
    m_lines[std::size_t(line)].points =
        points.empty() ? noPoints() : std::make_shared<const std::vector<Point>>(std::move(points));
    // Gaps are indices into the points, so they must be found again whenever the vector is
    // replaced.
    findGaps(m_lines[std::size_t(line)]);
    ++m_dataGeneration;
}

// Each call copies the whole line, so its cost grows with the line's length. Going through
// setPoints puts a late reading in its place and renews the gaps.
void ChartLines::appendPoint(int line, Point point)
{
    // A picture being drawn may hold the points: the line gets a new copy.
    std::vector<Point> points;
    const std::vector<Point> &old = *m_lines[std::size_t(line)].points;
    points.reserve(old.size() + 1);
    points = old;
    points.push_back(point);
    setPoints(line, std::move(points));
}

void ChartLines::findGaps(Line &line) const
{
    // A line without gaps keeps a null pointer, which the drawing code takes as unbroken.
    line.gaps.reset();
    if (!m_gapsShown)
        return;
    ChartGaps gaps = FindLineGaps(*line.points);
    if (!gaps.empty())
        line.gaps = std::make_shared<const ChartGaps>(std::move(gaps));
}

void ChartLines::setGapsShown(bool on)
{
    // Returning early leaves the counter alone, so the cached picture stays usable.
    if (m_gapsShown == on)
        return;
    m_gapsShown = on;
    for (Line &line : m_lines)
        findGaps(line);
    ++m_dataGeneration;
}

const ChartGaps &ChartLines::gaps(int line) const
{
    static const ChartGaps none;
    const auto &gaps = m_lines[std::size_t(line)].gaps;
    return gaps ? *gaps : none;
}

void ChartLines::setLineVisible(int line, bool visible)
{
    if (m_lines[std::size_t(line)].visible == visible)
        return;
    // The visibility counter makes the picture outdated but leaves the data counter as it is, so
    // drawStandIn may still show the old picture while a new one is drawn.
    m_lines[std::size_t(line)].visible = visible;
    ++m_visibilityGeneration;
}

void ChartLines::setExtraValueAxes(std::vector<QCPAxis *> axes)
{
    // Held as QPointer: an axis deleted elsewhere turns null, and valueMaps then falls back to the
    // plottable's own axis.
    m_extraAxes.assign(axes.begin(), axes.end());
    ++m_visibilityGeneration;
}

void ChartLines::setLineAxis(int line, int axis)
{
    Line &l = m_lines[std::size_t(line)];
    if (l.axis == axis)
        return;
    l.axis = axis;
    ++m_visibilityGeneration;
}

// Entry 0 is the plottable's own axis and entry n is m_extraAxes[n - 1]. An extra axis that is
// gone or has no extent gets entry 0's map, since AxisMap divides by the range's size. The own
// axis isn't checked here: callers must first make sure that it exists and its range is not empty.
std::vector<AxisMap> ChartLines::valueMaps() const
{
    std::vector<AxisMap> maps{AxisMap(*mValueAxis)};
    for (const QPointer<QCPAxis> &axis : m_extraAxes)
        maps.push_back(axis && axis->range().size() > 0 ? AxisMap(*axis) : maps.front());
    return maps;
}

QCPRange ChartLines::lineValueRange(int line, bool &found) const
{
    // Starting from an inverted range leaves lower above upper when there are no points, which is
    // how found becomes false. A NaN value fails both comparisons and is passed over.
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    for (const Point &p : *m_lines[std::size_t(line)].points) {
        lower = std::min(lower, p.y);
        upper = std::max(upper, p.y);
    }
    found = lower <= upper;
    return found ? QCPRange(lower, upper) : QCPRange();
}

QCPRange ChartLines::valueRange(int axis, bool &found) const
{
    QCPRange range;
    found = false;
    for (int l = 0; l < lineCount(); ++l) {
        if (!m_lines[std::size_t(l)].visible || m_lines[std::size_t(l)].axis != axis)
            continue;
        bool lineFound = false;
        const QCPRange r = lineValueRange(l, lineFound);
        if (!lineFound)
            continue;
        // The first range is taken as it is; merging it with the default 0..0 would pull zero into
        // the result.
        range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
        found = true;
    }
    return range;
}

bool ChartLines::hasVisiblePoints() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const Line &line) { return line.visible && !line.points->empty(); });
}

void ChartLines::draw(QCPPainter *painter)
{
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    // AxisMap divides by the range's size, so an empty range must not get past this point.
    if (!keyAxis || !valueAxis || keyAxis->range().size() <= 0 || valueAxis->range().size() <= 0)
        return;
    applyDefaultAntialiasingHint(painter);
    const QRect area = clipRect();
    // QPainter's per-pixel blending of thousands of long lines costs many frames, so on a
    // raster the lines are set pixel by pixel into one picture of the plot area.
    const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster
                        && !painter->antialiasing() && !area.isEmpty();
    if (!raster) {
        drawOnPainter(painter);
        return;
    }
    const View view{AxisMap(*keyAxis), valueMaps(), area, m_dataGeneration, m_visibilityGeneration};
    // Further replots with the same view must not start a second thread for the same picture.
    if (m_pending && m_pending->view == view) {
        drawStandIn(painter, view); // that picture is on its way
        return;
    }
    if (!(m_picture && m_picture->view == view)) {
        ChartRasterJob job = rasterJob(view);
        // pointCount covers only the points in the key range shown, before they are reduced to
        // columns, so zooming in can bring a large chart back to drawing at once.
        if (m_backgroundDrawing && job.pointCount > ForegroundPointLimit) {
            startBackgroundDrawing(std::move(job), view);
            drawStandIn(painter, view);
            return;
        }
        // Cancelling alone is not enough: a finished image may already wait in the event queue,
        // and its call is turned away only because m_pending no longer matches.
        if (m_pending) { // a picture for other axes is no longer wanted
            m_pending->cancelled->store(true);
            m_pending.reset();
        }
        takePicture(view, DrawChartRaster(job));
    }
    painter->drawImage(area.topLeft(), m_picture->image);
}

// Uses the same spans and polylines as the raster path, so both show the same reduced lines. It
// runs when the painter has no raster engine or has antialiasing on.
void ChartLines::drawOnPainter(QCPPainter *painter)
{
    const AxisMap toX(*mKeyAxis);
    const std::vector<AxisMap> toY = valueMaps();
    const QCPRange keys = mKeyAxis->range();
    painter->setBrush(Qt::NoBrush);
    for (const Line &line : m_lines) {
        if (!line.visible || line.points->empty())
            continue;
        const auto [first, last] = ChartKeySpan(*line.points, keys);
        if (first >= last)
            continue;
        ChartPolyline(*line.points, first, last, toX, mapOf(toY, line), m_polyline, line.gaps.get());
        painter->setPen(QPen(line.color, 1));
        ForEachPolylinePart(m_polyline, [painter](const QPointF *part, std::size_t count) {
            // A polyline of one point has no segment to draw, so a lone reading between gaps is
            // set as a point.
            if (count == 1)
                painter->drawPoint(part[0]);
            else
                painter->drawPolyline(part, int(count));
        });
    }
}

ChartRasterJob ChartLines::rasterJob(const View &view) const
{
    ChartRasterJob job;
    job.toX = view.toX;
    job.origin = view.area.topLeft();
    job.size = view.area.size();
    const QCPRange keys = mKeyAxis->range();
    job.colors.reserve(m_lines.size() + 1);
    job.colors.push_back(0); // transparent
    for (std::size_t l = 0; l < m_lines.size(); ++l) {
        const Line &line = m_lines[l];
        // Full alpha makes the plain RGB value valid in the premultiplied image that
        // DrawChartRaster fills.
        job.colors.push_back(line.color.rgb() | 0xFF000000u);
        if (!line.visible || line.points->empty())
            continue;
        const auto [first, last] = ChartKeySpan(*line.points, keys);
        if (first >= last)
            continue;
        // The job shares ownership of points and gaps, so a setPoints during the drawing replaces
        // the line's pointer and leaves the thread's data alive and unchanged.
        job.lines.push_back({quint16(l + 1), line.points, first, last, line.gaps, mapOf(view.toY, line)});
        job.pointCount += last - first;
    }
    return job;
}

void ChartLines::startBackgroundDrawing(ChartRasterJob job, const View &view)
{
    // The cancelled drawing stays in m_running until its thread ends. Destroying a future from
    // std::async waits for the task, so dropping it here would block the replot.
    if (m_pending)
        m_pending->cancelled->store(true);
    forgetFinishedDrawings();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_pending = Drawing{view, cancelled};
    // The destructor waits for the thread, so `this` outlives it; the queued call runs
    // on this object's thread.
    m_running.push_back({std::async(std::launch::async,
                                    [this, job = std::move(job), view, cancelled] {
                                        QImage image = DrawChartRaster(job, cancelled.get());
                                        // A null image means the drawing was cancelled, so there
                                        // is nothing to deliver.
                                        if (image.isNull())
                                            return;
                                        QMetaObject::invokeMethod(
                                            this, [this, view, image = std::move(image)]() mutable {
                                                // The axes or lines may have changed since the
                                                // start; only the picture still waited for is taken.
                                                if (!m_pending || !(m_pending->view == view))
                                                    return;
                                                m_pending.reset();
                                                takePicture(view, std::move(image));
                                                // The queued replot calls draw() again, which now
                                                // finds a fitting picture and just paints it.
                                                if (mParentPlot)
                                                    mParentPlot->replot(QCustomPlot::rpQueuedReplot);
                                            },
                                            Qt::QueuedConnection);
                                    }),
                         cancelled});
}

void ChartLines::takePicture(const View &view, QImage image)
{
    m_picture = Picture{view, std::move(image)};
}

void ChartLines::drawStandIn(QCPPainter *painter, const View &view) const
{
    // The previous picture of the same points, moved to where its corners fall on the
    // axes as they are now; none after new points (it would show another period).
    if (!m_picture || m_picture->view.dataGeneration != view.dataGeneration || m_picture->image.isNull())
        return;
    // Each corner goes from old pixel to coordinate to new pixel. Example: keys 0..100 on pixels
    // 0..200 become 50..150, so the left edge lands at -100 and the right at 100. Only value axis
    // 0 places the picture; lines on other axes move along with it until the new one comes.
    const View &old = m_picture->view;
    const QRectF oldArea(old.area);
    const AxisMap &toY = view.toY.front();
    const AxisMap &oldY = old.toY.front();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to reach the outer
    // edge.
    const QRectF target(QPointF(view.toX(old.toX.coordAt(oldArea.left())), toY(oldY.coordAt(oldArea.top()))),
                        QPointF(view.toX(old.toX.coordAt(oldArea.right() + 1)), toY(oldY.coordAt(oldArea.bottom() + 1))));
    painter->save();
    painter->setClipRect(view.area, Qt::IntersectClip);
    painter->drawImage(target.normalized(), m_picture->image);
    painter->restore();
}

void ChartLines::forgetFinishedDrawings()
{
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(),
                                   [](const Running &running) {
                                       // A wait of zero seconds only asks for the state, so this
                                       // never blocks and running drawings stay in the list.
                                       return running.done.wait_for(std::chrono::seconds(0))
                                              == std::future_status::ready;
                                   }),
                    m_running.end());
}

std::optional<ChartLines::Hit> ChartLines::nearestPoint(const QPointF &pixel, double maxDistance) const
{
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || keyAxis->range().size() <= 0 || valueAxis->range().size() <= 0)
        return std::nullopt;
    const AxisMap toX(*keyAxis);
    const std::vector<AxisMap> toYs = valueMaps();
    const double keyA = keyAxis->pixelToCoord(pixel.x() - maxDistance);
    const double keyB = keyAxis->pixelToCoord(pixel.x() + maxDistance);
    // On a reversed axis the left pixel has the larger key, so the two are put in order first.
    const QCPRange near(std::min(keyA, keyB), std::max(keyA, keyB));
    std::optional<Hit> best;
    double bestDistance = maxDistance * maxDistance;
    // Later lines are drawn on top, so on a tie the later one wins.
    for (int l = 0; l < lineCount(); ++l) {
        const Line &line = m_lines[std::size_t(l)];
        if (!line.visible || line.points->empty())
            continue;
        const std::vector<Point> &points = *line.points;
        const AxisMap &toY = mapOf(toYs, line);
        // The span includes a neighbour on each side, so a long segment passing the pixel is found
        // even when both its ends lie outside the window.
        const auto [first, last] = ChartKeySpan(points, near);
        const ChartGaps *gaps = line.gaps.get();
        for (std::size_t i = first; i < last; ++i) {
            const QPointF a(toX(points[i].x), toY(points[i].y));
            // A gap index names the point after the break, so i + 1 in the list means no segment
            // leaves point i.
            const bool broken = gaps && std::binary_search(gaps->begin(), gaps->end(), i + 1);
            // Without a segment b equals a: the distance is to the point alone, and nearerB below
            // stays false, so the hit is i.
            const QPointF b = i + 1 < last && !broken ? QPointF(toX(points[i + 1].x), toY(points[i + 1].y)) : a;
            const double d = segmentDistanceSquared(pixel, a, b);
            if (d <= bestDistance) {
                bestDistance = d;
                const bool nearerB = QLineF(pixel, b).length() < QLineF(pixel, a).length();
                best = Hit{l, int(nearerB ? i + 1 : i)};
            }
        }
    }
    return best;
}

double ChartLines::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1; // lines are not selectable; hovering is answered by nearestPoint
}

QCPRange ChartLines::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    QCPRange range;
    foundRange = false;
    for (const Line &line : m_lines) {
        if (!line.visible || line.points->empty())
            continue;
        // Points are in time order, so the first and last give the range without a scan.
        const QCPRange r(line.points->front().x, line.points->back().x);
        range = foundRange ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
        foundRange = true;
    }
    return range;
}

QCPRange ChartLines::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &inKeyRange) const
{
    // A default-constructed range is the parameter's default and stands for no restriction on
    // keys.
    const bool allKeys = inKeyRange == QCPRange();
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    for (const Line &line : m_lines) {
        // This answers for the plottable's own value axis, so lines on extra axes are left out;
        // valueRange covers those.
        if (!line.visible || line.axis != 0)
            continue;
        for (const Point &p : *line.points) {
            if (!allKeys && !inKeyRange.contains(p.x))
                continue;
            lower = std::min(lower, p.y);
            upper = std::max(upper, p.y);
        }
    }
    foundRange = lower <= upper;
    return foundRange ? QCPRange(lower, upper) : QCPRange();
}

} // namespace orvek
