// Trend chart replot at the device count the program serves (no database needed).
//   chart_replot_many_ms        one replot of 9,997 lines of 100 points each at 1000 x 600
//                               (median of 7) on the window's thread, as the user meets it:
//                               the lines' picture is drawn on another thread; readings
//                               drift slowly with a little noise, each device at its own level
//   chart_replot_many_first_ms  the first of those replots
//   chart_draw_many_ms          the same replot with the picture drawn during it (the whole
//                               drawing, wherever it runs)
//   chart_draw_many_first_ms    the first of those
//   chart_replot_many_noise_ms  the drawing of the same lines as pure noise over the whole
//                               value range (the picture drawn during the replot)
//   chart_draw_many_options_ms  chart_draw_many with the optional [Chart] keys on: a pause in
//                               every line (Gaps), lines of three units (UnitAxes, three axes)
//                               and legend samples
//   chart_follow_pass_ms        one live-follow pass of those lines: a reading appended to
//                               each of the 9,997 lines (the axes follow), replot included
#include "BenchLine.h"
#include "config/Settings.h"
#include "historyview/TrendChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qcustomplot.h>

using namespace orvek;

namespace {

constexpr int LineCount = 9997;
constexpr int PointsPerLine = 100;

void print(const char *name, double value)
{
    printBench(name, value, 2);
}

QColor lineColor(int i)
{
    const std::uint32_t rgb = 0x00A05010u + std::uint32_t(i) * 0x0B0713u;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

struct Replots {
    double first = 0;
    double median = 0;
};

const QString Units[] = {QStringLiteral("mm"), QStringLiteral("hPa"), QStringLiteral("°C")};

template<typename Value>
Replots measure(Value value, bool background, bool options = false, double *followMs = nullptr)
{
    TrendChart chart;
    chart.setBackgroundDrawing(background);
    if (options) {
        AppSettings settings;
        settings.chartGaps = 1;
        settings.chartUnitAxes = 1;
        settings.chartLegendSamples = 1;
        chart.applyOptions(settings);
    }
    for (int i = 0; i < LineCount; ++i) {
        chart.addLine(QStringLiteral("Czujnik %1").arg(i), lineColor(i), 1, options ? Units[i % 3] : QString());
        std::vector<PeriodStore::Point> points;
        for (int k = 0; k < PointsPerLine; ++k)
            if (!options || k < 40 || k >= 60) // a pause of 20 readings
                points.push_back({1.7e9 + 864.0 * k, value(i, k) + (options && i % 3 == 1 ? 1000.0 : 0.0)});
        chart.setPoints(i, points);
    }
    chart.rescale();
    chart.resize(1000, 800);
    chart.plot()->setFixedSize(1000, 600);
    chart.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int run = 0; run < 8; ++run) {
        // Each replot at another zoom, so that no picture is reused.
        chart.plot()->xAxis->scaleRange(run % 2 ? 1.001 : 1 / 1.001);
        QElapsedTimer timer;
        timer.start();
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        while (chart.drawingInBackground())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    if (followMs) {
        std::vector<std::pair<int, PeriodStore::Point>> points;
        for (int i = 0; i < LineCount; ++i)
            points.push_back({i, {1.7e9 + 864.0 * PointsPerLine, value(i, PointsPerLine)}});
        QElapsedTimer timer;
        timer.start();
        chart.appendPoints(points);
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        *followMs = double(timer.nsecsElapsed()) / 1e6;
    }
    Replots result;
    result.first = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    result.median = times[times.size() / 2];
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto drifting = [](int i, int k) {
        return 20.0 + 6.0 * std::sin(k / 15.0 + i) + 0.01 * (i % 500) + double((k * 7919 + i) % 100) / 400.0;
    };
    const Replots drift = measure(drifting, true);
    print("chart_replot_many_ms", drift.median);
    print("chart_replot_many_first_ms", drift.first);
    const Replots driftDrawn = measure(drifting, false);
    print("chart_draw_many_ms", driftDrawn.median);
    print("chart_draw_many_first_ms", driftDrawn.first);
    const Replots noise = measure([](int i, int k) {
        return double((std::uint32_t(k * 131 + i * 7) * 7919u) % 10000u) / 100.0;
    }, false);
    print("chart_replot_many_noise_ms", noise.median);
    double follow = 0;
    const Replots options = measure(drifting, false, true, &follow);
    print("chart_draw_many_options_ms", options.median);
    print("chart_follow_pass_ms", follow);
    return 0;
}
