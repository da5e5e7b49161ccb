#pragma once

#include "history/PeriodStore.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <optional>
#include <qcustomplot.h>
#include <vector>

namespace orvek {

// All lines of the trend chart in one plottable. Each line is drawn as one polyline
// reduced to what the pixels can show: points that fall into the same pixel column
// become that column's first, lowest, highest and last value. So a replot costs about
// the same whether the points sit on 20 lines or on 10,000.
class ChartLines : public QCPAbstractPlottable {
    Q_OBJECT
public:
    using Point = PeriodStore::Point;
    // The plot area as line numbers + 1 (0: no line), column by column, so that the
    // steep runs of dense charts write neighbouring cells.
    struct Cells {
        int width = 0;
        int height = 0;
        std::vector<quint16> ids;

        void resize(int w, int h)
        {
            width = w;
            height = h;
            ids.assign(std::size_t(w) * std::size_t(h), 0);
        }
        std::size_t index(int x, int y) const { return std::size_t(x) * std::size_t(height) + std::size_t(y); }
    };

    ChartLines(QCPAxis *keyAxis, QCPAxis *valueAxis);

    int addLine(const QColor &color);
    int lineCount() const { return int(m_lines.size()); }
    // Points of a line, kept in time order (a stable sort when they come unsorted).
    void setPoints(int line, std::vector<Point> points);
    const std::vector<Point> &points(int line) const { return m_lines[std::size_t(line)].points; }
    QColor color(int line) const { return m_lines[std::size_t(line)].color; }
    bool lineVisible(int line) const { return m_lines[std::size_t(line)].visible; }
    void setLineVisible(int line, bool visible) { m_lines[std::size_t(line)].visible = visible; }
    bool hasVisiblePoints() const;

    // The point of a visible line nearest to a pixel position, within maxDistance pixels.
    struct Hit {
        int line = -1;
        int point = -1;
    };
    std::optional<Hit> nearestPoint(const QPointF &pixel, double maxDistance) const;

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *, const QRectF &) const override {}

private:
    struct Line {
        QColor color;
        std::vector<Point> points;
        bool visible = true;
    };
    // Indices [first, last) of the points needed to draw the key range: the ones inside
    // and one neighbour on each side, so a line runs on to the edge.
    static std::pair<std::size_t, std::size_t> keySpan(const std::vector<Point> &points, const QCPRange &keys);

    std::vector<Line> m_lines;
    std::vector<QPointF> m_polyline; // reused between lines and replots
    const QImage &cellsImage();      // m_cells in the lines' colours

    Cells m_cells;                   // the plot area, reused between replots
    std::vector<QRgb> m_colors;
    QImage m_raster;
};

} // namespace orvek
