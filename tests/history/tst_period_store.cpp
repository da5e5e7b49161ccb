/*
 * Checks what a PeriodStore shows for fetched rows: grid cells, chart points and a summary per
 * device, then the number and date formatters and the chart line reduction. init() rebuilds the
 * two-device table and resets the store before each test, so no test depends on another's rows.
 * Rows go in through fetch() newest first and keep that order in the grid, while chart points come
 * out oldest first. Row 0 of both grid and summary is the header, so fetched row i is grid row i +
 * 1 and device d is summary row d + 1. The later tests call free functions and compare them with a
 * slower formatter or with values worked out in the test.
 */
#include "StoreFixture.h"
#include "TestLocale.h"
#include "history/ChartPointReduction.h"
#include "history/LineGaps.h"
#include "history/DateTimeText.h"
#include "history/SensorSummary.h"
#include "common/FormatFixed.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cstring>

using namespace orvek;
using namespace orvek::test;

class TestPeriodStore : public QObject {
    Q_OBJECT

    DeviceTable m_devices;
    // Declared after m_devices, whose address reset() receives, so the table is destroyed after
    // the store.
    PeriodStore m_store;

    // Takes the whole row, so comparing it with a literal list also checks the number of columns:
    // an added or removed grid column fails headers() first. Row 0 gives the header texts.
    QStringList gridRow(int device, int row) const
    {
        QStringList cells;
        for (int c = 0; c < PeriodStore::GridColumnCount; ++c)
            cells << m_store.gridCell(device, row, c);
        return cells;
    }
    // Follows the order of SummaryColumns(), not the enum's numeric order. The expected lists, 22
    // cells long, are written in that order, so moving a column there means moving it in the lists
    // too.
    QStringList summaryRow(int row) const
    {
        QStringList cells;
        for (const SummaryColumnSpec &column : SummaryColumns())
            cells << m_store.summaryCell(row, column.column);
        return cells;
    }
    QStringList summaryCells(int row, std::initializer_list<SummaryColumn> columns) const
    {
        QStringList cells;
        for (SummaryColumn column : columns)
            cells << m_store.summaryCell(row, column);
        return cells;
    }

private slots:
    // Runs once, ahead of the first init(). The expected texts have decimal commas and dd.MM.yyyy
    // dates, so they hold only under this locale.
    void initTestCase() { pinPolishLocale(); }

    // Qt Test calls this before every test function and again before every data row. Only the
    // first device gets a project, a unit and limits; dev_alarm_lowlow is left at ValueNotSet to
    // show that an unset limit prints as an empty cell. The last argument of device() sets the
    // decimals shown: 2 for the first device, 1 for the second, which is why 3.0 prints there as
    // "3,0".
    void init()
    {
        m_devices.clear();
        DeviceRecord temp = device("hala", "t1", "Temperatura", 2);
        temp.dev_project = "Projekt A";
        temp.dev_stage = "Etap 1";
        temp.dev_val_unit = "°C";
        temp.dev_val_type = "T";
        temp.dev_alarm_low = 10.0f;
        temp.dev_alarm_his = 0.5f;
        temp.dev_alarm_high = 30.0f;
        temp.dev_alarm_lowlow = ValueNotSet;
        temp.dev_alarm_hishis = 1.0f;
        temp.dev_alarm_highhigh = 35.125f;
        m_devices.append(temp);
        m_devices.append(device("hala", "w1", "Wilgotność", 1));
        m_store.reset(&m_devices, true);
    }

    void headers()
    {
        QCOMPARE(gridRow(0, 0),
                 QStringList({"Data godzina", "Wartość", "Jednostka [Typ]", "RSSI", "Przekroczenie 1",
                              "Alarm 1", "Przekroczenie 2", "Alarm 2", "Alarm komunikacji", "Info"}));
        QCOMPARE(summaryRow(0),
                 QStringList({"Nazwa", "Projekt", "Etap", "Jednostka [Typ]", "Liczba próbek", "Min", "Max",
                              "Avg", "Amp (Max - Min)", "Próg dolny 1", "Histereza 1", "Próg górny 1",
                              "Przekorczenia 1", "AL :: próg dolny 1", "AL :: próg górny 1", "Próg dolny 2",
                              "Histereza 2", "Próg górny 2", "Przekorczenia 2", "AL :: próg dolny 2",
                              "AL :: próg górny 2", "AL :: komunikacja"}));
    }

    void gridCells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("valueType");
        QTest::addColumn<QVariant>("exceedI");
        QTest::addColumn<QVariant>("exceedII");
        QTest::addColumn<QVariant>("dtText");
        QTest::addColumn<QStringList>("expected");
        const QVariant null;
        // Both numbers look like exact halves but are not as 32-bit floats: 12.345f is about
        // 12.34500027 and rounds up to 12,35, while -1.005f is about -1.004999995 and rounds to
        // -1,00. Rounding the decimal text instead of the stored float would change the second
        // one.
        QTest::newRow("all set, rounded decimal comma")
            << QVariant(12.345f) << QVariant("°C") << QVariant("T") << QVariant(30.5f) << QVariant(-1.005f) << null
            << QStringList{"05.03.2024 07:15:02", "12,35", "°C [T]", "-67", "30,50", "H", "-1,00", "L", "C", "pomiar"};
        // A missing value prints as a dash and a space, unlike a missing exceed, which prints as
        // nothing. The rest of the row is still shown.
        QTest::newRow("value NULL")
            << null << QVariant("°C") << QVariant("T") << null << null << null
            << QStringList{"05.03.2024 07:15:02", "- ", "°C [T]", "-67", "", "H", "", "L", "C", "pomiar"};
        QTest::newRow("unit without type")
            << QVariant(5.0f) << QVariant("%RH") << null << null << null << null
            << QStringList{"05.03.2024 07:15:02", "5,00", "%RH []", "-67", "", "H", "", "L", "C", "pomiar"};
        // The unit cell is the unit, a space and the bracketed type, so with both missing " []"
        // remains, leading space included. An exceed of 0 is a real reading and must not be
        // treated like NULL.
        QTest::newRow("unit and type NULL, exceed 0 shown")
            << QVariant(-0.5f) << null << null << QVariant(0.0f) << null << null
            << QStringList{"05.03.2024 07:15:02", "-0,50", " []", "-67", "0,00", "H", "", "L", "C", "pomiar"};
        // When a row carries its own date text, that text is shown unchanged, here with its
        // milliseconds, and the row's date is not formatted.
        QTest::newRow("DT kept as stored text")
            << QVariant(1.0f) << QVariant("V") << QVariant("U") << null << null << QVariant("2024-03-05 07:15:02.250")
            << QStringList{"2024-03-05 07:15:02.250", "1,00", "V [U]", "-67", "", "H", "", "L", "C", "pomiar"};
    }
    void gridCells()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, unit);
        QFETCH(QVariant, valueType);
        QFETCH(QVariant, exceedI);
        QFETCH(QVariant, exceedII);
        QFETCH(QVariant, dtText);
        QFETCH(QStringList, expected);
        // Filled by position: date, value, unit, type, RSSI, exceed and alarm of set 1, exceed and
        // alarm of set 2, communication alarm, info, date text. Neighbouring fields share types,
        // so a field inserted in the middle of RowSpec could shift these values without a compile
        // error.
        RowSpec row{at(2024, 3, 5, 7, 15, 2), optionalFloat(value), optionalText(unit), optionalText(valueType),
                    "-67", optionalFloat(exceedI), "H", optionalFloat(exceedII), "L", "C", "pomiar",
                    optionalText(dtText)};
        fetch(m_store, 0, {row});
        QCOMPARE(m_store.gridRowCount(0), 2);
        QCOMPARE(gridRow(0, 1), expected);
    }

    void nullTextColumnsAreEmpty()
    {
        fetch(m_store, 1, {RowSpec{at(2024, 1, 1, 0, 0, 0), 3.0f}});
        QCOMPARE(gridRow(1, 1), QStringList({"01.01.2024 00:00:00", "3,0", " []", "", "", "", "", "", "", ""}));
    }

    // The grid keeps the row without a value, giving 4 rows with the header, but the chart leaves
    // it out. The two points left are reversed against the grid: 10:00 with 1.0, then 12:00 with
    // 3.0.
    void rowOrderAndChartPoints()
    {
        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), 3.0f},
                           RowSpec{at(2024, 3, 5, 11, 0, 0), std::nullopt},
                           RowSpec{at(2024, 3, 5, 10, 0, 0), 1.0f}});
        QCOMPARE(m_store.gridRowCount(0), 4);
        QCOMPARE(m_store.gridCell(0, 1, 0), "05.03.2024 12:00:00");
        QCOMPARE(m_store.gridCell(0, 3, 0), "05.03.2024 10:00:00");
        const auto points = m_store.chartPoints(0);
        QCOMPARE(points.size(), 2u);
        QCOMPARE(points[0].x, double(naiveToSeconds(at(2024, 3, 5, 10, 0, 0))));
        QCOMPARE(points[0].y, 1.0);
        QCOMPARE(points[1].y, 3.0);
        // The other device stays as built.
        QCOMPARE(m_store.gridRowCount(1), 2);
        // A device without rows still has two grid rows, the header and one blank row of 10 empty
        // cells, so a row count of 2 does not by itself mean that there is one reading.
        QCOMPARE(gridRow(1, 1), QStringList(10, QString()));
    }

    // Sample value shared by grid, chart and statistics: the 32-bit float.
    void singlePrecisionEverywhere()
    {
        // 0.1f widened to double is about 0.1000000015. QCOMPARE on doubles tolerates roughly one
        // part in 10^12, so a point that went through the double 0.1 or through decimal text would
        // fail here.
        const float v = 0.1f;
        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), v}});
        QCOMPARE(m_store.chartPoints(0)[0].y, double(v));
        QCOMPARE(m_store.summary(0).min, v);
        QCOMPARE(m_store.summary(0).avg, v);
    }

    // In these rows a tie for the minimum or maximum goes to the newest reading: in 5, 3, 5 the
    // maximum is dated by row 0, not row 2. minRow and maxRow index the values list, without the
    // header.
    void statistics_data()
    {
        QTest::addColumn<QVariantList>("values");  // newest first; invalid = NULL
        QTest::addColumn<QVariantList>("exceedI"); // per row; empty list = all NULL
        QTest::addColumn<QStringList>("alarmI");   // per row; "NULL" = NULL
        QTest::addColumn<QStringList>("alarm");
        QTest::addColumn<QStringList>("expected"); // summary columns 4..8, 12..14, 21
        QTest::addColumn<int>("minRow");           // row whose DT is minDt; -1: empty
        QTest::addColumn<int>("maxRow");
        const QVariant null;
        QTest::newRow("5, 3, 5: newest maximum")
            << QVariantList{5.0f, 3.0f, 5.0f} << QVariantList{} << QStringList{} << QStringList{}
            << QStringList{"3", "3,00", "5,00", "4,33", "2,00", "0", "0", "0", "0"} << 1 << 0;
        QTest::newRow("3, 5, 3: newest minimum")
            << QVariantList{3.0f, 5.0f, 3.0f} << QVariantList{} << QStringList{} << QStringList{}
            << QStringList{"3", "3,00", "5,00", "3,67", "2,00", "0", "0", "0", "0"} << 0 << 1;
        QTest::newRow("single row")
            << QVariantList{7.25f} << QVariantList{} << QStringList{} << QStringList{}
            << QStringList{"1", "7,25", "7,25", "7,25", "0,00", "0", "0", "0", "0"} << 0 << 0;
        QTest::newRow("negatives")
            << QVariantList{-2.0f, -7.0f} << QVariantList{} << QStringList{} << QStringList{}
            << QStringList{"2", "-7,00", "-2,00", "-4,50", "5,00", "0", "0", "0", "0"} << 1 << 0;
        // With no value at all the statistics are zeros, not blanks, and the exceeds and alarms of
        // those rows are not counted. The dates of minimum and maximum stay empty.
        QTest::newRow("all values NULL: zeros, events dropped")
            << QVariantList{null, null} << QVariantList{1.0f, 2.0f} << QStringList{"H", "L"} << QStringList{"C", "C"}
            << QStringList{"0", "0,00", "0,00", "0,00", "0,00", "0", "0", "0", "0"} << -1 << -1;
        // The L sits on the row whose value is NULL and still counts, because other rows have
        // values; only a device with no values at all drops its events. The average is 7 / 3 =
        // 2,33, over the 3 values and not the 4 rows. Of "C", "c", NULL and "CC" only the exact
        // "C" is a communication alarm.
        QTest::newRow("alarm H, H, L, NULL and C")
            << QVariantList{1.0f, 2.0f, null, 4.0f} << QVariantList{} << QStringList{"H", "H", "L", "NULL"}
            << QStringList{"C", "c", "NULL", "CC"}
            << QStringList{"3", "1,00", "4,00", "2,33", "3,00", "0", "1", "2", "1"} << 0 << 3;
        QTest::newRow("exceed 0 counts, NULL does not")
            << QVariantList{1.0f, 1.0f, 1.0f} << QVariantList{0.0f, null, -3.0f} << QStringList{} << QStringList{}
            << QStringList{"3", "1,00", "1,00", "1,00", "0,00", "2", "0", "0", "0"} << 0 << 0;
    }
    void statistics()
    {
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, exceedI);
        QFETCH(QStringList, alarmI);
        QFETCH(QStringList, alarm);
        QFETCH(QStringList, expected);
        QFETCH(int, minRow);
        QFETCH(int, maxRow);
        // An index past the end reads as NULL too, so an empty list in the data means NULL for
        // every row.
        auto text = [](const QStringList &list, int i) -> std::optional<QByteArray> {
            if (i >= list.size() || list[i] == "NULL")
                return std::nullopt;
            return list[i].toUtf8();
        };
        std::vector<RowSpec> rows;
        for (int i = 0; i < values.size(); ++i) {
            // Each row is one minute older than the one before it, which keeps the newest-first
            // order fetch() is given elsewhere and makes every date text distinct, so minDt and
            // maxDt point to one row only.
            RowSpec row{at(2024, 3, 5, 12, 0, 0).addSecs(-60 * i), optionalFloat(values[i])};
            row.exceedI = i < exceedI.size() ? optionalFloat(exceedI[i]) : std::nullopt;
            // Set 2 gets the same events as set 1, so its three counters must equal those of set
            // 1. A counter wired to the wrong set would still pass here;
            // summaryRowBeforeAndAfterFetch() feeds set 1 alone and expects zeros in set 2.
            row.exceedII = row.exceedI;
            row.alarmI = text(alarmI, i);
            row.alarmII = row.alarmI;
            row.alarm = text(alarm, i);
            rows.push_back(row);
        }
        fetch(m_store, 0, rows);

        using S = SummaryColumn;
        QCOMPARE(summaryCells(1, {S::Count, S::Min, S::Max, S::Avg, S::Amp, S::Exceed1Count, S::Alarm1LowCount,
                                  S::Alarm1HighCount, S::CommAlarmCount}),
                 expected);
        // set 2 fed the same
        QCOMPARE(summaryCells(1, {S::Exceed2Count, S::Alarm2LowCount, S::Alarm2HighCount}),
                 summaryCells(1, {S::Exceed1Count, S::Alarm1LowCount, S::Alarm1HighCount}));
        const SensorSummary &s = m_store.summary(0);
        // Compared with the date cell of the grid, so the summary and the grid must format the
        // same instant alike. The + 1 steps over the header row.
        QCOMPARE(s.minDt, minRow < 0 ? QString() : m_store.gridCell(0, minRow + 1, 0));
        QCOMPARE(s.maxDt, maxRow < 0 ? QString() : m_store.gridCell(0, maxRow + 1, 0));
    }

    void summaryRowBeforeAndAfterFetch()
    {
        // Before the first fetch only the name is filled: project, unit and limits stay blank
        // although the device table already has them.
        const QStringList emptyCells(kSummaryColumnCount - 1, QString());
        QCOMPARE(summaryRow(1), QStringList({"Temperatura [hala_t1]"}) + emptyCells);
        QCOMPARE(summaryRow(2), QStringList({"Wilgotność [hala_w1]"}) + emptyCells);

        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), 21.5f, {}, {}, {}, 1.0f, "H"}});
        // The limit 35.125 is exact in binary, a true half at 2 decimals, and prints as 35,13:
        // halves round away from zero, where rounding to even would give 35,12.
        QCOMPARE(summaryRow(1),
                 QStringList({"Temperatura [hala_t1]", "Projekt A", "Etap 1", "°C [T]", "1", "21,50", "21,50",
                              "21,50", "0,00", "10,00", "0,50", "30,00", "1", "0", "1", "", "1,00", "35,13", "0",
                              "0", "0", "0"}));

        PeriodStore shortNames;
        shortNames.reset(&m_devices, false);
        QCOMPARE(shortNames.summaryCell(2, SummaryColumn::Name), "Wilgotność");
    }

    // A device whose new period has no rows shows nothing from the earlier period.
    void fetchWithoutRowsEmptiesDevice()
    {
        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), 5.0f, "°C", {}, {}, 1.0f, "H"},
                           RowSpec{at(2024, 3, 5, 11, 0, 0), 3.0f}});
        // An empty fetch differs from no fetch: the counts now read "0" and the values "0,00",
        // where a device not fetched yet has blank cells. The grid goes back to its single blank
        // row.
        fetch(m_store, 0, {});
        QCOMPARE(m_store.gridRowCount(0), 2);
        QCOMPARE(gridRow(0, 1), QStringList(10, QString()));
        QVERIFY(m_store.chartPoints(0).empty());
        using S = SummaryColumn;
        QCOMPARE(summaryCells(1, {S::Count, S::Min, S::Max, S::Avg, S::Amp}),
                 QStringList({"0", "0,00", "0,00", "0,00", "0,00"}));
        QCOMPARE(m_store.summaryCell(1, S::Exceed1Count), "0");
        QCOMPARE(m_store.summaryCell(1, S::Alarm1HighCount), "0");
        QVERIFY(m_store.summary(0).maxDt.isEmpty());
    }

    // The fast number text must be FormatFixed's, digit for digit.
    void fastFixedMatchesFormatFixed()
    {
        // A fixed seed gives the same numbers on every run, so a mismatch can be repeated.
        QRandomGenerator random(20240305);
        const QChar separators[] = {u',', u'.'};
        // Signed zeros, halves and near halves (0.125 is exact, 2.675 lies just below its
        // decimal), and extreme sizes. In fixed notation -3.4e38 with 18 decimals takes a sign, 39
        // digits, a separator and 18 decimals, 59 characters, which FixedCharsMax must hold.
        std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 0.125, 2.675, 9.995, 1e-20, 123456789012345.0,
                                      1234567890123456.0, 3.4e38, -3.4e38, double(ValueNotSet)};
        for (int i = 0; i < 20000; ++i) {
            quint32 bits = random.generate();
            float f;
            // Random bits taken as a float spread over all exponents, which random decimals would
            // not. About half of the values are tiny or huge; NaN and infinity are skipped.
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f))
                values.push_back(f);
            // Thousandths from -1000.000 to 999.999, the size of ordinary readings. One in ten
            // ends in 5, so it lands on or next to a rounding half at 2 decimals.
            values.push_back(double(random.bounded(2000000)) / 1000.0 - 1000.0);
        }
        for (double x : values)
            for (int d : {0, 1, 2, 3, 6, 18}) {
                // Even counts of decimals use the comma and odd ones the point, so both separators
                // are covered without another loop.
                const QChar separator = separators[d % 2];
                char fast[FixedCharsMax];
                const int length = formatFixedChars(fast, x, d, char(separator.unicode()));
                QCOMPARE(QLatin1StringView(fast, length), FormatFixed(x, d, separator));
            }
    }

    void fastDateTimeMatchesLocale_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::newRow("Polish") << "dd.MM.yyyy" << "HH:mm:ss";
        QTest::newRow("short fields") << "d.M.yy" << "H:m:s";
        // Text in single quotes is copied as it stands and two quotes in a row print one, so
        // 23:05:09 becomes 23h05'09.
        QTest::newRow("quoted text") << "yyyy-MM-dd" << "HH'h'mm''ss";
        QTest::newRow("AM/PM through locale") << "M/d/yyyy" << "h:mm:ss AP";
        QTest::newRow("month names through locale") << "d MMMM yyyy" << "hh.mm.ss";
    }
    void fastDateTimeMatchesLocale()
    {
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        LocaleRules rules = LocaleRules::polish();
        rules.shortDateFormat = dateFormat;
        rules.longTimeFormat = timeFormat;
        DateTimeText fast(rules, encodeUtf8);
        // One formatter serves all instants, in an order that steps back over midnight and across
        // decades, so anything it keeps from the previous call must not leak into the next. 02:30
        // on 31 March 2024 falls in the hour skipped by Polish summer time and must print
        // unshifted, 1969 lies before the Unix epoch, and 12:00 and 13:07 test the 12-hour clock.
        for (const QDateTime &instant : {at(2024, 3, 31, 2, 30, 0), at(2024, 3, 31, 0, 0, 0), at(2024, 3, 30, 23, 59, 59),
                                          at(1969, 12, 31, 23, 5, 9), at(2000, 1, 1, 12, 0, 0), at(2000, 1, 1, 13, 7, 1)})
        {
            std::string text;
            fast.append(text, naiveToSeconds(instant));
            QCOMPARE(QString::fromStdString(text), rules.formatDateTime(instant));
        }
    }

    // Each pixel column keeps its first, lowest, highest and last point, in time order;
    // short lines stay whole.
    void reduceChartPoints()
    {
        std::vector<PeriodStore::Point> line;
        // The values jump about between 0 and 100, so the spikes of -50 and 500 set below are the
        // only points outside that range.
        for (int k = 0; k < 1000; ++k)
            line.push_back({double(k), double((k * 37) % 101)});
        line[500].y = -50; // a lone low spike inside a column
        line[777].y = 500; // and a high one
        // 250 columns of up to 4 points could hold all 1000, so nothing is dropped.
        QCOMPARE(ReduceChartPoints(line, 250).size(), line.size());

        const std::vector<PeriodStore::Point> kept = ReduceChartPoints(line, 10);
        QVERIFY(kept.size() <= 40 && kept.size() >= 20);
        QCOMPARE(kept.front().x, 0.0);
        QCOMPARE(kept.back().x, 999.0);
        QVERIFY(std::is_sorted(kept.begin(), kept.end(), [](auto a, auto b) { return a.x < b.x; }));
        QVERIFY(std::any_of(kept.begin(), kept.end(), [](auto p) { return p.x == 500 && p.y == -50; }));
        QVERIFY(std::any_of(kept.begin(), kept.end(), [](auto p) { return p.x == 777 && p.y == 500; }));
        // Every column [100c, 100c + 100) has its own lowest and highest value.
        for (int c = 0; c < 10; ++c) {
            // The starting bounds lie outside the data, so a column that lost all its points keeps
            // 1e9 and fails the comparison.
            double low = 1e9, high = -1e9, keptLow = 1e9, keptHigh = -1e9;
            for (const auto &p : line)
                if (p.x >= 100 * c && p.x < 100 * c + 100)
                    low = std::min(low, p.y), high = std::max(high, p.y);
            for (const auto &p : kept)
                if (p.x >= 100 * c && p.x < 100 * c + 100)
                    keptLow = std::min(keptLow, p.y), keptHigh = std::max(keptHigh, p.y);
            QCOMPARE(keptLow, low);
            QCOMPARE(keptHigh, high);
        }
        // All points at one instant: one column.
        const std::vector<PeriodStore::Point> instant(100, PeriodStore::Point{5.0, 1.0});
        // The time span is zero here, so a column width worked out from it must not end up as a
        // divisor. Only the first and the last point remain.
        QCOMPARE(ReduceChartPoints(instant, 10).size(), std::size_t(2));
    }

    // A line breaks where a step is longer than 5 times its median step.
    void lineGaps_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<qsizetype>>("gaps");
        QTest::newRow("even steps") << QList<double>{0, 60, 120, 180, 240} << QList<qsizetype>{};
        QTest::newRow("one long pause") << QList<double>{0, 60, 120, 180, 3000, 3060, 3120} << QList<qsizetype>{4};
        // The median step is 60, so the limit is 300, and the step from 120 to 420 is exactly
        // that. The next row makes it 301 and gets a gap.
        QTest::newRow("exactly 5 steps is no gap") << QList<double>{0, 60, 120, 420, 480} << QList<qsizetype>{};
        QTest::newRow("just over 5 steps") << QList<double>{0, 60, 120, 421, 481} << QList<qsizetype>{3};
        QTest::newRow("two gaps, uneven steps") << QList<double>{0, 50, 120, 180, 1000, 1060, 1110, 5000, 5070}
                                                << QList<qsizetype>{4, 7};
        QTest::newRow("same instants not in the median") << QList<double>{0, 0, 0, 0, 60, 120, 180, 2000}
                                                         << QList<qsizetype>{7};
        QTest::newRow("two points: no gap") << QList<double>{0, 100000} << QList<qsizetype>{};
        // Only one step is longer than zero, so it is its own median and cannot exceed 5 times
        // itself, however long it is.
        QTest::newRow("one step only") << QList<double>{0, 0, 100000} << QList<qsizetype>{};
    }
    void lineGaps()
    {
        QFETCH(QList<double>, times);
        QFETCH(QList<qsizetype>, gaps);
        std::vector<PeriodStore::Point> line;
        for (double t : times)
            line.push_back({t, 1.0});
        const std::vector<std::size_t> found = FindLineGaps(line);
        QCOMPARE(QList<qsizetype>(found.begin(), found.end()), gaps);

        // The broken line has a NaN marker inside each gap, and reducing keeps it there.
        const std::vector<PeriodStore::Point> broken = WithGapBreaks(line);
        QCOMPARE(broken.size(), line.size() + found.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            // Each marker already inserted moves the later ones by one place. For gaps {4, 7} the
            // markers are at 4 and 8.
            const PeriodStore::Point &marker = broken[found[k] + k];
            QVERIFY(std::isnan(marker.y));
            QVERIFY(marker.x > line[found[k] - 1].x && marker.x < line[found[k]].x);
        }
    }

    // Reducing a dense line with a pause keeps the break between the readings on each side.
    void reducedLineKeepsItsBreak()
    {
        std::vector<PeriodStore::Point> line;
        // The steps are 1 apart from the one from 999 to 6000, in the middle of the line.
        for (int k = 0; k < 2000; ++k)
            line.push_back({double(k < 1000 ? k : k + 5000), double(k % 13)});
        // Breaks are added before the reduction, while the steps are still those of the full line;
        // thinned points are further apart and would give another median.
        const std::vector<PeriodStore::Point> kept = ReduceChartPoints(WithGapBreaks(line), 50);
        QVERIFY(kept.size() < line.size());
        const auto marker = std::find_if(kept.begin(), kept.end(), [](auto p) { return std::isnan(p.y); });
        QVERIFY(marker != kept.end());
        QCOMPARE(std::count_if(kept.begin(), kept.end(), [](auto p) { return std::isnan(p.y); }), 1);
        // The readings on both edges of the pause must survive, even where they are neither lowest
        // nor highest in their column. Otherwise the break would be drawn wider than the real
        // pause.
        QCOMPARE((marker - 1)->x, 999.0);
        QCOMPARE((marker + 1)->x, 6000.0);
    }
};

// Starts only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestPeriodStore)
#include "tst_period_store.moc"
