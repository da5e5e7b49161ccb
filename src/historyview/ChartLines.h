#pragma once

#include "history/PeriodStore.h"
#include "historyview/ChartRaster.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <future>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <vector>

namespace orvek {

// All lines of the trend chart in one plottable. Each line is drawn as one polyline
// reduced to what the pixels can show: points that fall into the same pixel column
// become that column's first, lowest, highest and last value. So a replot costs about
// the same whether the points sit on 20 lines or on 10,000.
//
// On screen the lines are set into a picture of the plot area. A picture of many points
// is drawn on another thread: until it is ready the previous one stands in (moved and
// scaled to the new axes), and the chart is replotted when it comes.
class ChartLines : public QCPAbstractPlottable {
    Q_OBJECT
public:
    using Point = PeriodStore::Point;

    ChartLines(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~ChartLines() override;

    int addLine(const QColor &color);
    int lineCount() const { return int(m_lines.size()); }
    // Points of a line, kept in time order (a stable sort when they come unsorted).
    void setPoints(int line, std::vector<Point> points);
    // One more point after the others (a live reading); kept in time order.
    void appendPoint(int line, Point point);
    const std::vector<Point> &points(int line) const { return *m_lines[std::size_t(line)].points; }
    QColor color(int line) const { return m_lines[std::size_t(line)].color; }
    bool lineVisible(int line) const { return m_lines[std::size_t(line)].visible; }
    void setLineVisible(int line, bool visible);
    bool hasVisiblePoints() const;
    // Value axes the lines can be drawn against; axis 0 is always the plottable's own.
    void setExtraValueAxes(std::vector<QCPAxis *> axes);
    void setLineAxis(int line, int axis); // 0: the plottable's own
    int lineAxis(int line) const { return m_lines[std::size_t(line)].axis; }
    // The values of the visible lines on one axis (all keys).
    QCPRange valueRange(int axis, bool &found) const;
    // The value range of one line (all its points); found false when it has none.
    QCPRange lineValueRange(int line, bool &found) const;
    // On: a line is broken where it has no reading for much longer than usual (FindLineGaps).
    void setGapsShown(bool on);
    bool gapsShown() const { return m_gapsShown; }
    // Where line i is broken (indices as FindLineGaps gives them); empty with gaps off.
    const ChartGaps &gaps(int line) const;

    // Off: every picture is drawn during the replot (for measuring the drawing itself).
    void setBackgroundDrawing(bool on) { m_backgroundDrawing = on; }
    bool backgroundDrawingAllowed() const { return m_backgroundDrawing; }
    // True while a picture is being drawn on another thread.
    bool drawingInBackground() const { return m_pending.has_value(); }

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
        std::shared_ptr<const std::vector<Point>> points;
        bool visible = true;
        std::shared_ptr<const ChartGaps> gaps; // null: none
        int axis = 0;
    };
    std::vector<AxisMap> valueMaps() const; // by axis
    const AxisMap &mapOf(const std::vector<AxisMap> &maps, const Line &line) const
    {
        return maps[std::size_t(line.axis) < maps.size() ? std::size_t(line.axis) : 0];
    }
    void findGaps(Line &line) const;
    // What a picture of the plot area shows.
    struct View {
        AxisMap toX;
        std::vector<AxisMap> toY; // by value axis
        QRect area;
        quint64 dataGeneration = 0;
        quint64 visibilityGeneration = 0;
        bool operator==(const View &other) const
        {
            return toX == other.toX && toY == other.toY && area == other.area
                   && dataGeneration == other.dataGeneration && visibilityGeneration == other.visibilityGeneration;
        }
    };
    struct Picture {
        View view;
        QImage image;
    };
    struct Drawing {
        View view;
        std::shared_ptr<std::atomic_bool> cancelled;
    };

    void drawOnPainter(QCPPainter *painter);
    ChartRasterJob rasterJob(const View &view) const;
    void startBackgroundDrawing(ChartRasterJob job, const View &view);
    void takePicture(const View &view, QImage image);
    void drawStandIn(QCPPainter *painter, const View &view) const;
    void forgetFinishedDrawings();

    std::vector<Line> m_lines;
    std::vector<QPointF> m_polyline; // reused between lines and replots
    quint64 m_dataGeneration = 0;
    quint64 m_visibilityGeneration = 0;
    bool m_backgroundDrawing = true;
    bool m_gapsShown = false;
    std::vector<QPointer<QCPAxis>> m_extraAxes;
    std::optional<Picture> m_picture;
    std::optional<Drawing> m_pending;
    struct Running {
        std::future<void> done;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    std::vector<Running> m_running; // waited for on destruction
};

} // namespace orvek
