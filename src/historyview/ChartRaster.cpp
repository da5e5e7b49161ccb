/*
 * Reduces lines to a few points per pixel column and sets them into an image. For each line of a
 * job, DrawChartRaster has ChartPolyline turn the points into pixels and drawSegment write colour
 * ids into a grid; a last pass looks the ids up as colours. It reads only the job and the cancel
 * flag, so it can run away from the chart's thread. ChartKeySpan supplies the index range that
 * ChartPolyline works on.
 */
#include "historyview/ChartRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvek {

namespace {

// The plot area as colour ids, column by column, so that the steep runs of dense charts
// write neighbouring cells.
struct Cells {
    int width = 0;
    int height = 0;
    // Id 0 marks a cell no line has touched.
    std::vector<quint16> ids;

    Cells(int w, int h) : width(w), height(h), ids(std::size_t(w) * std::size_t(h), 0) {}
    std::size_t index(int x, int y) const { return std::size_t(x) * std::size_t(height) + std::size_t(y); }
};

// A 1-pixel line from a to b into the cells, clipped to them.
void drawSegment(Cells &cells, QPointF a, QPointF b, quint16 id)
{
    const double xMax = cells.width - 1;
    const double yMax = cells.height - 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
    // Narrows [t0, t1] to the part of the segment on the inner side of one edge, or returns false
    // when nothing is left. Example: x from -10 to 10 at the left edge gives p = -20, q = -10, so
    // t0 becomes 0.5.
    const auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!clip(-dx, a.x()) || !clip(dx, xMax - a.x()) || !clip(-dy, a.y()) || !clip(dy, yMax - a.y()))
        return;
    const auto toPixel = [](double v, double max) { return int(std::clamp(v + 0.5, 0.0, max)); };
    int x0 = toPixel(a.x() + t0 * dx, xMax);
    int y0 = toPixel(a.y() + t0 * dy, yMax);
    int x1 = toPixel(a.x() + t1 * dx, xMax);
    int y1 = toPixel(a.y() + t1 * dy, yMax);
    quint16 *data = cells.ids.data();
    // Stepping along the longer direction leaves no holes. The other coordinate runs in 16.16
    // fixed point, starting half a pixel up so the shift rounds: (0,0) to (2,4) sets columns 0, 1,
    // 1, 2, 2.
    if (std::abs(y1 - y0) >= std::abs(x1 - x0)) {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // Equal rows in this branch mean a single pixel, where the division would be by zero.
        const qint64 step = y1 > y0 ? (qint64(x1 - x0) << 16) / (y1 - y0) : 0;
        qint64 x = (qint64(x0) << 16) + 0x8000;
        for (int y = y0; y <= y1; ++y, x += step)
            data[cells.index(int(x >> 16), y)] = id;
    } else {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const qint64 step = (qint64(y1 - y0) << 16) / (x1 - x0);
        qint64 y = (qint64(y0) << 16) + 0x8000;
        for (int x = x0; x <= x1; ++x, y += step)
            data[cells.index(x, int(y >> 16))] = id;
    }
}

} // namespace

std::pair<std::size_t, std::size_t> ChartKeySpan(const ChartPoints &points, const QCPRange &keys)
{
    using Point = PeriodStore::Point;
    const auto lower = std::lower_bound(points.begin(), points.end(), keys.lower,
                                        [](const Point &p, double key) { return p.x < key; });
    const auto upper = std::upper_bound(points.begin(), points.end(), keys.upper,
                                        [](double key, const Point &p) { return key < p.x; });
    std::size_t first = std::size_t(lower - points.begin());
    std::size_t last = std::size_t(upper - points.begin());
    // Times 10, 20, 30, 40 with keys 15..25 give [1, 2), widened to [0, 3). With no point inside,
    // the two neighbours still give the segment that crosses the view.
    if (first > 0)
        --first;
    if (last < points.size())
        ++last;
    return {first, last};
}

void ChartPolyline(const ChartPoints &points, std::size_t first, std::size_t last, const AxisMap &toX,
                   const AxisMap &toY, std::vector<QPointF> &polyline, const ChartGaps *gaps)
{
    polyline.clear();
    // A gap at first itself is skipped, since no point before it is drawn.
    auto nextGap = gaps ? std::upper_bound(gaps->begin(), gaps->end(), first) : ChartGaps::const_iterator();
    const auto gapsEnd = gaps ? gaps->end() : ChartGaps::const_iterator();
    const auto push = [&polyline](double x, double y) {
        if (polyline.empty() || polyline.back() != QPointF(x, y))
            polyline.emplace_back(x, y);
    };
    // NaN equals nothing, so the first point always opens a new column.
    double column = std::numeric_limits<double>::quiet_NaN();
    double columnX = 0, firstY = 0, lowY = 0, highY = 0, lastY = 0;
    int inColumn = 0;
    const auto flush = [&] {
        if (inColumn == 1) {
            push(columnX, firstY);
        } else if (inColumn > 1) {
            // A lone point keeps its exact x; several share the column's centre. Values 5, 9, 2, 6
            // become 5, 2, 9, 6.
            const double x = column + 0.5;
            push(x, firstY);
            push(x, lowY);
            push(x, highY);
            push(x, lastY);
        }
    };
    for (std::size_t i = first; i < last; ++i) {
        if (nextGap != gapsEnd && *nextGap == i) {
            // The column so far belongs to the part before the gap and must go out ahead of the
            // separator.
            flush();
            const double nan = std::numeric_limits<double>::quiet_NaN();
            polyline.emplace_back(nan, nan);
            column = nan;
            inColumn = 0;
            ++nextGap;
        }
        const double x = toX(points[i].x);
        const double y = toY(points[i].y);
        const double c = std::floor(x);
        if (c != column) {
            flush();
            column = c;
            columnX = x;
            firstY = lowY = highY = lastY = y;
            inColumn = 1;
        } else {
            lowY = std::min(lowY, y);
            highY = std::max(highY, y);
            lastY = y;
            ++inColumn;
        }
    }
    flush();
}

QImage DrawChartRaster(const ChartRasterJob &job, const std::atomic_bool *cancelled)
{
    if (job.size.isEmpty())
        return QImage();
    Cells cells(job.size.width(), job.size.height());
    std::vector<QPointF> polyline;
    for (const ChartRasterJob::Line &line : job.lines) {
        // Checked once per line, so a cancelled job still finishes the line it is on.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return QImage();
        ChartPolyline(*line.points, line.first, line.last, job.toX, line.toY, polyline, line.gaps.get());
        ForEachPolylinePart(polyline, [&](const QPointF *part, std::size_t count) {
            // A segment from a point to itself sets one pixel.
            if (count == 1)
                drawSegment(cells, part[0] - job.origin, part[0] - job.origin, line.id);
            for (std::size_t i = 1; i < count; ++i)
                drawSegment(cells, part[i - 1] - job.origin, part[i] - job.origin, line.id);
        });
    }
    // A new QImage is uninitialised, so the loop must write every pixel, empty cells included.
    QImage image(job.size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cells.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < cells.width; ++x)
            row[x] = job.colors[cells.ids[cells.index(x, y)]];
    }
    return image;
}

} // namespace orvek
