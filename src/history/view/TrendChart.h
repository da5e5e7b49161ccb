#pragma once

#include <QDateTime>

#include "history/PeriodStore.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QPushButton;

namespace orvek {

struct AppSettings;
class ChartLegend;

// The "Przebiegi" page: one line per device over a naive date-time axis, a legend with a
// tick box per line, and the panel with the "select all / none" buttons.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(QWidget *parent = nullptr);
    ~TrendChart() override;

    // Line i belongs to device i: call in device order. Returns the line's index.
    int addLine(const QString &title, const QColor &color);
    int lineCount() const { return int(m_graphs.size()); }

    // Replaces the points of line i (x naive seconds, oldest first).
    void setPoints(int line, const std::vector<PeriodStore::Point> &points);
    void clearPoints(int line);
    int pointCount(int line) const;

    bool lineVisible(int line) const;
    void setLineVisible(int line, bool visible);
    void setAllLinesVisible(bool visible);
    std::vector<bool> lineVisibility() const;

    // Axis format, tick boxes and panel, zoom, fixed or automatic left axis.
    void applyOptions(const AppSettings &settings);
    bool checkBoxesShown() const;
    // The left axis range when fixed by the settings, otherwise nullopt (automatic).
    std::optional<std::pair<double, double>> fixedValueRange() const { return m_fixedRange; }

    // Fits the axes to the data (the left axis only when automatic) and queues a replot.
    void rescale();
    // The time axis spans [start, end] while no line holds a point (before the first fetch).
    void showPeriodWhileEmpty(const QDateTime &start, const QDateTime &end);
    void queueReplot();

    QCustomPlot *plot() const { return m_plot; }
    ChartLegend *legend() const { return m_legend; }
    QWidget *panel() const { return m_panel; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *selectNoneButton() const { return m_selectNone; }

signals:
    void lineVisibilityChanged(int line, bool visible);

private:
    void applyValueRange();

    QCustomPlot *m_plot;
    ChartLegend *m_legend;
    QWidget *m_panel;
    QPushButton *m_selectAll;
    QPushButton *m_selectNone;
    std::vector<QCPGraph *> m_graphs;
    std::optional<std::pair<double, double>> m_fixedRange;
};

} // namespace orvek
