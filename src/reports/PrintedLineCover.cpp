#include "reports/PrintedLineCover.h"

#include "reports/PrintedGraph.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace orvek {

namespace {

// Bitmap pixels per point.
constexpr double Scale = 6.0;
// How far from a segment its stroke can change a printed pixel, in points: half the pen
// (0.5), about a page pixel at 300 dpi (0.17) and a bitmap pixel's half diagonal (0.12);
// where a drawn stretch ends on the segment, its square cap reaches half the pen along its
// diagonal (0.71) instead of half the pen.
constexpr double BodyReach = 0.79;
constexpr double CapReach = 1.0;

bool isBreak(const QPointF &p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

// A segment a-b with what every row of it needs computed once.
struct Segment {
    Segment(QPointF from, QPointF to) : a(from), b(to), d(to - from), length(std::hypot(d.x(), d.y())) {}
    QPointF a, b, d;
    double length;
};

// The x range of the points of row y within distance r of the segment (empty: lo > hi);
// without round ends, only those whose foot lies on the segment (a flat-ended stroke).
inline std::pair<double, double> rowSpan(const Segment &s, double y, double r, bool roundEnds = true)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double from, double to) {
        if (from <= to) {
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
    };
    const QPointF &a = s.a;
    const QPointF &d = s.d;
    const double length = s.length;
    // The round ends.
    if (roundEnds) {
        for (const QPointF &end : {a, s.b}) {
            const double dy = y - end.y();
            if (std::abs(dy) <= r) {
                const double w = std::sqrt(r * r - dy * dy);
                take(end.x() - w, end.x() + w);
            }
        }
    }
    // The band along the segment: perpendicular distance within r and the foot on it.
    if (length > 0 && d.y() != 0) {
        double from = a.x() + ((y - a.y()) * d.x() - r * length) / d.y();
        double to = a.x() + ((y - a.y()) * d.x() + r * length) / d.y();
        if (from > to)
            std::swap(from, to);
        if (d.x() != 0) {
            // t = ((x - ax) dx + (y - ay) dy) / |d|^2 within [0, 1]
            double t0 = a.x() + (0 - (y - a.y()) * d.y()) / d.x();
            double t1 = a.x() + (length * length - (y - a.y()) * d.y()) / d.x();
            if (t0 > t1)
                std::swap(t0, t1);
            from = std::max(from, t0);
            to = std::min(to, t1);
        } else {
            const double t = (y - a.y()) / d.y();
            if (t < 0 || t > 1)
                from = to + 1;
        }
        take(from, to);
    } else if (length > 0 && std::abs(y - a.y()) <= r) {
        take(std::min(a.x(), s.b.x()), std::max(a.x(), s.b.x()));
    }
    return {lo, hi};
}

// Every bitmap pixel whose centre lies within reachPoints of segment a-b is set. Points are
// bitmap coordinates of the plot area.
bool buried(const CoverBitmap &covered, QPointF a, QPointF b, double reachPoints)
{
    const double reach = reachPoints * Scale;
    const int y0 = int(std::floor(std::min(a.y(), b.y()) - reach));
    const int y1 = int(std::ceil(std::max(a.y(), b.y()) + reach));
    if (y0 < 0 || y1 >= covered.height())
        return false;
    const int width = covered.width();
    // Every row's span lies within the reach around the segment's extent (a pixel more each
    // side for rounding): when all of that is set, so is every span.
    const int left = int(std::floor(std::min(a.x(), b.x()) - reach)) - 1;
    const int right = int(std::ceil(std::max(a.x(), b.x()) + reach)) + 1;
    if (left >= 0 && right < width && covered.allSet(y0, y1, left, right))
        return true;
    const Segment segment(a, b);
    for (int y = y0; y <= y1; ++y) {
        const auto [lo, hi] = rowSpan(segment, y + 0.5, reach);
        if (lo > hi)
            continue;
        const int x0 = int(std::ceil(lo - 0.5));
        const int x1 = int(std::floor(hi - 0.5));
        if (x0 > x1)
            continue;
        if (x0 < 0 || x1 >= width)
            return false;
        if (!covered.allSet(y, x0, x1))
            return false;
    }
    return true;
}

// Sets the bitmap pixels whose centre lies in the flat-ended band of half width r around a-b.
void paintBand(CoverBitmap &covered, QPointF a, QPointF b, double r)
{
    const int y0 = std::max(0, int(std::floor(std::min(a.y(), b.y()) - r)));
    const int y1 = std::min(covered.height() - 1, int(std::ceil(std::max(a.y(), b.y()) + r)));
    const Segment segment(a, b);
    for (int y = y0; y <= y1; ++y) {
        const auto [lo, hi] = rowSpan(segment, y + 0.5, r, false);
        const int x0 = std::max(0, int(std::ceil(lo - 0.5)));
        const int x1 = std::min(covered.width() - 1, int(std::floor(hi - 0.5)));
        if (lo <= hi && x0 <= x1)
            covered.set(y, x0, x1);
    }
}

} // namespace

void PrintedLineCover::reset()
{
    m_found = false;
    m_buried.clear();
    m_steps = false;
    m_covered = CoverBitmap();
}

void PrintedLineCover::beginSteps(int lineCount)
{
    reset();
    m_steps = true;
    m_stepLineCount = lineCount;
}

void PrintedLineCover::nextStep()
{
    m_found = false;
    m_buried.clear();
}

QVector<QPointF> PrintedLineCover::visibleStretches(const PrintedGraph *graph, const QVector<QPointF> &points)
{
    if (!m_found && graph->parentPlot())
        find(*graph->parentPlot());
    const auto found = m_buried.find(graph);
    if (found == m_buried.end() || found->second.size() + 1 != std::size_t(points.size()))
        return points;
    const std::vector<bool> &segmentBuried = found->second;
    QVector<QPointF> kept;
    kept.reserve(points.size());
    const QPointF gap(std::nan(""), std::nan(""));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool before = i > 0 && !segmentBuried[std::size_t(i - 1)];
        const bool after = i + 1 < points.size() && !segmentBuried[std::size_t(i)];
        if (i > 0 && !before && !kept.isEmpty() && !isBreak(kept.back()))
            kept.append(gap);
        // A vertex is kept when a segment on either side of it is drawn.
        if (before || after || isBreak(points[i]))
            kept.append(points[i]);
    }
    return kept;
}

void PrintedLineCover::find(QCustomPlot &plot)
{
    m_found = true;
    std::vector<PrintedGraph *> graphs;
    for (int i = 0; i < plot.plottableCount(); ++i) {
        auto *graph = dynamic_cast<PrintedGraph *>(plot.plottable(i));
        if (graph && graph->realVisibility() && graph->pen().style() == Qt::SolidLine
            && graph->lineStyle() == QCPGraph::lsLine)
            graphs.push_back(graph);
    }
    // A single line (the sensor report's) buries too little of itself to pay for the bitmap.
    if ((m_steps ? m_stepLineCount : int(graphs.size())) < 2 || graphs.empty())
        return;
    const QRect area = graphs.front()->keyAxis()->axisRect()->rect();
    const QSize bitmapSize(int(std::ceil(area.width() * Scale)), int(std::ceil(area.height() * Scale)));
    if (!m_steps || m_covered.size() != bitmapSize) {
        m_covered = CoverBitmap(bitmapSize);
    }
    CoverBitmap &covered = m_covered;
    QTransform toBitmap;
    toBitmap.scale(Scale, Scale);
    toBitmap.translate(-area.left(), -area.top());

    const auto map = [&](const QPointF &p) { return toBitmap.map(p); };
    // From the last line drawn to the first, and in each line from its last segment to its
    // first: a segment is tested against what the lines after it and the drawn segments
    // after it paint, and added to that when it is drawn.
    for (auto it = graphs.rbegin(); it != graphs.rend(); ++it) {
        const PrintedGraph *graph = *it;
        const QVector<QPointF> vertices = graph->printedVertices();
        QVector<QPointF> points(vertices.size()); // in bitmap coordinates
        for (qsizetype i = 0; i < vertices.size(); ++i)
            points[i] = isBreak(vertices[i]) ? vertices[i] : map(vertices[i]);
        const std::size_t segments = points.isEmpty() ? 0 : std::size_t(points.size() - 1);
        std::vector<bool> segmentBuried(segments, false);
        const double halfPen = (graph->pen().widthF() > 0 ? graph->pen().widthF() : 1.0) / 2 * Scale;
        auto isSegment = [&](std::size_t k) {
            return !isBreak(points[qsizetype(k)]) && !isBreak(points[qsizetype(k) + 1]);
        };
        // What a drawn segment surely paints: its band, flat-ended (joins and caps only add).
        auto paint = [&](std::size_t k) {
            paintBand(covered, points[qsizetype(k)], points[qsizetype(k) + 1], halfPen);
        };
        for (std::size_t k = segments; k-- > 0;) {
            if (!isSegment(k))
                continue;
            segmentBuried[k] = buried(covered, points[qsizetype(k)], points[qsizetype(k) + 1], BodyReach);
            if (!segmentBuried[k])
                paint(k);
        }
        // A drawn stretch that ends on a buried segment ends there with a cap: the cap must
        // be covered too, or the segment is drawn after all (and the stretch ends one
        // segment further on).
        auto drawn = [&](std::size_t k) { return !segmentBuried[k] && isSegment(k); };
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t k = 0; k < segments; ++k) {
                if (!segmentBuried[k])
                    continue;
                const bool capBefore = k > 0 && drawn(k - 1);
                const bool capAfter = k + 1 < segments && drawn(k + 1);
                if ((capBefore && !buried(covered, points[qsizetype(k)], points[qsizetype(k)], CapReach))
                    || (capAfter
                        && !buried(covered, points[qsizetype(k) + 1], points[qsizetype(k) + 1], CapReach))) {
                    segmentBuried[k] = false;
                    paint(k);
                    changed = true;
                }
            }
        }
        m_buried[graph] = std::move(segmentBuried);
    }
    if (!m_steps)
        m_covered = CoverBitmap();
}

} // namespace orvek
