/*
 * Runs period fetches against a private test database and checks what reaches the report tab:
 * device grids, summary and events pages, chart lines and the oldest-reading preset. The
 * measurement rows are inserted once, and the expected texts and counts further down are worked
 * out from them. Before each test function and each data row a fresh window is built and filled
 * from the table pomiary, so a test starts from a completed fetch and may then change the period,
 * the source table or the devices. Data goes from the database through FetchPeriodData into the
 * window's PeriodStore, and is read back through the page control, the table model and the trend
 * chart. Tests needing other rows create their own tables, because the database is shared by the
 * whole run.
 */
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/AppError.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"
#include "history/SensorSummary.h"
#include "history/TextPool.h"
#include "historyview/PageStrip.h"
#include "historyview/PeriodCommands.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QProgressBar>
#include <QTableView>
#include <QtTest>
#include <memory>
#include "history/EventColumns.h"
#include "historyview/FrozenColumnTable.h"

#include <QHeaderView>
#include <qcustomplot.h>

using namespace orvek;

namespace {

// The group is fixed to "G", so a name such as "S1" belongs to the rows whose SENSOR is "G_S1".
// The page captions show the same key in brackets.
DeviceRecord device(const QString &ext, const QString &name, int decimals)
{
    DeviceRecord d;
    d.dev_name_ext = ext;
    d.dev_group = QStringLiteral("G");
    d.dev_name = name;
    d.dev_decimal = decimals;
    d.dev_val_unit = QStringLiteral("°C");
    d.dev_val_type = QStringLiteral("T");
    return d;
}

// The appended Z makes Qt parse the text as UTC, so wall-clock values are carried as UTC instants
// and the time zone of the machine running the test cannot shift them.
QDateTime naive(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso) + QLatin1Char('Z'), Qt::ISODate);
}

// The report tab as the main window sets it up: tables built, one chart line per device.
struct Window {
    // The tab holds on to this store, so the store must be declared first: members are built in
    // this order and destroyed in reverse.
    PeriodStore store;
    ReportsTab tab{store};
    explicit Window(const DeviceTable &devices)
    {
        // A real size is needed because some tests show the tab and click on its strip and column
        // titles.
        tab.resize(1000, 700);
        for (const DeviceRecord &d : devices.records())
            tab.trendChart()->addLine(DeviceDisplayName(d, true), Qt::red);
        // Lines and grids are matched by device index alone, so both must be built from the same
        // table in the same order.
        tab.BuildDataTables(devices, true);
        // Exactly one day, which leaves the S1 reading of 2 March out of the first fetch.
        tab.setPeriodStart(naive("2024-03-01T00:00:00"));
        tab.setPeriodEnd(naive("2024-03-01T23:59:59"));
    }
};

// Takes rows in the numbering of gridCell(), where row 0 is the header, so row 1 here is model row
// 0. It reads the page now shown, because the one table view serves whichever page is current.
QString modelCell(const TablePageControl &pages, int row, int column)
{
    // Model rows start below the header row.
    const QAbstractItemModel *model = pages.tableView()->model();
    return model->data(model->index(row - 1, column)).toString();
}

} // namespace

// Each test depends on initTestCase() for the rows and the connection, and on init() for a window
// that has already fetched. Expected numbers come from the rows inserted in initTestCase(), so
// changing one of those rows means going through the tests below.
class PeriodFetchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void deviceGridRows();
    void deviceGridCells_data();
    void deviceGridCells();
    void summaryRow_data();
    void summaryRow();
    void chartPointsSkipRowsWithoutNumber();
    void pagesWorkLikeTabs();
    void eventsPageSorts();
    void deviceWithoutRowsInLaterFetchBecomesEmpty();
    void noDevicesChangesNothing();
    void notConnectedOnlyReadsPeriod();
    void queryFailureEndsFetch();
    void partialFetchChartAgreesWithTables();
    void presetPeriodStart_data();
    void presetPeriodStart();

private:
    // Members are destroyed in reverse order: the window goes before the device table its store
    // points to, and the connection before the database it is connected to.
    std::unique_ptr<test::TestDatabase> m_db;
    CDataBase m_connection;
    DeviceTable m_devices;
    std::unique_ptr<Window> m_window;
};

void PeriodFetchTest::initTestCase()
{
    test::pinPolishLocale();
    // A skip raised here skips all the tests of the class, so a machine without the server reports
    // them as skipped instead of failed.
    if (!test::TestDatabase::serverAvailable())
        QSKIP("no private database server (run through scripts/test)");
    m_db = std::make_unique<test::TestDatabase>(QStringLiteral("fetch"));
    m_db->createMeasurementTable();
    // Device 0 "S1": three readings of every kind of cell.
    m_db->exec(QStringLiteral(
        "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE) VALUES"
        " ('2024-03-01 10:00:00', 'G_S1', 1.5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('2024-03-01 11:00:00', 'G_S1', NULL, 'kPa', 'P', '-70', 0, 'H', 2.5, 'L', 'C', 'info'),"
        " ('2024-03-01 12:00:00', 'G_S1', 12.345, '°C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('2024-03-02 12:00:00', 'G_S1', 99, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // Device 1 "S2": 5, 3, 5 newest first.
    m_db->exec(QStringLiteral(
        "INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES"
        " ('2024-03-01 08:00:00', 'G_S2', 5), ('2024-03-01 07:00:00', 'G_S2', 3),"
        " ('2024-03-01 06:00:00', 'G_S2', 5)"));
    // Device 2 "S3": ten readings, two without a number.
    m_db->exec(QStringLiteral(
        "INSERT INTO pomiary (DT, SENSOR, VALUE) SELECT '2024-03-01 00:00:00' + INTERVAL seq MINUTE,"
        " 'G_S3', IF(seq IN (3, 7), NULL, seq) FROM seq_0_to_9"));

    // Only S1 has alarm limits and a project. The limits left alone let summaryRow() check that an
    // unset one shows as an empty cell and not as a zero.
    DeviceRecord s1 = device(QStringLiteral("Czujnik 1"), QStringLiteral("S1"), 2);
    s1.dev_alarm_low = 1.0f;
    s1.dev_alarm_his = 0.5f;
    s1.dev_alarm_high = 9.0f;
    s1.dev_project = QStringLiteral("Projekt X");
    m_devices.append(s1);
    m_devices.append(device(QStringLiteral("Czujnik 2"), QStringLiteral("S2"), 2));
    // With no decimals, the S3 value -4 is expected as "-4" on the events page, whereas S1 with
    // two decimals shows "9,50".
    m_devices.append(device(QStringLiteral("Czujnik 3"), QStringLiteral("S3"), 0));

    const ConnectionSettings settings = m_db->connectionSettings();
    m_connection.SetParameters(settings.user, settings.password, settings.host, settings.name);
    // Connect() returns 0 on success, so this comparison stops the run early when the login fails.
    QCOMPARE(m_connection.Connect(), 0);
}

// Qt Test calls this before every test function and again for each of its data rows, so
// deviceGridCells() gets a new window and a new fetch for each cell it checks. A failed check here
// keeps that test from running.
void PeriodFetchTest::init()
{
    m_window = std::make_unique<Window>(m_devices);
    QVERIFY(FetchPeriodData(m_window->tab, m_connection, QStringLiteral("pomiary")));
}

void PeriodFetchTest::deviceGridRows()
{
    const TablePageControl &pages = *m_window->tab.tablePages();
    QCOMPARE(pages.gridRowCount(0), 4); // header + 3 readings; the next day is outside
    QCOMPARE(pages.tableView()->model()->rowCount(), 3);
    // The grid lists the newest reading first: row 1 is 12:00 and row 3 is 10:00, although they
    // were inserted the other way round.
    QCOMPARE(modelCell(pages, 1, 0), QStringLiteral("01.03.2024 12:00:00"));
    QCOMPARE(modelCell(pages, 3, 0), QStringLiteral("01.03.2024 10:00:00"));
    QCOMPARE(pages.tableView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data godzina"));
    QCOMPARE(pages.tableView()->columnWidth(0), 150);
    QCOMPARE(pages.tableView()->columnWidth(9), 100);
}

void PeriodFetchTest::deviceGridCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Rows count from the newest: 1 is the 12:00 reading, 2 the 11:00 one with nearly every column
    // filled, 3 the 10:00 one that is mostly NULL. The value 12.345 is rounded to the two decimals
    // of S1, giving "12,35".
    QTest::newRow("value, decimal comma") << 1 << 1 << QStringLiteral("12,35");
    QTest::newRow("unit with NULL type") << 1 << 2 << QStringLiteral("°C []");
    QTest::newRow("NULL rssi") << 1 << 3 << QString();
    // A NULL value shows as a dash and a space, while the other NULL cells are empty. That tells a
    // row without a number from a blank grid row.
    QTest::newRow("NULL value") << 2 << 1 << QStringLiteral("- ");
    QTest::newRow("unit and type") << 2 << 2 << QStringLiteral("kPa [P]");
    QTest::newRow("rssi") << 2 << 3 << QStringLiteral("-70");
    // A stored 0 must print as "0,00". Row 3 has NULL in the same column and expects an empty
    // text, so the two cases have to stay distinct on their way through the store.
    QTest::newRow("exceed 1 of 0") << 2 << 4 << QStringLiteral("0,00");
    QTest::newRow("alarm 1") << 2 << 5 << QStringLiteral("H");
    QTest::newRow("exceed 2") << 2 << 6 << QStringLiteral("2,50");
    QTest::newRow("alarm 2") << 2 << 7 << QStringLiteral("L");
    QTest::newRow("communication alarm") << 2 << 8 << QStringLiteral("C");
    QTest::newRow("info") << 2 << 9 << QStringLiteral("info");
    QTest::newRow("unit and type both NULL") << 3 << 2 << QStringLiteral(" []");
    QTest::newRow("NULL exceed 1") << 3 << 4 << QString();
    QTest::newRow("NULL info") << 3 << 9 << QString();
}

void PeriodFetchTest::deviceGridCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    const TablePageControl &pages = *m_window->tab.tablePages();
    QCOMPARE(pages.currentPage(), 0);
    // The same cell is read twice, through the model behind the view and straight from the page
    // control, since the two use different row numbering and could drift apart.
    QCOMPARE(modelCell(pages, row, column), text);
    QCOMPARE(pages.gridCell(0, row, column), text);
}

void PeriodFetchTest::summaryRow_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    using S = SummaryColumn;
    QTest::newRow("name") << 1 << int(S::Name) << QStringLiteral("Czujnik 2 [G_S2]");
    QTest::newRow("count") << 1 << int(S::Count) << QStringLiteral("3");
    QTest::newRow("min") << 1 << int(S::Min) << QStringLiteral("3,00");
    QTest::newRow("max") << 1 << int(S::Max) << QStringLiteral("5,00");
    // S2 holds 5, 3 and 5: the average is 13 / 3 = 4.33 and the amplitude 5 - 3 = 2.
    QTest::newRow("avg") << 1 << int(S::Avg) << QStringLiteral("4,33");
    QTest::newRow("amp") << 1 << int(S::Amp) << QStringLiteral("2,00");
    QTest::newRow("threshold") << 0 << int(S::Low1) << QStringLiteral("1,00");
    QTest::newRow("threshold not set") << 0 << int(S::Low2) << QString();
    QTest::newRow("project") << 0 << int(S::Project) << QStringLiteral("Projekt X");
    // The 11:00 row of S1 has EXCEEDI = 0 and the other two have NULL, so a count of 1 means that
    // presence is counted and not a value other than zero.
    QTest::newRow("exceed 1 count with value 0") << 0 << int(S::Exceed1Count) << QStringLiteral("1");
    QTest::newRow("alarm 1 high count") << 0 << int(S::Alarm1HighCount) << QStringLiteral("1");
    QTest::newRow("communication count") << 0 << int(S::CommAlarmCount) << QStringLiteral("1");
}

void PeriodFetchTest::summaryRow()
{
    QFETCH(int, device);
    QFETCH(int, column);
    QFETCH(QString, text);
    TablePageControl &pages = *m_window->tab.tablePages();
    // The table view follows the current page, so the summary must be selected before its model,
    // column widths or cells are read.
    pages.setCurrentPage(pages.pageIndexByName(QStringLiteral("TableSheetReport")));
    QCOMPARE(pages.currentPage(), 3);
    QCOMPARE(pages.tableView()->model()->columnCount(), kSummaryColumnCount);
    QCOMPARE(pages.tableView()->columnWidth(int(SummaryColumn::Stage)), 150);
    QCOMPARE(pages.tableView()->columnWidth(int(SummaryColumn::UnitType)), 100);
    // The header plus one row for each of the three devices, which is why device 0 is read from
    // row 1 below.
    QCOMPARE(pages.gridRowCount(3), 4);
    QCOMPARE(modelCell(pages, device + 1, column), text);
}

void PeriodFetchTest::chartPointsSkipRowsWithoutNumber()
{
    const TrendChart &chart = *m_window->tab.trendChart();
    // S3 has ten readings, at minutes 0 to 9. Minutes 3 and 7 are NULL, which leaves eight points.
    QCOMPARE(chart.pointCount(2), 8);
    QCOMPARE(chart.pointCount(1), 3);
    // Points run from oldest to newest, the opposite of the grid. Index 3 is therefore minute 4,
    // the first reading after the gap, and index 7 is minute 9.
    const auto &points = chart.points(2);
    QCOMPARE(points[0].x, double(naiveToSeconds(naive("2024-03-01T00:00:00"))));
    QCOMPARE(points[0].y, 0.0);
    QCOMPARE(points[3].y, 4.0); // minute 3 had no number
    QCOMPARE(points[7].x, double(naiveToSeconds(naive("2024-03-01T00:09:00"))));
}

void PeriodFetchTest::pagesWorkLikeTabs()
{
    TablePageControl &pages = *m_window->tab.tablePages();
    QVERIFY(m_window->tab.pageControlData()->isVisibleTo(&m_window->tab));
    // Three device pages, then the summary at index 3 and the events at index 4.
    QCOMPARE(pages.pageCount(), 5);
    QCOMPARE(pages.pageStrip()->count(), 5);
    QCOMPARE(pages.pageCaption(0), QStringLiteral("Czujnik 1 [G_S1]"));
    QCOMPARE(pages.pageStrip()->caption(3), QStringLiteral("Podsumowanie"));
    QCOMPARE(pages.pageName(2), QStringLiteral("TableSheet0002"));
    QCOMPARE(pages.gridName(3), QStringLiteral("GridReport"));
    QCOMPARE(pages.pageStrip()->caption(4), QStringLiteral("Zdarzenia"));
    QCOMPARE(pages.pageIndexByName(QStringLiteral("TableSheetEvents")), 4);
    QCOMPARE(pages.gridName(4), QStringLiteral("GridEvents"));
    QCOMPARE(pages.pageIndexByName(QStringLiteral("TableSheet0001")), 1);
    // The lookup accepts the name of a page's grid as well as that of the page itself.
    QCOMPARE(pages.pageIndexByName(QStringLiteral("Grid0002")), 2);
    // Index 3 exists, but it is the summary with a name of its own, so no numbered page follows
    // the last device.
    QCOMPARE(pages.pageIndexByName(QStringLiteral("TableSheet0003")), -1);

    m_window->tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->tab));
    // The page strip belongs to the measurements tab, which has to be in front for a real mouse
    // click to reach it.
    m_window->tab.pageControlData()->setCurrentIndex(0);
    PageStrip &strip = *pages.pageStrip();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(1).center());
    QCOMPARE(pages.currentPage(), 1);
    QCOMPARE(pages.tableView()->objectName(), QStringLiteral("Grid0001"));
    QCOMPARE(modelCell(pages, 1, 1), QStringLiteral("5,00"));

    // A fetch shows the first page again.
    QVERIFY(FetchPeriodData(m_window->tab, m_connection, QStringLiteral("pomiary")));
    QCOMPARE(pages.currentPage(), 0);
    QCOMPARE(strip.currentIndex(), 0);
    QCOMPARE(m_window->tab.deviceProgress()->value(), 0);
    QCOMPARE(m_window->tab.rowProgress()->value(), 0);
}

// The events page lists every device's events by start; a click on a title sorts by the
// device (the frozen column's title too), the start or the duration, again reversed.
void PeriodFetchTest::eventsPageSorts()
{
    // An event starts at a row with an alarm mark and ends at the device's next row without one:
    // S1 runs from 10:00 to 10:30, S2 from 09:00 to 12:00. S3 has no later row, so its event is
    // still open, with the end shown as "trwa" and a duration of zero.
    m_db->exec(QStringLiteral(
        "CREATE TABLE zdarzenia LIKE pomiary;"
        "INSERT INTO zdarzenia (DT, SENSOR, VALUE, ALARMI, ALARMII, ALARM) VALUES"
        " ('2024-03-01 10:00:00', 'G_S1', 9.5, 'H', NULL, NULL), ('2024-03-01 10:30:00', 'G_S1', 1, NULL, NULL, NULL),"
        " ('2024-03-01 09:00:00', 'G_S2', 2, NULL, NULL, 'C'), ('2024-03-01 12:00:00', 'G_S2', 2, NULL, NULL, NULL),"
        " ('2024-03-01 11:00:00', 'G_S3', -4, NULL, 'L', NULL)"));
    QVERIFY(FetchPeriodData(m_window->tab, m_connection, QStringLiteral("zdarzenia")));
    TablePageControl &pages = *m_window->tab.tablePages();
    m_window->tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->tab));
    PageStrip &strip = *pages.pageStrip();
    strip.setCurrentIndex(pages.eventsPage());
    QCOMPARE(pages.tableView()->objectName(), QStringLiteral("GridEvents"));
    // Collects one column from top to bottom as the view shows it, starting at 1 to pass the
    // header, so that a sort can be checked by comparing whole lists.
    auto column = [&](EventColumn c) {
        QStringList texts;
        for (int row = 1; row < pages.gridRowCount(pages.eventsPage()); ++row)
            texts << modelCell(pages, row, int(c));
        return texts;
    };
    QCOMPARE(pages.gridCell(pages.eventsPage(), 0, 0), QStringLiteral("Nazwa"));
    // By start time: S2 at 09:00, S1 at 10:00, S3 at 11:00. This differs from both name order and
    // ascending duration, so the clicks below visibly change it.
    QCOMPARE(column(EventColumn::Name), QStringList({"Czujnik 2 [G_S2]", "Czujnik 1 [G_S1]", "Czujnik 3 [G_S3]"}));
    QCOMPARE(column(EventColumn::Level), QStringList({"alarm komunikacji", "ostrzeżenie", "alarm"}));
    QCOMPARE(column(EventColumn::End), QStringList({"01.03.2024 12:00:00", "01.03.2024 10:30:00", "trwa"}));
    QCOMPARE(column(EventColumn::Duration), QStringList({"3:00:00", "0:30:00", "0:00:00"}));
    // The communication alarm has no extreme value. The others use the decimals of their device,
    // two for S1 and none for S3.
    QCOMPARE(column(EventColumn::Extreme), QStringList({"", "9,50", "-4"}));

    auto *table = static_cast<FrozenColumnTable *>(pages.tableView());
    QHeaderView *header = table->horizontalHeader();
    // The click goes to the header's viewport, which is the widget that receives the mouse, and
    // aims at the middle of the title, away from the section edges where a press would start a
    // resize.
    auto clickTitle = [](QHeaderView *h, int section) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
    };
    clickTitle(header, int(EventColumn::Duration));
    QCOMPARE(column(EventColumn::Duration), QStringList({"0:00:00", "0:30:00", "3:00:00"}));
    clickTitle(header, int(EventColumn::Duration));
    QCOMPARE(column(EventColumn::Duration), QStringList({"3:00:00", "0:30:00", "0:00:00"}));
    // The first column is covered by a separate frozen view with its own header, so its title has
    // to be clicked there.
    clickTitle(table->frozenView()->horizontalHeader(), 0);
    QCOMPARE(column(EventColumn::Name), QStringList({"Czujnik 1 [G_S1]", "Czujnik 2 [G_S2]", "Czujnik 3 [G_S3]"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    clickTitle(header, int(EventColumn::Level)); // not a sort key: the order and its indicator stay
    QCOMPARE(column(EventColumn::Name), QStringList({"Czujnik 1 [G_S1]", "Czujnik 2 [G_S2]", "Czujnik 3 [G_S3]"}));
    QCOMPARE(header->sortIndicatorSection(), 0);

    // A device page sorts nothing.
    strip.setCurrentIndex(0);
    QVERIFY(!table->isSortingEnabled());

    // Tables built again for fewer devices: the events listed before are gone with the rows.
    strip.setCurrentIndex(pages.eventsPage());
    static DeviceTable one; // the store keeps a pointer to it
    one.clear();
    one.append(m_devices.at(2));
    m_window->tab.BuildDataTables(one, true);
    // Only the header is left. Unlike a device grid, the events grid keeps no blank row when it
    // has nothing to list. The page index is asked for again because the number of device pages
    // has changed.
    QCOMPARE(pages.gridRowCount(pages.eventsPage()), 1);
    QCOMPARE(pages.gridCell(pages.eventsPage(), 1, 0), QString());
}

void PeriodFetchTest::deviceWithoutRowsInLaterFetchBecomesEmpty()
{
    // Only the next day holds readings, of device 0 alone.
    m_window->tab.setPeriodStart(naive("2024-03-02T00:00:00"));
    m_window->tab.setPeriodEnd(naive("2024-03-02T23:59:59"));
    QVERIFY(FetchPeriodData(m_window->tab, m_connection, QStringLiteral("pomiary")));
    const TablePageControl &pages = *m_window->tab.tablePages();
    // Both grids have two rows, for different reasons: device 0 has its single reading of 99, and
    // device 2 has one blank row. The empty cell checked next tells them apart.
    QCOMPARE(pages.gridRowCount(0), 2);
    QCOMPARE(pages.gridRowCount(2), 2);
    QCOMPARE(pages.gridCell(2, 1, 0), QString());
    QCOMPARE(m_window->tab.trendChart()->pointCount(2), 0);
    QCOMPARE(m_window->store.summary(1).count, 0u);
    QCOMPARE(pages.gridCell(3, 2, 4), QStringLiteral("0"));
}

// A fetch without devices still returns true: having nothing to read is not an error, and the
// hidden page control stays hidden.
void PeriodFetchTest::noDevicesChangesNothing()
{
    DeviceTable none;
    PeriodStore store;
    ReportsTab tab(store);
    tab.BuildDataTables(none, true);
    QVERIFY(!tab.tablesBuilt());
    QVERIFY(tab.pageControlData()->isHidden());
    QCOMPARE(tab.tablePages()->pageCount(), 0);
    QVERIFY(FetchPeriodData(tab, m_connection, QStringLiteral("pomiary")));
    QVERIFY(tab.pageControlData()->isHidden());
    QCOMPARE(tab.tablePages()->pageCount(), 0);
    QCOMPARE(tab.deviceProgress()->value(), 0);
}

void PeriodFetchTest::notConnectedOnlyReadsPeriod()
{
    CDataBase closed;
    m_window->tab.setPeriodStart(naive("2024-03-02T00:00:00"));
    // Without a connection the result is false and no exception is thrown. The rows and points of
    // the fetch in init() must still be there afterwards.
    QVERIFY(!FetchPeriodData(m_window->tab, closed, QStringLiteral("pomiary")));
    QCOMPARE(m_window->tab.tablePages()->gridRowCount(0), 4);
    QCOMPARE(m_window->tab.trendChart()->pointCount(2), 8);
}

void PeriodFetchTest::queryFailureEndsFetch()
{
    // A missing table makes the query fail, which is reported by an exception, unlike the plain
    // false for a closed connection.
    QVERIFY_THROWS_EXCEPTION(AppError, FetchPeriodData(m_window->tab, m_connection, QStringLiteral("missing")));
    // The table view still reads the store without reaching past its rows.
    const TablePageControl &pages = *m_window->tab.tablePages();
    QCOMPARE(pages.tableView()->model()->rowCount(), pages.gridRowCount(pages.currentPage()) - 1);
}

// A row that cannot be read ends the fetch partway: every chart line shows the rows that
// the tables (and so the CSV files and reports) hold, not what an earlier fetch left.
void PeriodFetchTest::partialFetchChartAgreesWithTables()
{
    // The relaxed mode lets the server store 31 February, a date that no QDateTime can hold, so
    // reading that row is what ends the fetch. The setting holds for the rest of this database
    // session.
    m_db->exec(QStringLiteral(
        "SET SESSION sql_mode = 'ALLOW_INVALID_DATES';"
        "CREATE TABLE polowa LIKE pomiary;"
        "INSERT INTO polowa (DT, SENSOR, VALUE) VALUES ('2024-02-10 10:00:00', 'G_S1', 1),"
        " ('2024-02-20 10:00:00', 'G_S1', 2), ('2024-02-15 10:00:00', 'G_S2', 7),"
        " ('2024-02-31 10:00:00', 'G_S1', 3), ('2024-03-01 10:00:00', 'G_S1', 4)"));
    QCOMPARE(m_window->tab.trendChart()->pointCount(2), 8); // from the fetch of init()
    m_window->tab.setPeriodStart(naive("2024-02-01T00:00:00"));
    m_window->tab.setPeriodEnd(naive("2024-03-31T00:00:00"));
    QVERIFY_THROWS_EXCEPTION(AppError, FetchPeriodData(m_window->tab, m_connection, QStringLiteral("polowa")));
    const PeriodStore &store = m_window->tab.store();
    const TrendChart &chart = *m_window->tab.trendChart();
    std::size_t rows = 0;
    for (int i = 0; i < store.deviceCount(); ++i) {
        QCOMPARE(chart.pointCount(i), int(store.chartPoints(i).size()));
        // Every row read has a number here; a device without rows keeps one empty grid row.
        QCOMPARE(std::size_t(store.gridRowCount(i) - 1), std::max<std::size_t>(store.chartPoints(i).size(), 1));
        rows += store.chartPoints(i).size();
    }
    // Guards the test itself: if the fetch had failed before its first row, the comparisons above
    // would hold without proving anything.
    QVERIFY(rows > 0);
    // S3 has no rows in this table, so its eight points from init() must have been cleared
    // although the fetch did not finish.
    QCOMPARE(chart.pointCount(2), 0);
    // The texts of the earlier fetch (units, alarm marks ...) are gone with its rows.
    QCOMPARE(store.textPool().size(), std::size_t(0));
}

void PeriodFetchTest::presetPeriodStart_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QDateTime>("expected"); // invalid: the current time
    // The older row is inserted second, so simply taking the first row would fail. Its sensor is
    // not one of the configured devices, so the search covers the whole table.
    QTest::newRow("oldest reading") << QStringLiteral("('2024-03-05 10:20:30', 'X'), ('2023-12-31 23:59:58', 'X')")
                                    << naive("2023-12-31T23:59:58");
    QTest::newRow("empty table") << QString() << QDateTime();
}

void PeriodFetchTest::presetPeriodStart()
{
    QFETCH(QString, rows);
    QFETCH(QDateTime, expected);
    // Static, so that it keeps counting between data rows: they share one database, and each needs
    // a table name not used before.
    static int tableNumber = 0;
    const QString table = QStringLiteral("preset_%1").arg(++tableNumber);
    m_db->createMeasurementTable(table);
    if (!rows.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO %1 (DT, SENSOR) VALUES %2").arg(table, rows));
    const QDateTime before = naiveNow();
    const QDateTime start = OldestReadingOrNow(m_connection, table);
    if (expected.isValid()) {
        QCOMPARE(start, expected);
    } else {
        // The current time cannot be known exactly, so the result has to lie between two clock
        // readings, with a second of slack on either side for dropped fractions.
        QVERIFY(start >= before.addSecs(-1) && start <= naiveNow().addSecs(1));
    }
}

// The class is declared in this .cpp, so the moc output has to be included here as well for its
// slots to be found.
QTEST_MAIN(PeriodFetchTest)
#include "tst_periodfetch.moc"
