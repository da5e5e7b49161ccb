/*
 * Drives TrendChart and its legend from outside: settings, lines and points go in, then simulated
 * mouse and keyboard input, and the outcome is read from axis ranges, visibility flags, tool tips
 * and the colours of rendered pixels. Lines are addressed by the index in which they were added,
 * so a line must exist before its points or limits are set. Tests that look at pixels first replot
 * at once, because the conversion from values to pixels depends on the current axis ranges and
 * layout. TwoLineChart supplies a shown chart with known readings, and Rendering searches a
 * picture for one exact colour.
 */
#include "config/DeviceColor.h"
#include "config/Settings.h"
#include "historyview/ChartLegend.h"
#include "historyview/ChartLimits.h"
#include "historyview/TrendChart.h"
#include "TestLocale.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <qcustomplot.h>

using namespace orvek;

namespace {

// Arguments left out are 0, so settingsWith(0) means tick boxes shown, zoom off and no fixed value
// range. applyOptions takes a whole settings object, so a test that changes one more key must
// repeat the zoom value it wants to keep.
AppSettings settingsWith(int allCharts, int zoom = 0, int scale = 0, float min = 0, float max = 0)
{
    AppSettings settings;
    settings.allCharts = allCharts;
    settings.chartZoom = zoom;
    settings.chartScale = scale;
    settings.chartMin = min;
    settings.chartMax = max;
    return settings;
}

// The appended Z makes the text parse as UTC, so the digits of the wall clock become seconds
// without passing through the local zone. Without it a time skipped by daylight saving could not
// be represented.
double naiveKey(const QString &text)
{
    return double(naiveToSeconds(QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate)));
}

// Clicks the middle of an entry in viewport coordinates. The line must be shown by the legend
// filter, as a filtered entry has an empty rectangle. A failed QVERIFY here marks the test as
// failed but leaves this helper only; the calling test goes on.
void clickEntry(TrendChart &chart, int line)
{
    const QRect rect = chart.legend()->entryRect(line);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(chart.legend()->viewport(), Qt::LeftButton, {}, rect.center());
}

// Line "A" (2 decimals, °C) rises from 10 to 20 and falls back between 10:00 and 12:00 on
// 1 March 2024; line "B" (no decimals, no unit) stays at 30.
struct TwoLineChart {
    TrendChart chart;

    explicit TwoLineChart(int zoom)
    {
        chart.resize(1000, 700);
        chart.addLine(QStringLiteral("A"), QColor(200, 0, 0), 2, QStringLiteral("°C"));
        chart.addLine(QStringLiteral("B"), QColor(0, 0, 200), 0, QString());
        chart.applyOptions(settingsWith(0, zoom));
        // The readings of A are an hour apart and B has none at 11:00. The tests rely on these
        // distances when they expect the nearer reading or a segment without a reading in view.
        chart.setPoints(0, {{key("10:00"), 10}, {key("11:00"), 20}, {key("12:00"), 10}});
        chart.setPoints(1, {{key("10:00"), 30}, {key("12:00"), 30}});
        chart.rescale();
        chart.show();
        // Focus and key events need an active window, so the constructor waits for it. The replot
        // after that settles the layout, on which pixel() depends.
        QApplication::setActiveWindow(&chart);
        QVERIFY(QTest::qWaitForWindowActive(&chart));
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    }
    // Room around the lines, so that none runs along the plot's frame.
    void widenValueAxis()
    {
        chart.plot()->yAxis->setRange(0, 40);
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    }
    // Takes hours and minutes of the fixed day: "10:20" becomes "2024-03-01T10:20:00".
    static double key(const char *time) { return naiveKey(QStringLiteral("2024-03-01T") + QLatin1String(time) + ":00"); }
    // Rounds to whole pixels, so a position turned back into axis values may be off by part of a
    // pixel. Call it again after an axis range has changed, since older results no longer fit.
    QPoint pixel(double x, double y) const
    {
        return QPointF(chart.plot()->xAxis->coordToPixel(x), chart.plot()->yAxis->coordToPixel(y)).toPoint();
    }
    QCPRange keys() const { return chart.plot()->xAxis->range(); }
    QCPRange values() const { return chart.plot()->yAxis->range(); }
    // Moves in two steps, through the midpoint, so that the plot sees the pointer travel with the
    // button held before the release arrives.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(chart.plot(), Qt::LeftButton, {}, from);
        QTest::mouseMove(chart.plot(), (from + to) / 2);
        QTest::mouseMove(chart.plot(), to);
        QTest::mouseRelease(chart.plot(), Qt::LeftButton, {}, to);
    }
    // One wheel notch is 120 units of angle delta, so steps = 2 sends 240; a positive count turns
    // the wheel away from the user. sendEvent delivers the event before it returns, so the ranges
    // can be compared right after.
    void wheel(QPoint at, int steps)
    {
        QWheelEvent event(at, chart.plot()->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart.plot(), &event);
    }
};

// Pixels of one colour in a rendering of the plot.
struct Rendering {
    QImage image;
    QColor color;
    // Searches a square of 2 * radius + 1 pixels a side, nine pixels for the default, and skips
    // positions outside the image. The colour must match exactly, so a pixel blended with the
    // background by smoothing does not count.
    bool hasColorNear(QPoint p, int radius = 1) const
    {
        for (int y = p.y() - radius; y <= p.y() + radius; ++y)
            for (int x = p.x() - radius; x <= p.x() + radius; ++x)
                if (image.rect().contains(x, y) && image.pixelColor(x, y) == color)
                    return true;
        return false;
    }
    // The longer side used as radius reaches past all edges from the centre: in a 600 by 400 image
    // the square runs 600 pixels each way, and the bounds check drops the excess.
    bool hasColor() const { return hasColorNear(image.rect().center(), std::max(image.width(), image.height())); }
};

// The replot comes first so that changes to ranges or visibility are in the picture. It may also
// start a drawing in the background, so a test that watches that drawing takes its pictures
// without this helper.
Rendering render(const TrendChart &chart, const QColor &color)
{
    chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    return {chart.plot()->toPixmap().toImage(), color};
}

} // namespace

class TrendChartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void tickBoxesAndButtonsSetVisibility()
    {
        TrendChart chart;
        chart.resize(800, 500);
        for (const char *name : {"A", "B", "C"})
            chart.addLine(QString::fromLatin1(name), Qt::red);
        chart.applyOptions(settingsWith(0));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(chart.checkBoxesShown());
        QVERIFY(chart.panel()->isVisible());
        QCOMPARE(chart.selectAllButton()->text(), QStringLiteral("Zaznacz wszytkie"));
        QCOMPARE(chart.selectNoneButton()->text(), QStringLiteral("Odznacz wszytskie"));

        clickEntry(chart, 1);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{true, false, true}));
        QVERIFY(!chart.legend()->isChecked(1));

        QTest::mouseClick(chart.selectNoneButton(), Qt::LeftButton);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{false, false, false}));
        QVERIFY(!chart.legend()->isChecked(0));

        QTest::mouseClick(chart.selectAllButton(), Qt::LeftButton);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{true, true, true}));
        QVERIFY(chart.legend()->isChecked(1));

        clickEntry(chart, 1);
        clickEntry(chart, 1);
        QVERIFY(chart.lineVisible(1));
    }

    void allChartsHidesTickBoxesAndPanel()
    {
        TrendChart chart;
        chart.resize(800, 500);
        chart.addLine(QStringLiteral("A"), Qt::red);
        chart.addLine(QStringLiteral("B"), Qt::blue);
        // Hidden before the options are applied: with allCharts on, the line must become visible
        // again, because the user has no tick box left to bring it back.
        chart.setLineVisible(0, false);
        chart.applyOptions(settingsWith(1));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(!chart.checkBoxesShown());
        QVERIFY(!chart.panel()->isVisible());
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{true, true}));
        clickEntry(chart, 0); // no tick box: a click changes nothing
        QVERIFY(chart.lineVisible(0));
    }

    void leftAxisRule_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<bool>("fixed");
        // A range is given but scale 0 ignores it, so the axis follows the readings.
        QTest::newRow("scale 0") << 0 << 0.0f << 100.0f << false;
        QTest::newRow("scale 1, both 0") << 1 << 0.0f << 0.0f << false;
        QTest::newRow("scale 2, 0..0") << 2 << 0.0f << 0.0f << false;
        QTest::newRow("scale 2, 0..100") << 2 << 0.0f << 100.0f << true;
        // Equal ends count as a fixed range unless both are 0, whereas a minimum above the
        // maximum, in the next row, is rejected and the axis follows the readings.
        QTest::newRow("scale 2, 5..5") << 2 << 5.0f << 5.0f << true;
        QTest::newRow("scale 1, min above max") << 1 << 10.0f << 5.0f << false;
        QTest::newRow("scale 1, negative range") << 1 << -20.5f << -3.0f << true;
        QTest::newRow("scale 3") << 3 << 0.0f << 100.0f << false;
    }

    void leftAxisRule()
    {
        QFETCH(int, scale);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(bool, fixed);
        TrendChart chart;
        chart.addLine(QStringLiteral("A"), Qt::red);
        chart.applyOptions(settingsWith(0, 0, scale, min, max));
        // The readings 1000 and 2000 lie outside the fixed ranges of the table, so an axis fitted
        // to the readings cannot be mistaken for a fixed one.
        chart.setPoints(0, {{naiveKey("2024-01-01T10:00:00"), 1000.0}, {naiveKey("2024-01-01T11:00:00"), 2000.0}});
        chart.rescale();
        const QCPRange range = chart.plot()->yAxis->range();
        QCOMPARE(chart.fixedValueRange().has_value(), fixed);
        if (fixed) {
            QCOMPARE(chart.fixedValueRange()->first, double(min));
            QCOMPARE(chart.fixedValueRange()->second, double(max));
            QCOMPARE(range.lower, double(min));
            // The upper end may lie a trace above the setting: QCustomPlot does not accept an axis
            // range of zero width, which the row 5..5 would otherwise ask for.
            QVERIFY(range.upper - double(max) < 1e-9);
        } else {
            // A fitted axis needs only to contain the readings; how much room it leaves around
            // them is not laid down here.
            QVERIFY(range.lower <= 1000.0 && range.upper >= 2000.0);
        }
    }

    // Keys are wall-clock seconds without a zone: labels must not shift or fold at the
    // daylight-saving change of the local zone (the tests run with TZ=Europe/Warsaw).
    void dateAxisLabelsAreNaive()
    {
        TrendChart chart;
        chart.resize(1000, 600);
        chart.addLine(QStringLiteral("A"), Qt::red);
        chart.applyOptions(settingsWith(0));
        // In Warsaw the clocks jumped from 02:00 to 03:00 on this day, so 02:00:00 does not exist
        // as a local time. A label made through the local zone would show another hour.
        chart.setPoints(0, {{naiveKey("2024-03-31T02:00:00"), 1.0}, {naiveKey("2024-03-31T02:59:59"), 2.0}});
        chart.rescale();
        // The range starts on a full hour, so the first tick falls on its lower end and the first
        // label can be compared as a fixed text.
        chart.plot()->xAxis->setRange(naiveKey("2024-03-31T02:00:00"), naiveKey("2024-03-31T03:00:00"));
        chart.plot()->replot();
        const QVector<QString> labels = chart.plot()->xAxis->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first(), QStringLiteral("31-03-2024\n02:00:00"));
    }

    void pointsReplaceAndStaySorted()
    {
        TrendChart chart;
        chart.addLine(QStringLiteral("A"), Qt::red);
        // Given out of order on purpose of the check: sorted by x, the front becomes (10, 1) and
        // the back (30, 3).
        chart.setPoints(0, {{30, 3}, {10, 1}, {20, 2}});
        QCOMPARE(chart.pointCount(0), 3);
        QCOMPARE(chart.points(0).front().x, 10.0);
        QCOMPARE(chart.points(0).back().y, 3.0);
        // An empty list is valid input and clears the line; it does not leave the old points in
        // place.
        chart.setPoints(0, {});
        QCOMPARE(chart.pointCount(0), 0);
    }

    // Thousands of points per pixel column are reduced before drawing: a one-reading
    // spike must still reach its pixel, and a hidden line draws nothing.
    void denseLineKeepsItsPeaks()
    {
        TrendChart chart;
        chart.resize(500, 400);
        const QColor color(10, 120, 30);
        chart.addLine(QStringLiteral("A"), color);
        // 20000 points on a chart 500 pixels wide make at least 40 points per pixel column. The
        // ordinary values run from 50 to 56, so the two single readings changed below, 100 and 0,
        // are far from their neighbours and would vanish if a column were averaged or thinned.
        std::vector<PeriodStore::Point> points(20000);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {1.7e9 + 10.0 * double(i), 50.0 + double(i % 7)};
        points[12345].y = 100.0;
        points[4321].y = 0.0;
        chart.setPoints(0, points);
        chart.rescale();
        chart.show();
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        const auto pixel = [&](const PeriodStore::Point &p) {
            return QPointF(chart.plot()->xAxis->coordToPixel(p.x), chart.plot()->yAxis->coordToPixel(p.y)).toPoint();
        };
        const Rendering shown = render(chart, color);
        QVERIFY(shown.hasColorNear(pixel(points[12345])));
        QVERIFY(shown.hasColorNear(pixel(points[4321])));
        // The first and last point must survive the reduction too, or the line would end short of
        // its period.
        QVERIFY(shown.hasColorNear(pixel(points.front())));
        QVERIFY(shown.hasColorNear(pixel(points.back())));

        chart.setLineVisible(0, false);
        QVERIFY(!render(chart, color).hasColor());
    }

    // Many points: the replot leaves the drawing to another thread; meanwhile a zoom shows
    // the last picture moved to the new axes, new points show nothing of the old ones, and
    // a chart closed while a picture is drawn goes without waiting for a window that is gone.
    void manyPointsAreDrawnInTheBackground()
    {
        // Held by pointer so that the test can destroy the chart at a chosen moment, while a
        // drawing may still be running.
        auto chart = std::make_unique<TrendChart>();
        chart->resize(600, 400);
        const QColor color(10, 120, 30);
        chart->addLine(QStringLiteral("A"), color);
        // 400000 points on a chart 600 pixels wide are enough here for the replot to hand the
        // drawing over, unlike the 20000 in denseLineKeepsItsPeaks, whose picture is checked
        // without waiting.
        std::vector<PeriodStore::Point> points(400000);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {1.7e9 + double(i), 50.0 + double(i % 7)};
        points[200000].y = 100.0;
        chart->setPoints(0, points);
        chart->rescale();
        chart->show();
        QCustomPlot &plot = *chart->plot();
        // Takes the picture as it stands, without the replot that render() makes, since another
        // replot could start a new drawing and blur which picture is being checked.
        const auto rendering = [&] { return Rendering{plot.toPixmap().toImage(), color}; };
        const auto pixel = [&](const PeriodStore::Point &p) {
            return QPointF(plot.xAxis->coordToPixel(p.x), plot.yAxis->coordToPixel(p.y)).toPoint();
        };
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(chart->drawingInBackground());
        // No earlier picture exists yet, so nothing in the line's colour may appear until the
        // first drawing is finished.
        QVERIFY(!rendering().hasColor());
        // QTRY_VERIFY runs the event loop while it waits, so the finished picture can be handed to
        // the chart; a plain loop on the flag would not process events.
        QTRY_VERIFY(!chart->drawingInBackground());
        QVERIFY(rendering().hasColorNear(pixel(points[200000])));

        // The new range cuts 50000 s from either side, which leaves the spike at (200000 - 50000)
        // / 300000, the middle of the axis. While the new drawing runs, the stretched old picture
        // may miss by a few pixels, hence radius 3; the finished one is held to radius 1.
        plot.xAxis->setRange(points[50000].x, points[350000].x);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(chart->drawingInBackground());
        QVERIFY(rendering().hasColorNear(pixel(points[200000]), 3));
        QTRY_VERIFY(!chart->drawingInBackground());
        QVERIFY(rendering().hasColorNear(pixel(points[200000])));

        // The value axis is not rescaled afterwards, so the height of 100 is still in view. Colour
        // found there could come only from the old picture, which no longer matches the points.
        for (auto &p : points)
            p.y = 0.0;
        chart->setPoints(0, points);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(!rendering().hasColorNear(pixel({points[200000].x, 100.0}), 3));
        // Destroys the chart without waiting for the drawing begun by the replot above; the test
        // passes if this neither hangs nor crashes.
        chart.reset();
    }

    // With [Chart] Gaps a pause of readings breaks the line, in the picture drawn on the
    // chart's thread as in the one drawn during the replot; without it the line runs across.
    void gapBreaksTheLine_data()
    {
        QTest::addColumn<int>("gaps");
        QTest::addColumn<int>("pointsPerPart");
        QTest::newRow("off") << 0 << 100;
        QTest::newRow("on") << 1 << 100;
        QTest::newRow("on, drawn in the background") << 1 << 150000;
    }
    void gapBreaksTheLine()
    {
        QFETCH(int, gaps);
        QFETCH(int, pointsPerPart);
        TrendChart chart;
        chart.resize(600, 400);
        const QColor color(10, 120, 30);
        chart.addLine(QStringLiteral("A"), color);
        AppSettings settings = settingsWith(0);
        settings.chartGaps = gaps;
        chart.applyOptions(settings);
        std::vector<PeriodStore::Point> points;
        // Keeps the length of a part near 6000 s whatever its number of points: 100 points are 60
        // s apart, 150000 points 0.04 s. The same positions can then be checked in all rows.
        const double step = 60.0 * 100 / pointsPerPart;
        for (int k = 0; k < pointsPerPart; ++k)
            points.push_back({1.7e9 + step * k, 10.0});
        // The pause is 6000 s, which is 100 steps in the sparse rows and far more in the dense
        // one. With 100 points the first part ends at 5940 s and the second starts at 11940 s.
        const double resumed = points.back().x + 6000;
        for (int k = 0; k < pointsPerPart; ++k)
            points.push_back({resumed + step * k, 10.0});
        chart.setPoints(0, points);
        chart.rescale();
        // Puts the level line of value 10 at half height, away from the frame.
        chart.plot()->yAxis->setRange(0, 20);
        chart.show();
        QCustomPlot &plot = *chart.plot();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        // The dense row may still be drawing in the background here; a picture taken too early
        // would lack the line and the first two checks would fail.
        QTRY_VERIFY(!chart.drawingInBackground());
        const Rendering r = render(chart, color);
        const auto pixel = [&](double x) {
            return QPointF(plot.xAxis->coordToPixel(x), plot.yAxis->coordToPixel(10.0)).toPoint();
        };
        const double before = points[std::size_t(pointsPerPart) - 1].x;
        QVERIFY(r.hasColorNear(pixel((points.front().x + before) / 2)));
        QVERIFY(r.hasColorNear(pixel(resumed + 3000)));
        // The middle of the pause is coloured exactly when gaps are off. The two checks before it
        // show that a missing colour here is a break and not a line that was never drawn.
        QCOMPARE(r.hasColorNear(pixel((before + resumed) / 2)), gaps == 0);
    }

    // With [Chart] LegendSamples an entry starts with a sample of its line; a pale line's
    // sample is outlined and its title written darker. Without, the title alone in the colour.
    void legendLineSamples_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QColor>("color");
        QTest::newRow("off") << 0 << QColor(200, 0, 0);
        QTest::newRow("on") << 1 << QColor(200, 0, 0);
        QTest::newRow("on, pale") << 1 << QColor(255, 255, 120);
    }
    void legendLineSamples()
    {
        QFETCH(int, samples);
        QFETCH(QColor, color);
        TrendChart chart;
        chart.resize(600, 400);
        chart.addLine(QStringLiteral("Czujnik"), color);
        AppSettings settings = settingsWith(0);
        settings.chartLegendSamples = samples;
        chart.applyOptions(settings);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        ChartLegend &legend = *chart.legend();
        // The entry has no rectangle until the legend has been laid out, so the position is read
        // only after it stops being empty.
        QTRY_VERIFY(!legend.entryRect(0).isEmpty());
        const QRect entry = legend.entryRect(0);
        const QImage image = legend.viewport()->grab().toImage();
        const int box = legend.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &legend);
        const int middle = entry.top() + entry.height() / 2;
        // An entry runs from left to right: tick box, 4 pixels of space, then the sample if there
        // is one. The further 10 pixels land inside the sample, which together with its spacing
        // takes 24 pixels before the title.
        const int sampleX = entry.left() + box + 4 + 10;
        QCOMPARE(image.pixelColor(sampleX, middle) == color, samples != 0);
        // The title's pixels: in the line's colour unless it is pale.
        bool inLineColor = false, dark = false;
        // With samples on, the scan starts 24 pixels further right, so the sample's own pixels are
        // not taken for the title.
        for (int y = entry.top(); y < entry.bottom(); ++y)
            for (int x = entry.left() + box + 4 + (samples ? 24 : 0); x < entry.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                inLineColor |= p == color;
                // A lightness below 110 separates the two colours: (200, 0, 0) has (200 + 0) / 2 =
                // 100, the pale (255, 255, 120) about 187. A dark pixel in a pale line's title
                // therefore shows that the title was darkened.
                dark |= p.lightness() < 110;
            }
        // Of the three rows only the pale line with a sample must have a title without the line's
        // colour; with samples off, a title keeps its colour.
        QCOMPARE(inLineColor, !ChartLegend::isPale(color) || !samples);
        QVERIFY(dark || !samples || !ChartLegend::isPale(color));
        // Two pixels above the middle of the sample lies its outline, a fixed grey.
        if (ChartLegend::isPale(color) && samples)
            QCOMPARE(image.pixelColor(sampleX, middle - 2), QColor(90, 90, 90));
    }

    // With [Chart] LimitLines the limits of the only ticked line cross the chart in its
    // order and styles, and stay in view; two lines ticked, or the key off: none.
    void limitLinesOfTheOnlyTickedLine()
    {
        for (int on : {0, 1}) {
            TwoLineChart f(1);
            // The zoom of 1 is passed again, because these settings replace those given by the
            // constructor.
            AppSettings settings = settingsWith(0, 1);
            settings.chartLimitLines = on;
            f.chart.applyOptions(settings);
            // Three limits are set and three are expected, so a limit left unset must not produce
            // a line.
            DeviceRecord device;
            device.dev_alarm_low = 5.0f;
            device.dev_alarm_high = 25.0f;
            device.dev_alarm_lowlow = 2.5f;
            f.chart.setLineLimits(0, DeviceChartLimits(device));
            // Both lines are still ticked, so the limits of A stay hidden even though they are
            // set.
            QVERIFY(f.chart.shownLimitLines().empty());
            f.chart.setLineVisible(1, false);
            const std::vector<ChartLimit> shown = f.chart.shownLimitLines();
            if (!on) {
                QVERIFY(shown.empty());
                // With the key off the axis keeps to the readings of A, whose lowest is 10.
                QCOMPARE(f.values().lower, 10.0);
                continue;
            }
            QCOMPARE(shown.size(), std::size_t(3));
            QCOMPARE(shown[0].value, 5.0);
            QCOMPARE(shown[0].style, Qt::DashDotLine);
            QCOMPARE(shown[1].value, 25.0);
            QCOMPARE(shown[2].value, 2.5);
            QCOMPARE(shown[2].style, Qt::DashLine);
            // The readings of A run from 10 to 20, so the limits 2.5 and 25 come into view only if
            // the axis range is widened for them.
            QVERIFY(f.values().lower <= 2.5 && f.values().upper >= 25.0);
            // Drawn in the line's colour across the whole plot.
            const Rendering r = render(f.chart, QColor(200, 0, 0));
            // Only the height is used from this point; the key 0 merely fills the unused argument.
            const int y = f.pixel(0, 25.0).y();
            const QRect area = f.chart.plot()->axisRect()->rect();
            int coloured = 0;
            for (int x = area.left(); x < area.right(); ++x)
                coloured += r.hasColorNear({x, y}, 1);
            // The line is dashed, so not every column is coloured. Searching one pixel around
            // narrows the gaps, and more than half the width rules out a short mark or a crossing
            // of the data line.
            QVERIFY(coloured > area.width() / 2);
            // Hiding A as well leaves no ticked line, which is again not exactly one.
            f.chart.setLineVisible(0, false);
            QVERIFY(f.chart.shownLimitLines().empty());
        }
    }

    // The chart's context menu offers copy and save; the picture is written as PNG or SVG
    // by its suffix, and a failure names the file and the cause.
    void saveChart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // a part of the message; empty: saved
        QTest::newRow("png") << "wykres.png" << QString();
        // The capital letters check that the suffix is matched without regard to case.
        QTest::newRow("svg") << "wykres.SVG" << QString();
        QTest::newRow("unknown suffix") << "wykres.bmp" << "nieznany format pliku";
        QTest::newRow("missing folder") << "brak/wykres.png" << "Nie można zapisać wykresu do pliku";
    }
    void saveChart()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        TwoLineChart f(1);
        QStringList menu;
        // The menu blocks in its own event loop until it is closed, so the timer has to be set
        // before the signal is emitted. It fires inside that loop, notes the entries and closes
        // the menu; otherwise the emit would not return.
        QTimer::singleShot(0, [&] {
            if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : popup->actions())
                    menu << action->text();
                popup->close();
            }
        });
        emit f.chart.plot()->customContextMenuRequested(QPoint(50, 50));
        QCOMPARE(menu, QStringList({QStringLiteral("Kopiuj wykres"), QStringLiteral("Zapisz wykres…")}));

        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The spy is attached before saving, so a result reported at once is not missed. The
        // signal is expected once for a failure as well as for a success, and the wait allows it
        // to come later.
        QSignalSpy saved(&f.chart, &TrendChart::saved);
        f.chart.saveChart(path);
        QTRY_COMPARE(saved.size(), 1);
        const QString message = saved.at(0).at(1).toString();
        // For the rows that succeed, error is empty and every text contains it, so this checks the
        // message of failures only.
        QVERIFY2(message.contains(error), qPrintable(message));
        if (!error.isEmpty()) {
            QVERIFY(message.contains(QDir::toNativeSeparators(path)));
            // A failed save must not leave a partial or empty file behind.
            QVERIFY(!QFile::exists(path));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (name.endsWith(QLatin1String(".png"))) {
            const QImage image = QImage::fromData(bytes, "PNG");
            QCOMPARE(image.size(), f.chart.plot()->size());
            QVERIFY((Rendering{image, QColor(200, 0, 0)}.hasColor()));
        } else {
            QSvgRenderer svg(bytes);
            QVERIFY(svg.isValid());
            // A new QImage has undefined pixels, so it is filled with white before the SVG is
            // painted over it.
            QImage image(f.chart.plot()->size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            int reddish = 0; // line A, drawn smooth
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    // Smoothing blends the edges of the line, so near matches are counted: (200,
                    // 0, 0) passes, while an even mix with white, about (228, 128, 128), has too
                    // much green and blue.
                    reddish += p.red() > 150 && p.green() < 90 && p.blue() < 90;
                }
            QVERIFY2(reddish > 100, qPrintable(QString::number(reddish)));
        }
    }

    // With [Chart] UnitAxes ticked lines of different units get a value axis per unit (up
    // to four, a further unit on the axis of the nearest range), so a 1000 hPa line no
    // longer flattens the millimetre lines; off, one fixed or shared axis as before.
    void valueAxisPerUnit_data()
    {
        QTest::addColumn<int>("unitAxes");
        QTest::addColumn<int>("scale"); // [Chart] Scale with Min 0, Max 2000
        QTest::addColumn<int>("axes");
        QTest::newRow("off") << 0 << 0 << 1;
        QTest::newRow("on") << 1 << 0 << 2;
        // Scale 1 with 0 to 2000 is a valid fixed range, and a fixed range takes precedence over
        // an axis per unit.
        QTest::newRow("on, fixed range") << 1 << 1 << 1;
    }
    void valueAxisPerUnit()
    {
        QFETCH(int, unitAxes);
        QFETCH(int, scale);
        QFETCH(int, axes);
        TrendChart chart;
        chart.resize(800, 500);
        chart.addLine(QStringLiteral("Ciśnienie"), QColor(0, 0, 200), 0, QStringLiteral("hPa"));
        chart.addLine(QStringLiteral("Szczelina 1"), QColor(200, 0, 0), 2, QStringLiteral("mm"));
        chart.addLine(QStringLiteral("Szczelina 2"), QColor(0, 150, 0), 2, QStringLiteral("mm"));
        AppSettings settings = settingsWith(0, 1, scale, 0, 2000);
        settings.chartUnitAxes = unitAxes;
        chart.applyOptions(settings);
        std::vector<PeriodStore::Point> pressure, gap1, gap2;
        // Pressure runs from 1000 to 1009, the first gap jumps between 1 and 5 and the second runs
        // from 2 to 4.
        for (int k = 0; k < 100; ++k) {
            pressure.push_back({1.7e9 + 60.0 * k, 1000.0 + (k % 10)});
            gap1.push_back({1.7e9 + 60.0 * k, 1.0 + 4.0 * (k % 2)});
            gap2.push_back({1.7e9 + 60.0 * k, 2.0 + (k % 3)});
        }
        chart.setPoints(0, pressure);
        chart.setPoints(1, gap1);
        chart.setPoints(2, gap2);
        chart.rescale();
        chart.show();
        chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
        QCOMPARE(int(chart.valueAxes().size()), axes);
        // Lines of the same unit share an axis whatever the settings.
        QCOMPARE(chart.lineAxis(1), chart.lineAxis(2));
        QCOMPARE(chart.lineAxis(0) != chart.lineAxis(1), axes > 1);
        // lineAxis() returns an index into valueAxes(), so the axis is looked up after the rescale
        // that sets up the axes.
        QCPAxis *mm = chart.valueAxes()[std::size_t(chart.lineAxis(1))];
        // Measures how tall 1 to 5 mm appears. On its own axis this fills more than half of the
        // plot; on one shared with the pressure it is 4 of about 1008 units, or 0.4 %, and with
        // the fixed range 4 of 2000.
        const double span = std::abs(mm->coordToPixel(5.0) - mm->coordToPixel(1.0));
        const double plotHeight = chart.plot()->axisRect()->height();
        QCOMPARE(span > plotHeight / 2, axes > 1);
        if (axes > 1) {
            QCOMPARE(chart.valueAxes()[0]->label(), QStringLiteral("[hPa]"));
            QCOMPARE(mm->label(), QStringLiteral("[mm]"));
            // Drawn and hovered against its own axis.
            const QPoint peak = QPointF(chart.plot()->xAxis->coordToPixel(gap1[1].x), mm->coordToPixel(5.0)).toPoint();
            QVERIFY(render(chart, QColor(200, 0, 0)).hasColorNear(peak));
            QVERIFY2(chart.hoverText(peak).startsWith(QStringLiteral("Szczelina 1\n")), qPrintable(chart.hoverText(peak)));
            QVERIFY(chart.hoverText(peak).endsWith(QStringLiteral("5,00 mm")));
        } else {
            QVERIFY(chart.valueAxes()[0]->label().isEmpty());
            QVERIFY(!chart.plot()->yAxis2->visible());
        }

        // Lines of six units: four axes; the other two on the axes of the nearest ranges.
        if (unitAxes && !scale) {
            // The new lines get the indices 3 to 6. With hPa and mm already there, °C and % take
            // the third and fourth axis, so cm and kPa have to join existing ones. The values of
            // cm run from 1.5 to 4.5, inside the 1 to 5 of mm.
            const struct {
                const char *unit;
                double level;
                double swing;
            } more[] = {{"°C", 20, 5}, {"%", 60, 30}, {"cm", 1.5, 3}, {"kPa", 100, 1}};
            for (const auto &m : more) {
                const int line = chart.addLine(QString::fromUtf8(m.unit), Qt::black, 1, QString::fromUtf8(m.unit));
                std::vector<PeriodStore::Point> points;
                for (int k = 0; k < 10; ++k)
                    points.push_back({1.7e9 + 60.0 * k, m.level + m.swing * (k % 2)});
                chart.setPoints(line, points);
            }
            chart.rescale();
            QCOMPARE(int(chart.valueAxes().size()), 4);
            QCOMPARE(chart.lineAxis(5), chart.lineAxis(1)); // cm beside mm
            QCOMPARE(chart.lineAxis(6), chart.lineAxis(4)); // kPa (about 100) beside % (60 to 90), not hPa
            // A shared axis names its units in one label, in the order their lines were added.
            QCOMPARE(chart.valueAxes()[std::size_t(chart.lineAxis(5))]->label(), QStringLiteral("[mm, cm]"));
            // Unticking all but the millimetre lines: one axis again.
            for (int i : {0, 3, 4, 5, 6})
                chart.setLineVisible(i, false);
            QCOMPARE(int(chart.valueAxes().size()), 1);
            QCOMPARE(chart.lineAxis(1), 0);
        }
    }

    // Zoomed between two readings, the line still runs from edge to edge of the plot.
    void zoomedLineRunsToTheEdges()
    {
        TwoLineChart f(1);
        f.widenValueAxis();
        // The readings of B are at 10:00 and 12:00, so neither lies in this range. Drawing just
        // the readings in view would leave B out entirely.
        f.chart.plot()->xAxis->setRange(TwoLineChart::key("10:20"), TwoLineChart::key("10:40"));
        const Rendering r = render(f.chart, QColor(0, 0, 200));
        const QRect plotArea = f.chart.plot()->axisRect()->rect();
        const int y = f.pixel(0, 30).y();
        // Clear of the tick marks along the axes.
        QVERIFY(r.hasColorNear({plotArea.left() + 8, y}));
        QVERIFY(r.hasColorNear({plotArea.right() - 8, y}));
    }

    void zoomOnlyWhenAllowed()
    {
        TwoLineChart off(0);
        QVERIFY(!off.chart.zoomAllowed());
        QVERIFY(!off.chart.legendFilter()->isVisible());
        QCOMPARE(off.chart.legend()->focusPolicy(), Qt::NoFocus);
        // The ranges are noted before the gestures. The same kind of drag zooms in
        // zoomRectangleWheelAndBack, so unchanged ranges here come from the setting.
        const QCPRange keys = off.keys();
        const QCPRange values = off.values();
        off.drag(off.pixel(TwoLineChart::key("10:30"), 25), off.pixel(TwoLineChart::key("11:30"), 15));
        off.wheel(off.pixel(TwoLineChart::key("11:00"), 20), 2);
        QCOMPARE(off.keys(), keys);
        QCOMPARE(off.values(), values);

        TwoLineChart on(1);
        QVERIFY(on.chart.zoomAllowed());
        QVERIFY(on.chart.legendFilter()->isVisible());
    }

    void zoomRectangleWheelAndBack()
    {
        TwoLineChart f(1);
        const QCPRange wholeKeys = f.keys();
        const QCPRange wholeValues = f.values();
        QCOMPARE(wholeKeys.lower, TwoLineChart::key("10:00"));
        QCOMPARE(wholeKeys.upper, TwoLineChart::key("12:00"));
        // Seconds covered by one pixel, used as tolerance because the drag starts and ends on
        // whole pixels: 7200 s over a plot 900 pixels wide would be 8 s each.
        const double pixelSeconds = wholeKeys.size() / f.chart.plot()->axisRect()->width();

        // Dragging from upper left to lower right selects both axes: 10:30 to 11:30 and 15 to 25.
        f.drag(f.pixel(TwoLineChart::key("10:30"), 25), f.pixel(TwoLineChart::key("11:30"), 15));
        QVERIFY(qAbs(f.keys().lower - TwoLineChart::key("10:30")) <= 2 * pixelSeconds);
        QVERIFY(qAbs(f.keys().upper - TwoLineChart::key("11:30")) <= 2 * pixelSeconds);
        QVERIFY(qAbs(f.values().lower - 15) < 0.2 && qAbs(f.values().upper - 25) < 0.2);

        const QCPRange zoomedValues = f.values();
        const double zoomedWidth = f.keys().size();
        f.wheel(f.pixel(TwoLineChart::key("11:00"), 20), 1); // the time axis only
        QVERIFY(f.keys().size() < zoomedWidth);
        QCOMPARE(f.values(), zoomedValues);

        // A drag from right to left shows the whole period again.
        f.drag(f.pixel(TwoLineChart::key("11:20"), 18), f.pixel(TwoLineChart::key("10:50"), 22));
        // Compared exactly, without a pixel tolerance: the whole range is restored and not worked
        // out from where the pointer was.
        QCOMPARE(f.keys(), wholeKeys);
        QCOMPARE(f.values(), wholeValues);

        // A click is no rectangle.
        const QPoint at = f.pixel(TwoLineChart::key("11:00"), 25);
        // A movement of one pixel between press and release must leave the ranges alone, or an
        // unsteady click would zoom into almost nothing.
        f.drag(at, at + QPoint(1, 1));
        QCOMPARE(f.keys(), wholeKeys);

        f.drag(f.pixel(TwoLineChart::key("10:30"), 25), f.pixel(TwoLineChart::key("11:30"), 15));
        // Makes sure there is a zoom to undo: the hour selected is 3600 s, below 7200 / 1.5 = 4800
        // s.
        QVERIFY(f.keys().size() < wholeKeys.size() / 1.5);
        QTest::mouseDClick(f.chart.plot(), Qt::LeftButton, {}, at);
        QCOMPARE(f.keys(), wholeKeys);
        QCOMPARE(f.values(), wholeValues);
    }

    void hoverNamesTheReading_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("hideB");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on a reading") << "11:00" << 20.0 << false
                                      << QStringLiteral("A\n01.03.2024 11:00:00\n20,00 °C");
        // A rises by 10 in the hour, so ten minutes in it stands at 10 + 10 / 6, about 11.67. The
        // tip must give the reading at 10:00, ten minutes away, and not the interpolated value or
        // the reading at 11:00.
        QTest::newRow("on a line between readings: the nearer one")
            << "10:10" << 10.0 + 10.0 / 6 << false << QStringLiteral("A\n01.03.2024 10:00:00\n10,00 °C");
        // At 11:50 the next reading of B is 12:00, so that time is named; the other one is 110
        // minutes off.
        QTest::newRow("no unit, no decimals") << "11:50" << 30.0 << false << QStringLiteral("B\n01.03.2024 12:00:00\n30");
        QTest::newRow("hidden line") << "11:50" << 30.0 << true << QString();
        // At 11:00 A is at 20 and B at 30, so 25 lies halfway and belongs to neither line.
        QTest::newRow("away from every line") << "11:00" << 25.0 << false << QString();
    }

    void hoverNamesTheReading()
    {
        QFETCH(QString, time);
        QFETCH(double, value);
        QFETCH(bool, hideB);
        QFETCH(QString, expected);
        TwoLineChart f(1);
        f.widenValueAxis();
        if (hideB)
            f.chart.setLineVisible(1, false);
        // Hiding a line can fit the value axis to what is left, so the range 0 to 40 is set again
        // before the pixel is worked out.
        f.widenValueAxis();
        const QPoint at = f.pixel(TwoLineChart::key(time.toLatin1().constData()), value);
        QCOMPARE(f.chart.hoverText(at), expected);
        if (!expected.isEmpty()) {
            // Sent to the plot itself: earlier tests' clicks leave the window system's
            // mouse state behind.
            QMouseEvent move(QEvent::MouseMove, at, f.chart.plot()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(f.chart.plot(), &move);
            QTRY_COMPARE(QToolTip::text(), expected);
        }
    }

    void noHoverWithoutZoom()
    {
        TwoLineChart f(0);
        // A tip left by an earlier test would make the final check fail, so it is hidden and its
        // disappearance awaited.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // This point is the 11:00 reading of A, which does have a hover text when zoom is on. The
        // short wait afterwards gives a tip time to appear.
        QTest::mouseMove(f.chart.plot(), f.pixel(TwoLineChart::key("11:00"), 20));
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    }

    void legendFilterAndSpace()
    {
        TrendChart chart;
        chart.resize(800, 500);
        for (const char *name : {"Kocioł 1", "Pompa", "KOCIOŁ 2", "Wentylator"})
            chart.addLine(QString::fromUtf8(name), Qt::red);
        chart.applyOptions(settingsWith(0, 1));
        chart.show();
        QApplication::setActiveWindow(&chart);
        QVERIFY(QTest::qWaitForWindowActive(&chart));

        QTest::keyClicks(chart.legendFilter(), QStringLiteral("kocio"));
        chart.legendFilter()->insert(QStringLiteral("ł")); // beyond what QTest can type
        // The filter ignores case beyond ASCII too: "kocioł" finds both "Kocioł 1" and "KOCIOŁ 2".
        // The result holds line indices, not positions in the shortened list.
        QCOMPARE(chart.legend()->shownEntries(), (std::vector<int>{0, 2}));
        QVERIFY(chart.legend()->entryRect(1).isEmpty());
        clickEntry(chart, 2); // the filter narrows what is shown, not what is clickable
        QVERIFY(!chart.lineVisible(2));
        clickEntry(chart, 2);

        chart.legend()->setFocus();
        QTRY_VERIFY(chart.legend()->hasFocus());
        QCOMPARE(chart.legend()->currentEntry(), 2);
        // Left goes from 2 straight to 0, because entry 1 is filtered out and is skipped.
        QTest::keyClick(chart.legend(), Qt::Key_Left);
        QCOMPARE(chart.legend()->currentEntry(), 0);
        QTest::keyClick(chart.legend(), Qt::Key_Space);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{false, true, true, true}));
        QVERIFY(!chart.legend()->isChecked(0));
        QTest::keyClick(chart.legend(), Qt::Key_Right);
        QTest::keyClick(chart.legend(), Qt::Key_Right); // stays on the last shown entry
        QTest::keyClick(chart.legend(), Qt::Key_Space);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{false, true, false, true}));

        chart.legendFilter()->clear();
        QCOMPARE(chart.legend()->shownEntries(), (std::vector<int>{0, 1, 2, 3}));
        // Clearing the filter keeps the current entry at 2, so one step reaches 3, which the
        // filter had hidden before.
        QTest::keyClick(chart.legend(), Qt::Key_Right);
        QTest::keyClick(chart.legend(), Qt::Key_Space);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{false, true, false, false}));

        chart.applyOptions(settingsWith(0, 0)); // zoom off: no keyboard ticking, no filter
        QTest::keyClick(chart.legend(), Qt::Key_Space);
        QCOMPARE(chart.lineVisibility(), (std::vector<bool>{false, true, false, false}));
        QVERIFY(!chart.legendFilter()->isVisible());
        QCOMPARE(chart.legend()->shownEntries().size(), std::size_t(4));
    }

    void deviceColourBytes()
    {
        DeviceRecord device;
        // The lowest byte is red: 0x01 gives 1, 0x80 gives green 128 and 0xFF gives blue 255. The
        // top byte is 0, yet the expected colour is opaque, so it must not be taken as alpha.
        device.dev_val_color = 0x00FF8001u;
        QCOMPARE(DeviceColor(device), QColor(1, 128, 255));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TrendChartTest)
#include "tst_trendchart.moc"
