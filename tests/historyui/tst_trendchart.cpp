#include "config/DeviceColor.h"
#include "config/Settings.h"
#include "history/view/ChartLegend.h"
#include "history/view/TrendChart.h"
#include "TestLocale.h"

#include <QPushButton>
#include <QtTest>
#include <qcustomplot.h>

using namespace orvek;

namespace {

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

double naiveKey(const QString &text)
{
    return double(naiveToSeconds(QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate)));
}

void clickEntry(TrendChart &chart, int line)
{
    const QRect rect = chart.legend()->entryRect(line);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(chart.legend()->viewport(), Qt::LeftButton, {}, rect.center());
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
        QVERIFY(!chart.plot()->graph(1)->visible());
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

    void zoomOnlyWhenAllowed()
    {
        TrendChart chart;
        chart.applyOptions(settingsWith(0, 0));
        QVERIFY(!chart.plot()->interactions().testFlag(QCP::iRangeZoom));
        chart.applyOptions(settingsWith(0, 1));
        QVERIFY(chart.plot()->interactions().testFlag(QCP::iRangeZoom));
    }

    void leftAxisRule_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("scale 0") << 0 << 0.0f << 100.0f << false;
        QTest::newRow("scale 1, both 0") << 1 << 0.0f << 0.0f << false;
        QTest::newRow("scale 2, 0..0") << 2 << 0.0f << 0.0f << false;
        QTest::newRow("scale 2, 0..100") << 2 << 0.0f << 100.0f << true;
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
        chart.setPoints(0, {{naiveKey("2024-01-01T10:00:00"), 1000.0}, {naiveKey("2024-01-01T11:00:00"), 2000.0}});
        chart.rescale();
        const QCPRange range = chart.plot()->yAxis->range();
        QCOMPARE(chart.fixedValueRange().has_value(), fixed);
        if (fixed) {
            QCOMPARE(chart.fixedValueRange()->first, double(min));
            QCOMPARE(chart.fixedValueRange()->second, double(max));
            QCOMPARE(range.lower, double(min));
            QVERIFY(range.upper - double(max) < 1e-9);
        } else {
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
        chart.setPoints(0, {{naiveKey("2024-03-31T02:00:00"), 1.0}, {naiveKey("2024-03-31T02:59:59"), 2.0}});
        chart.rescale();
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
        chart.setPoints(0, {{30, 3}, {10, 1}, {20, 2}});
        QCOMPARE(chart.pointCount(0), 3);
        auto data = chart.plot()->graph(0)->data();
        QCOMPARE(data->at(0)->key, 10.0);
        QCOMPARE(data->at(2)->value, 3.0);
        chart.setPoints(0, {});
        QCOMPARE(chart.pointCount(0), 0);
    }

    void deviceColourBytes()
    {
        DeviceRecord device;
        device.dev_val_color = 0x00FF8001u;
        QCOMPARE(DeviceColor(device), QColor(1, 128, 255));
    }
};

QTEST_MAIN(TrendChartTest)
#include "tst_trendchart.moc"
