#pragma once

#include <QDateTime>

#include "history/PeriodStore.h"
#include "historyview/ChartLimits.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QCPAxis;
class QCPItemStraightLine;
class QCustomPlot;
class QLineEdit;
class QMouseEvent;
class QPushButton;

namespace orvek {

struct AppSettings;
class ChartLegend;
class ChartLines;

// The "Przebiegi" page: one line per device over a naive date-time axis, a legend with a
// tick box per line, and the panel with the "select all / none" buttons. With zoom
// allowed: a dragged rectangle zooms, a drag to the left or a double-click shows the
// whole period again, the wheel zooms the time axis, hovering a line names its reading,
// and the legend gets a name filter and keyboard ticking.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(QWidget *parent = nullptr);
    ~TrendChart() override;

    // Line i belongs to device i: call in device order. Returns the line's index. The
    // decimals and unit write the hovered value.
    int addLine(const QString &title, const QColor &color, int decimals = 0, const QString &unit = QString());
    int lineCount() const;

    // Replaces the points of line i (x naive seconds, oldest first).
    void setPoints(int line, std::vector<PeriodStore::Point> points);
    void clearPoints(int line);
    // Live readings, each after the points of its line (line, point). The axes follow them
    // when the time axis showed the whole period (not zoomed).
    void appendPoints(const std::vector<std::pair<int, PeriodStore::Point>> &points);
    int pointCount(int line) const;
    // The points of line i in time order.
    const std::vector<PeriodStore::Point> &points(int line) const;

    bool lineVisible(int line) const;
    void setLineVisible(int line, bool visible);
    void setAllLinesVisible(bool visible);
    std::vector<bool> lineVisibility() const;

    // The limits of line i (DeviceChartLimits), drawn across the chart in the line's colour
    // when limit lines are on and line i is the only one ticked.
    void setLineLimits(int line, std::vector<ChartLimit> limits);
    // The limit lines drawn now (value and style), in their order.
    std::vector<ChartLimit> shownLimitLines() const;

    // The chart as a picture: "Kopiuj wykres" puts it on the clipboard, "Zapisz wykres…"
    // writes it as PNG or SVG (by the suffix) on another thread; saved() follows.
    QImage chartImage();
    void copyChart();
    void saveChart(const QString &path);
    bool saving() const;
    // The folder the save dialog opens in first.
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }

    // The value axes in use (1 to 4) and the axis line i is drawn against; more than one
    // only with unit axes on, an automatic value range and ticked lines of several units.
    std::vector<QCPAxis *> valueAxes() const;
    int lineAxis(int line) const;

    // Axis format, tick boxes and panel, zoom, fixed or automatic left axis.
    void applyOptions(const AppSettings &settings);
    bool checkBoxesShown() const;
    bool zoomAllowed() const { return m_zoomAllowed; }
    // The left axis range when fixed by the settings, otherwise nullopt (automatic).
    std::optional<std::pair<double, double>> fixedValueRange() const { return m_fixedRange; }

    // Fits the axes to the data (the left axis only when automatic) and queues a replot.
    void rescale();
    // The time axis spans [start, end] while no line holds a point (before the first fetch).
    void showPeriodWhileEmpty(const QDateTime &start, const QDateTime &end);
    // Back to the whole period after zooming.
    void resetZoom();
    void queueReplot();
    // Charts of many points are drawn on another thread (see ChartLines); off: always
    // during the replot.
    void setBackgroundDrawing(bool on);
    bool drawingInBackground() const;

    // What hovering shows at a position of the plot: device, date-time and value of the
    // nearest reading of a shown line; empty when no line is near.
    QString hoverText(const QPoint &plotPosition) const;

    QCustomPlot *plot() const { return m_plot; }
    ChartLegend *legend() const { return m_legend; }
    QLineEdit *legendFilter() const { return m_filter; }
    QWidget *panel() const { return m_panel; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *selectNoneButton() const { return m_selectNone; }

signals:
    void lineVisibilityChanged(int line, bool visible);
    // After saveChart: error empty on success, else the Polish message naming the cause.
    void saved(const QString &path, const QString &error);

private:
    struct ValueFormat {
        int decimals = 0;
        QString unit;
    };

    void applyValueRange();
    void zoomToRect(const QRect &rect);
    void showHover(QMouseEvent *event);
    void updateLimitLines();
    void assignUnitAxes();
    void showContextMenu(const QPoint &position);
    void askAndSave();

    QCustomPlot *m_plot;
    ChartLines *m_lines;
    QLineEdit *m_filter;
    ChartLegend *m_legend;
    QWidget *m_panel;
    QPushButton *m_selectAll;
    QPushButton *m_selectNone;
    std::vector<ValueFormat> m_formats;
    std::optional<std::pair<double, double>> m_fixedRange;
    std::optional<std::pair<double, double>> m_emptyPeriod;
    bool m_zoomAllowed = false;
    bool m_limitLinesOn = false;
    bool m_unitAxesOn = false;
    std::vector<QCPAxis *> m_valueAxes;     // in use, the left axis first
    std::vector<QCPAxis *> m_spareAxes;     // the third and fourth, made when first needed
    std::vector<std::vector<ChartLimit>> m_limits; // by line
    std::vector<QCPItemStraightLine *> m_limitItems; // the ones in use shown, in order
    std::vector<ChartLimit> m_shownLimits;
    QString m_saveFolder;
    int m_savesRunning = 0;
};

} // namespace orvek
