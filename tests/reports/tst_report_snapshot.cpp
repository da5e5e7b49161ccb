/*
 * Builds a small device table and a period store with two readings for one device, turns them into
 * a report snapshot and checks that settings, times, names, colours, summary cells and chart
 * points arrive as expected. The same input is then built a second time with its lines left in the
 * store, and the points asked for through linePoints must match the copied ones. The last checks
 * follow one device on into the sensor report's table, whose values must equal its summary cells.
 */
#include "TestLocale.h"

#include "history/PeriodStore.h"
#include "reports/ReportSnapshot.h"
#include "reports/TFReport001.h"

#include <QtTest>

using namespace orvek;

// The snapshot copies what the period store and the chart hold, device by device.
class TestReportSnapshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void copiesStoreLinesAndSettings()
    {
        DeviceTable devices;
        for (int i = 0; i < 3; ++i) {
            DeviceRecord r;
            r.dev_name = QStringLiteral("S%1").arg(i);
            r.dev_group = QStringLiteral("G");
            r.dev_name_ext = QStringLiteral("Czujnik %1").arg(i);
            r.dev_decimal = 1;
            // The device index scales the colour, so the three differ: 0x332211, 0x664422 and
            // 0x996633. The check further down reads the lowest byte as red, which gives device 0
            // red 0x11, green 0x22 and blue 0x33.
            r.dev_val_color = 0x00332211u * std::uint32_t(i + 1);
            QVERIFY(devices.append(r));
        }
        PeriodStore store;
        store.reset(&devices, true);
        {
            // Rows go in newest first, so the oldest-first order checked on the points has to be
            // made on the way to the snapshot. Only device 1 gets rows, and the block ends the
            // sink before the snapshot is built.
            std::unique_ptr<PeriodRowSink> sink = store.deviceSink(1);
            sink->begin(2);
            const NaiveSeconds t0 = naiveToSeconds(makeNaive(QDate(2024, 3, 1), QTime(12, 0)));
            PeriodRowFields newest;
            newest.dt = t0 + 60;
            newest.value = 2.5f;
            sink->row(newest);
            PeriodRowFields oldest;
            oldest.dt = t0;
            oldest.value = 1.5f;
            sink->row(oldest);
        }

        AppSettings settings;
        settings.reportsUser = QStringLiteral("Jan");
        settings.chartScale = 2;
        settings.allCharts = 1;
        const QDateTime start = makeNaive(QDate(2024, 3, 1), QTime(0, 0));
        const QDateTime end = makeNaive(QDate(2024, 3, 2), QTime(0, 0));
        const QDateTime now = makeNaive(QDate(2024, 3, 3), QTime(8, 30));
        const ReportSnapshot s =
            BuildReportSnapshot(devices, store, {true, false}, settings, now, start, end);

        QCOMPARE(int(s.devices.size()), 3);
        QCOMPARE(s.exportTime, now);
        QCOMPARE(s.periodStart, start);
        QCOMPARE(s.periodEnd, end);
        QCOMPARE(s.settings.reportsUser, QStringLiteral("Jan"));
        QCOMPARE(s.settings.chartScale, 2);
        QCOMPARE(s.summaryHeader.size(), kSummaryColumnCount);
        for (const SummaryColumnSpec &column : SummaryColumns())
            QCOMPARE(s.summaryHeader[int(column.column)], SummaryColumnHeader(column.column));
        for (int i = 0; i < 3; ++i) {
            const ReportDevice &d = s.devices[std::size_t(i)];
            // Both %1 marks take the same argument, so device 1 reads "Czujnik 1 [G_S1]".
            QCOMPARE(d.displayName, QStringLiteral("Czujnik %1 [G_S%1]").arg(i));
            QCOMPARE(d.line.title, d.displayName);
            QCOMPARE(d.record.dev_name, devices.at(i).dev_name);
            QCOMPARE(d.summary.count, store.summary(i).count);
            QCOMPARE(d.summaryRow.size(), kSummaryColumnCount);
            // The store's summary counts devices from 0, while summaryCell is asked for row i + 1
            // for the same device.
            for (const SummaryColumnSpec &column : SummaryColumns())
                QCOMPARE(d.summaryText(column.column), store.summaryCell(i + 1, column.column));
            const std::uint32_t v = devices.at(i).dev_val_color;
            QCOMPARE(d.line.color, QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)));
        }
        QCOMPARE(s.devices[0].line.visible, true);
        QCOMPARE(s.devices[1].line.visible, false);
        QCOMPARE(s.devices[2].line.visible, true); // beyond the visibility list: shown

        const std::vector<ReportPoint> &points = s.devices[1].line.points;
        QCOMPARE(int(points.size()), 2);
        QVERIFY(points[0].x < points[1].x); // oldest first
        QCOMPARE(points[0].y, 1.5);
        QCOMPARE(points[1].y, 2.5);
        QCOMPARE(s.devices[1].summary.count, 2u);
        QVERIFY(s.devices[0].line.points.empty());
        QVERIFY(!s.linePoints);
        // Lines taken from the store page by page: none in the devices, the same points on asking.
        const ReportSnapshot paged =
            BuildReportSnapshot(devices, store, {true, false}, settings, now, start, end, SnapshotLines::FromStore);
        QVERIFY(paged.linePoints && paged.devices[1].line.points.empty());
        const std::vector<ReportPoint> asked = paged.linePoints(1);
        QCOMPARE(int(asked.size()), 2);
        QCOMPARE(asked[0].y, 1.5);
        QCOMPARE(asked[1].x, points[1].x);

        // The sensor report prints the statistics as the summary grid writes them.
        const ReportDevice &filled = s.devices[1];
        // Values are looked up by their label's position, so the two lists must run in parallel.
        // An unknown label gives index -1 and an empty text, which then differs from a cell that
        // holds a number.
        const QStringList labels = TFReport001::rowLabels();
        const QStringList values = TFReport001::rowValues(s, filled);
        const auto value = [&](const char *label) { return values.value(labels.indexOf(QString::fromUtf8(label))); };
        QCOMPARE(value("Liczba próbek"), filled.summaryText(SummaryColumn::Count));
        QCOMPARE(value("Avg"), filled.summaryText(SummaryColumn::Avg));
        QCOMPARE(value("Amp (Max - Min)"), filled.summaryText(SummaryColumn::Amp));
        QCOMPARE(value("Max"), filled.summaryText(SummaryColumn::Max) + QStringLiteral(" (") + filled.summary.maxDt + ')');
        QCOMPARE(value("AL :: komunikacja"), filled.summaryText(SummaryColumn::CommAlarmCount));
    }
};

// Nothing is drawn here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestReportSnapshot)
#include "tst_report_snapshot.moc"
