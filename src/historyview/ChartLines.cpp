#include "historyview/ChartLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvek {

namespace {

bool byKey(const PeriodStore::Point &a, const PeriodStore::Point &b)
{
    return a.x < b.x;
}

// Linear map of axis coordinates to pixels.
struct AxisMap {
    double origin;
    double pixelAtOrigin;
    double scale;

    explicit AxisMap(const QCPAxis &axis)
        : origin(axis.range().lower), pixelAtOrigin(axis.coordToPixel(origin)),
          scale((axis.coordToPixel(axis.range().upper) - pixelAtOrigin) / axis.range().size())
    {
    }
    double operator()(double coord) const { return pixelAtOrigin + (coord - origin) * scale; }
};

double segmentDistanceSquared(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    double t = length > 0 ? QPointF::dotProduct(p - a, ab) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return QPointF::dotProduct(d, d);
}

// A 1-pixel line from a to b into the cells of a raster, clipped to it.
void drawSegment(ChartLines::Cells &cells, QPointF a, QPointF b, quint16 id)
{
    const double xMax = cells.width - 1;
    const double yMax = cells.height - 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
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
    if (std::abs(y1 - y0) >= std::abs(x1 - x0)) {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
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

ChartLines::ChartLines(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setSelectable(QCP::stNone);
    setAntialiased(false); // dense lines: antialiasing costs far more than it shows
}

int ChartLines::addLine(const QColor &color)
{
    m_lines.push_back({color, {}, true});
    return lineCount() - 1;
}

void ChartLines::setPoints(int line, std::vector<Point> points)
{
    if (!std::is_sorted(points.begin(), points.end(), byKey))
        std::stable_sort(points.begin(), points.end(), byKey);
    m_lines[std::size_t(line)].points = std::move(points);
}

bool ChartLines::hasVisiblePoints() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const Line &line) { return line.visible && !line.points.empty(); });
}

std::pair<std::size_t, std::size_t> ChartLines::keySpan(const std::vector<Point> &points, const QCPRange &keys)
{
    const auto lower = std::lower_bound(points.begin(), points.end(), keys.lower,
                                        [](const Point &p, double key) { return p.x < key; });
    const auto upper = std::upper_bound(points.begin(), points.end(), keys.upper,
                                        [](double key, const Point &p) { return key < p.x; });
    std::size_t first = std::size_t(lower - points.begin());
    std::size_t last = std::size_t(upper - points.begin());
    if (first > 0)
        --first;
    if (last < points.size())
        ++last;
    return {first, last};
}

void ChartLines::draw(QCPPainter *painter)
{
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || keyAxis->range().size() <= 0 || valueAxis->range().size() <= 0)
        return;
    const AxisMap toX(*keyAxis);
    const AxisMap toY(*valueAxis);
    const QCPRange keys = keyAxis->range();
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);

    // On a raster the lines are set pixel by pixel into one picture of the plot area:
    // QPainter's per-pixel blending of thousands of long lines costs many frames.
    const QRect area = clipRect();
    const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster
                        && !painter->antialiasing() && !area.isEmpty();
    if (raster) {
        m_cells.resize(area.width(), area.height());
    }

    for (std::size_t l = 0; l < m_lines.size(); ++l) {
        const Line &line = m_lines[l];
        if (!line.visible || line.points.empty())
            continue;
        const auto [first, last] = keySpan(line.points, keys);
        if (first >= last)
            continue;
        m_polyline.clear();
        const auto push = [this](double x, double y) {
            if (m_polyline.empty() || m_polyline.back() != QPointF(x, y))
                m_polyline.emplace_back(x, y);
        };
        // The points of one pixel column: its first, lowest, highest and last pixel y.
        double column = std::numeric_limits<double>::quiet_NaN();
        double columnX = 0, firstY = 0, lowY = 0, highY = 0, lastY = 0;
        int inColumn = 0;
        const auto flush = [&] {
            if (inColumn == 1) {
                push(columnX, firstY);
            } else if (inColumn > 1) {
                const double x = column + 0.5;
                push(x, firstY);
                push(x, lowY);
                push(x, highY);
                push(x, lastY);
            }
        };
        for (std::size_t i = first; i < last; ++i) {
            const double x = toX(line.points[i].x);
            const double y = toY(line.points[i].y);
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
        if (raster) {
            const auto id = quint16(l + 1);
            const QPointF origin = area.topLeft();
            if (m_polyline.size() == 1)
                drawSegment(m_cells, m_polyline.front() - origin, m_polyline.front() - origin, id);
            for (std::size_t i = 1; i < m_polyline.size(); ++i)
                drawSegment(m_cells, m_polyline[i - 1] - origin, m_polyline[i] - origin, id);
            continue;
        }
        painter->setPen(QPen(line.color, 1));
        if (m_polyline.size() == 1)
            painter->drawPoint(m_polyline.front());
        else
            painter->drawPolyline(m_polyline.data(), int(m_polyline.size()));
    }
    if (raster)
        painter->drawImage(area.topLeft(), cellsImage());
}

const QImage &ChartLines::cellsImage()
{
    const QSize size(m_cells.width, m_cells.height);
    if (m_raster.size() != size)
        m_raster = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_colors.resize(m_lines.size() + 1);
    m_colors[0] = 0; // transparent
    for (std::size_t l = 0; l < m_lines.size(); ++l)
        m_colors[l + 1] = m_lines[l].color.rgb() | 0xFF000000u;
    for (int y = 0; y < m_cells.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_raster.scanLine(y));
        for (int x = 0; x < m_cells.width; ++x)
            row[x] = m_colors[m_cells.ids[m_cells.index(x, y)]];
    }
    return m_raster;
}

std::optional<ChartLines::Hit> ChartLines::nearestPoint(const QPointF &pixel, double maxDistance) const
{
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || keyAxis->range().size() <= 0 || valueAxis->range().size() <= 0)
        return std::nullopt;
    const AxisMap toX(*keyAxis);
    const AxisMap toY(*valueAxis);
    const double keyA = keyAxis->pixelToCoord(pixel.x() - maxDistance);
    const double keyB = keyAxis->pixelToCoord(pixel.x() + maxDistance);
    const QCPRange near(std::min(keyA, keyB), std::max(keyA, keyB));
    std::optional<Hit> best;
    double bestDistance = maxDistance * maxDistance;
    // Later lines are drawn on top, so on a tie the later one wins.
    for (int l = 0; l < lineCount(); ++l) {
        const Line &line = m_lines[std::size_t(l)];
        if (!line.visible || line.points.empty())
            continue;
        const auto [first, last] = keySpan(line.points, near);
        for (std::size_t i = first; i < last; ++i) {
            const QPointF a(toX(line.points[i].x), toY(line.points[i].y));
            const QPointF b = i + 1 < last ? QPointF(toX(line.points[i + 1].x), toY(line.points[i + 1].y)) : a;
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
        if (!line.visible || line.points.empty())
            continue;
        const QCPRange r(line.points.front().x, line.points.back().x);
        range = foundRange ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
        foundRange = true;
    }
    return range;
}

QCPRange ChartLines::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &inKeyRange) const
{
    const bool allKeys = inKeyRange == QCPRange();
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    for (const Line &line : m_lines) {
        if (!line.visible)
            continue;
        for (const Point &p : line.points) {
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
