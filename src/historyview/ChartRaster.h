#pragma once

#include "history/PeriodStore.h"

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <atomic>
#include <cmath>
#include <memory>
#include <qcustomplot.h>
#include <vector>

namespace orvek {

// Linear map of axis coordinates to pixels, taken from an axis at one moment (so that it
// can be used away from the axis, on another thread).
struct AxisMap {
    double origin = 0;
    double pixelAtOrigin = 0;
    double scale = 1;

    AxisMap() = default;
    explicit AxisMap(const QCPAxis &axis)
        : origin(axis.range().lower), pixelAtOrigin(axis.coordToPixel(origin)),
          scale((axis.coordToPixel(axis.range().upper) - pixelAtOrigin) / axis.range().size())
    {
    }
    double operator()(double coord) const { return pixelAtOrigin + (coord - origin) * scale; }
    double coordAt(double pixel) const { return origin + (pixel - pixelAtOrigin) / scale; }
    bool operator==(const AxisMap &other) const
    {
        return origin == other.origin && pixelAtOrigin == other.pixelAtOrigin && scale == other.scale;
    }
};

using ChartPoints = std::vector<PeriodStore::Point>;

// Indices [first, last) of the points (in time order) needed to draw the key range: the
// ones inside and one neighbour on each side, so a line runs on to the edge.
std::pair<std::size_t, std::size_t> ChartKeySpan(const ChartPoints &points, const QCPRange &keys);

// Indices i (ascending) where a line is broken between points i - 1 and i.
using ChartGaps = std::vector<std::size_t>;

// The pixel polyline of points [first, last): points that fall into the same pixel column
// become that column's first, lowest, highest and last value. Where gaps break the line, a
// point with NaN coordinates separates the parts.
void ChartPolyline(const ChartPoints &points, std::size_t first, std::size_t last, const AxisMap &toX,
                   const AxisMap &toY, std::vector<QPointF> &polyline, const ChartGaps *gaps = nullptr);

// Calls draw(begin, count) for each unbroken part of a polyline from ChartPolyline.
template <class Draw>
void ForEachPolylinePart(const std::vector<QPointF> &polyline, Draw &&draw)
{
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= polyline.size(); ++i) {
        if (i == polyline.size() || std::isnan(polyline[i].x())) {
            if (i > begin)
                draw(polyline.data() + begin, i - begin);
            begin = i + 1;
        }
    }
}

// Everything needed to draw the visible lines into a picture of the plot area, held apart
// from the chart, so the drawing can run on another thread.
struct ChartRasterJob {
    struct Line {
        quint16 id = 0; // colour index (line number + 1)
        std::shared_ptr<const ChartPoints> points;
        std::size_t first = 0;
        std::size_t last = 0;
        std::shared_ptr<const ChartGaps> gaps; // null: never broken
        AxisMap toY;                           // the line's value axis
    };
    std::vector<Line> lines; // in drawing order
    std::vector<QRgb> colors; // by id; 0 is transparent
    AxisMap toX;
    QPointF origin; // the plot area's top left pixel
    QSize size;
    std::size_t pointCount = 0;
};

// The lines set pixel by pixel (1 pixel wide, later lines over earlier ones). Returns a null
// image when cancelled is set while it runs.
QImage DrawChartRaster(const ChartRasterJob &job, const std::atomic_bool *cancelled = nullptr);

} // namespace orvek
