/*
 * Checks the report tab without a database: where the controls stand, how a period is typed or
 * picked, how live rows extend a quick period, and how running work is shown and stopped. Each
 * test builds its own PeriodStore and ReportsTab, the store first because the tab refers to it.
 * Fetch requests are observed as clicks on the fetch button, and stop requests through the tab's
 * signal. Work is simulated with a WorkProgress that the test changes by hand while the tab
 * follows it from the event loop, so those checks wait for the result with the QTRY macros.
 */
#include "TestLocale.h"
#include "common/NaiveDateTime.h"
#include "common/WorkProgress.h"
#include "history/PeriodStore.h"
#include "history/SensorSummary.h"
#include "historyview/PeriodCommands.h"
#include "historyview/PeriodDateEdit.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"
#include "config/DeviceTable.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

using namespace orvek;

// The tests share no state, so they can be run singly and in any order. Only the locale is set
// once for all of them, since the expected texts contain decimal commas.
class ReportsTabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void controlsByName_data()
    {
        // Positions are those of the roomy layout, which a newly built tab has before it is shown
        // or resized.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        QTest::newRow("start date") << "picker_in_d" << QRect(3, 4, 150, 40) << QString();
        QTest::newRow("end date") << "picker_out_d" << QRect(336, 4, 150, 40) << QString();
        QTest::newRow("fetch") << "GetDataButton" << QRect(648, 4, 40, 40) << "Pobierz dane";
        QTest::newRow("csv") << "SpeedButton1" << QRect(730, 4, 40, 40) << "Zapisz do CSV";
        QTest::newRow("sensor report") << "PfdButton" << QRect(776, 4, 40, 40) << "Generuj raport PDF";
        QTest::newRow("summary report") << "SpeedButton2" << QRect(822, 4, 40, 40) << "Generuj raport PDF";
        QTest::newRow("folder") << "OpenFolderButton" << QRect(868, 4, 40, 40) << QStringLiteral("Otwórz folder raportów");
    }

    void controlsByName()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        PeriodStore store;
        ReportsTab tab(store);
        // The search goes through all descendants, so it finds the folder button too, which sits
        // on the tab itself and not on the panel.
        auto *control = tab.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->toolTip(), hint);
        // Only tool buttons carry an icon. The date pickers fail this cast and are skipped.
        if (auto *button = qobject_cast<QToolButton *>(control))
            QVERIFY(!button->icon().isNull());
    }

    // Every control of the panel whole and apart from the others: at the first window's
    // width the quick periods are a menu on the fetch button; where there is room, the
    // controls stand where they always have.
    void panelFitsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // In the roomy layout the folder button covers x from 868 to 907, so it cannot fit into a
        // width of 896 and the panel has to close up.
        QTest::newRow("first window") << 896 << true;
        QTest::newRow("narrower") << 890 << true;
        QTest::newRow("room for all") << 1200 << false;
    }
    void panelFitsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(width, 560);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QCOMPARE(tab.panelCompact(), compact);
        QList<QWidget *> shown;
        // Direct children only, because the inner parts of a picker lie within it by design and
        // would count as overlaps.
        for (QWidget *child : tab.panelButton()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&tab) && child->objectName() != QLatin1String("Label1")) // the dash
                shown << child;
        // The folder button stands on the tab over the panel (enabled without the panel).
        QCOMPARE(tab.panelButton()->pos(), QPoint(0, 0));
        shown << tab.openFolderButton();
        // Every control must lie inside the panel and touch no other. Comparing their geometries
        // directly works because the panel starts at (0, 0) of the tab, so both parents share the
        // same coordinates.
        for (QWidget *a : shown) {
            QVERIFY2(tab.panelButton()->rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : shown)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + " / " + b->objectName()));
        }
        if (!compact) {
            QCOMPARE(tab.getDataButton()->geometry(), QRect(648, 4, 40, 40));
            QCOMPARE(tab.openFolderButton()->geometry(), QRect(868, 4, 40, 40));
            QVERIFY(tab.lastPeriodButton(2)->isVisible());
            return;
        }
        QVERIFY(!tab.lastPeriodButton(0)->isVisible());
        const QList<QAction *> periods = tab.lastPeriodMenu()->actions();
        QCOMPARE(periods.size(), 3);
        QCOMPARE(periods[1]->text(), QStringLiteral("Ostatnie 7 dni"));
        // A menu entry must do the same as its quick button: set the period and click the fetch
        // button once. Entry 1 is seven days, 7 * 86400 = 604800 seconds.
        QSignalSpy fetches(tab.getDataButton(), &QToolButton::clicked);
        periods[1]->trigger();
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(tab.periodStart().secsTo(tab.periodEnd()), qint64(7 * 86400));
    }

    // A time or date typed over the selected text, separators included, lands as typed.
    void typedOverSelection_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hour") << true << "06:00:00" << "06:00:00";
        QTest::newRow("afternoon") << true << "14:19:59" << "14:19:59";
        // Without separators the digits fill the fields in turn, so 235958 becomes 23:59:58.
        QTest::newRow("digits only") << true << "235958" << "23:59:58";
        // Here the typed separator ends the one-digit hour, which is then shown with a leading
        // zero.
        QTest::newRow("one-digit hour") << true << "7:05:00" << "07:05:00";
        QTest::newRow("date") << false << "01.12.2026" << "01.12.2026";
        QTest::newRow("short date") << false << "3.1.2027" << "03.01.2027";
    }
    void typedOverSelection()
    {
        QFETCH(bool, time);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1200, 600);
        // Gives the pickers a text to replace. Without a date the date picker would show only its
        // hint.
        tab.setPeriodStart(QDateTime(QDate(2026, 12, 5), QTime(8, 4, 4), Qt::UTC));
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // The two pickers have different types, so one branch is cast to the common base class to
        // let the conditional expression compile.
        QDateTimeEdit *picker = time ? static_cast<QDateTimeEdit *>(tab.startTimePicker()) : tab.startDatePicker();
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        // As a keyboard types them: Shift pressed on its own before a ":".
        for (const QChar c : typed) {
            // The lone Shift press matters: it reaches the picker as a key event of its own and
            // must not disturb the selection or the digits typed so far.
            if (c == u':') {
                QTest::keyPress(picker, Qt::Key_Shift);
                QTest::keyClick(picker, c.toLatin1(), Qt::ShiftModifier);
                QTest::keyRelease(picker, Qt::Key_Shift, Qt::ShiftModifier);
            } else {
                QTest::keyClick(picker, c.toLatin1());
            }
        }
        QCOMPARE(time ? picker->time().toString(QStringLiteral("HH:mm:ss")) : picker->date().toString(QStringLiteral("dd.MM.yyyy")),
                 shown);
    }

    void layoutBeforeTablesAreBuilt()
    {
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(965, 560);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QCOMPARE(tab.panelButton()->height(), 50);
        QVERIFY(!tab.pageControlData()->isVisible());
        QCOMPARE(tab.pageControlData()->tabText(0), QStringLiteral("Pomiary"));
        QCOMPARE(tab.pageControlData()->tabText(1), QStringLiteral("Przebiegi"));
        QCOMPARE(tab.deviceProgress()->height(), 10);
        // QRect::bottom() is the last row inside the rectangle, so a bar flush with the lower edge
        // of a tab 560 high ends at 559.
        QCOMPARE(tab.rowProgress()->geometry().bottom(), tab.height() - 1);
        // The device bar lies above the row bar, and the two must not overlap.
        QVERIFY(tab.deviceProgress()->geometry().bottom() < tab.rowProgress()->geometry().top());
        QCOMPARE(tab.startTimePicker()->displayFormat(), QStringLiteral("HH:mm:ss"));
        // No date yet: the picker shows its hint.
        QVERIFY(!tab.startDatePicker()->hasDate());
        QCOMPARE(tab.startDatePicker()->text(), QStringLiteral("wybierz datę"));
    }

    // "24 h", "7 dni", "30 dni" set the period to end now and fetch; Enter in a picker fetches.
    void lastPeriodsAndEnter_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("24 h") << 0 << qint64(86400);
        QTest::newRow("7 dni") << 1 << qint64(7 * 86400);
        QTest::newRow("30 dni") << 2 << qint64(30 * 86400);
    }
    void lastPeriodsAndEnter()
    {
        QFETCH(int, button);
        QFETCH(qint64, seconds);
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1200, 600);
        tab.show();
        // A fetch is recognised by the click on its button, so no connection is needed to count
        // them.
        QSignalSpy fetches(tab.getDataButton(), &QToolButton::clicked);
        // The pickers keep whole seconds: a click at 10:00:00.9 gives an end of 10:00:00, which is
        // earlier than the real time. The second taken off allows for that.
        const QDateTime before = naiveNow().addSecs(-1);
        tab.lastPeriodButton(button)->click();
        QCOMPARE(fetches.size(), 1);
        QVERIFY(tab.periodEnd() >= before && tab.periodEnd() <= naiveNow());
        QCOMPARE(tab.periodStart().secsTo(tab.periodEnd()), seconds);
        QVERIFY(tab.lastPeriodButton(button)->isVisibleTo(&tab));

        QTest::keyClick(tab.startDatePicker(), Qt::Key_Return);
        QTest::keyClick(tab.endTimePicker(), Qt::Key_Enter);
        // One click from the quick button plus one for each of the two Enter keys, the main one
        // and the one on the number pad.
        QCOMPARE(fetches.size(), 3);
        tab.panelButton()->setEnabled(false); // not connected: nothing to fetch
        QTest::keyClick(tab.endTimePicker(), Qt::Key_Return);
        QCOMPARE(fetches.size(), 3);
    }

    // A quick period's data follows the live rows: a row newer than the device's newest is
    // added to its table, statistics and chart line, and the period's end moves on; an old
    // or repeated row, or one before the period, adds nothing. Edited by hand, the period
    // no longer ends now.
    void liveRowsFollowAQuickPeriod()
    {
        DeviceTable devices;
        for (const char *name : {"A", "B"}) {
            DeviceRecord record;
            record.dev_group = QStringLiteral("G");
            record.dev_name = QString::fromLatin1(name);
            record.dev_name_ext = QString::fromLatin1(name);
            record.dev_decimal = 1;
            QVERIFY(devices.append(record));
        }
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1200, 600);
        // The chart lines must exist before points are set, and in device order, because points
        // are assigned by device index.
        for (int i = 0; i < devices.count(); ++i)
            tab.trendChart()->addLine(devices.at(i).dev_name_ext, Qt::red);
        tab.BuildDataTables(devices, true);
        tab.show();
        QVERIFY(!tab.periodEndsNow());
        tab.lastPeriodButton(0)->click(); // not connected: the "fetch" below stands in
        QVERIFY(tab.periodEndsNow());
        const QDateTime now = tab.periodEnd();
        // The row fields hold only a view of these bytes, so the array is kept outside the loop to
        // outlive every scanRow() call.
        const QByteArray unit("mm");
        // Fills the store in the order a fetch needs: start the fetch, then for each device start
        // the scan, add rows and finish it, and only then take the chart points.
        store.startFetch();
        for (int i = 0; i < 2; ++i) {
            store.startScan(i);
            // Rows go in from oldest to newest: 30 at 1800 seconds before the end, 20 at 1200 and
            // 10 at 600. The newest stored reading of both devices is therefore 600 seconds old.
            for (int k = 3; k >= 1; --k) {
                PeriodRowFields fields;
                fields.dt = naiveToSeconds(now.addSecs(-600 * k));
                fields.value = float(10 * k);
                fields.unit = QByteArrayView(unit);
                store.scanRow(i, fields);
            }
            store.finishScan(i);
            tab.trendChart()->setPoints(i, store.chartPoints(i));
        }
        // The store was filled directly, so the page control has to be told to read it again.
        tab.tablePages()->reload();

        // Builds what the live side would deliver for one device. The value is given both as a
        // number and as text, and the optional leaves room for a device that has no row.
        const auto liveRow = [](const QDateTime &dt, float value) {
            MeasurementRow row;
            row.DTValue = dt;
            row.VALUENumber = value;
            row.VALUE = QString::number(value);
            row.UNIT = QStringLiteral("mm");
            return std::optional<MeasurementRow>(row);
        };
        const QDateTime later = now.addSecs(30);
        // The position in the vector is the device index. The row of device 0 is 5 seconds old and
        // newer than its newest at 600, so it is added. The one for device 1, at 1200 seconds, is
        // not newer and is left out.
        std::vector<std::optional<MeasurementRow>> rows{liveRow(now.addSecs(-5), 99.5f), liveRow(now.addSecs(-1200), 1)};
        // The result is the number of rows added, not the number offered.
        QCOMPARE(FollowLiveRows(tab, rows, later), 1);
        QCOMPARE(store.gridRowCount(0), 1 + 4);
        QCOMPARE(store.gridRowCount(1), 1 + 3);
        QCOMPARE(store.summary(0).count, 4u);
        // The new 99.5 replaces the earlier maximum of 30, so the statistics are updated along
        // with the grid.
        QCOMPARE(store.summary(0).max, 99.5f);
        // The added row comes first in the grid, where the newest is on top, but last among the
        // chart points, which run forward in time.
        QCOMPARE(store.gridCell(0, 1, 1), QStringLiteral("99,5"));
        QCOMPARE(tab.trendChart()->pointCount(0), 4);
        QCOMPARE(tab.trendChart()->points(0).back().y, 99.5);
        QCOMPARE(tab.periodEnd(), later);
        QVERIFY(tab.periodEndsNow());

        // The same row again, and a row from before the period: nothing.
        rows = {liveRow(now.addSecs(-5), 99.5f), liveRow(tab.periodStart().addSecs(-60), 5)};
        QCOMPARE(FollowLiveRows(tab, rows, later.addSecs(5)), 0);
        QCOMPARE(store.gridRowCount(0), 1 + 4);
        QCOMPARE(tab.trendChart()->pointCount(1), 3);

        // Moving the end by hand fixes the period. From then on it no longer counts as ending now,
        // even though the edit was only one minute.
        tab.endTimePicker()->setTime(tab.endTimePicker()->time().addSecs(-60));
        QVERIFY(!tab.periodEndsNow());
    }

    void periodFromPickers()
    {
        PeriodStore store;
        ReportsTab tab(store);
        // Both times are awkward in Polish local time: 02:30 on 31 March 2024 is skipped when the
        // clocks go forward, and 02:30 on 27 October happens twice. Kept as UTC, both come back
        // unchanged, apart from the 900 milliseconds being dropped.
        tab.setPeriodStart(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 900), Qt::UTC));
        tab.endDatePicker()->setDate(QDate(2024, 10, 27));
        tab.endTimePicker()->setTime(QTime(2, 30, 0));
        // Naive instants, whole seconds; the local zone's clock changes do not apply.
        QCOMPARE(tab.periodStart(), QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15), Qt::UTC));
        QCOMPARE(tab.periodEnd(), QDateTime(QDate(2024, 10, 27), QTime(2, 30, 0), Qt::UTC));
        QVERIFY(tab.startDatePicker()->hasDate());
        QCOMPARE(tab.startDatePicker()->text(), QStringLiteral("31.03.2024"));
    }

    // While work runs: the commands that read the period's data are off, "Przerwij" and
    // Esc ask to stop, the bars follow the work's progress; afterwards all is as before.
    void workShowsStopControl()
    {
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1200, 600);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QVERIFY(!tab.stopButton()->isVisible());
        QSignalSpy stops(&tab, &ReportsTab::stopRequested);
        QTest::keyClick(tab.startDatePicker(), Qt::Key_Escape);
        QCOMPARE(stops.size(), 0); // no work: Esc is the picker's

        // The tab keeps a pointer to this object and reads it while work runs. It is destroyed
        // before the tab, so setWork(nullptr) must come before the end of the test.
        WorkProgress progress;
        progress.startSteps(4);
        progress.stepsDone = 1;
        progress.startParts(1000);
        progress.partsDone = 250;
        tab.setWork(&progress);
        // These commands either start a fetch or read the data that a fetch is replacing. Opening
        // the folder does neither, so it stays enabled.
        for (QToolButton *command : {tab.getDataButton(), tab.csvButton(), tab.sensorReportButton(),
                                     tab.summaryReportButton(), tab.lastPeriodButton(0)})
            QVERIFY(!command->isEnabled());
        QVERIFY(tab.openFolderButton()->isEnabled());
        QVERIFY(tab.stopButton()->isVisible());
        QCOMPARE(tab.deviceProgress()->maximum(), 4);
        QCOMPARE(tab.deviceProgress()->value(), 1);
        QCOMPARE(tab.rowProgress()->value(), 250);
        progress.stepsDone = 3;
        // Changing the counter sends no signal. The tab picks the new value up from the event
        // loop, so the check waits for it.
        QTRY_COMPARE(tab.deviceProgress()->value(), 3);

        tab.stopButton()->click();
        QTest::keyClick(tab.endTimePicker(), Qt::Key_Escape);
        // One request from the button and one from Esc in a picker. Both only ask: the work stays
        // set until the test ends it.
        QCOMPARE(stops.size(), 2);

        tab.setWork(nullptr);
        tab.setWorkStatus(QStringLiteral("Przerwano: odczytano 5 wierszy."));
        QVERIFY(tab.getDataButton()->isEnabled());
        QVERIFY(!tab.stopButton()->isVisible());
        QVERIFY(tab.workStatus()->isVisible());
        QCOMPARE(tab.deviceProgress()->value(), 0);
        // With the work gone, Esc belongs to the picker again and the count stays at 2.
        QTest::keyClick(tab.startDatePicker(), Qt::Key_Escape);
        QCOMPARE(stops.size(), 2);
    }

    // A period scan: busy stripes until its first row, then the rows read of the estimate
    // on the bar and beside it; the text goes when the devices' own counts follow.
    void scanShowsRowsOfEstimate()
    {
        PeriodStore store;
        ReportsTab tab(store);
        tab.resize(1200, 600);
        tab.show();
        WorkProgress progress;
        progress.startSteps(9997);
        // A total of -1 stands for a number not known yet. The bar then gets a maximum of 0, which
        // QProgressBar draws as a busy indicator.
        progress.startParts(-1);
        tab.setWork(&progress);
        QCOMPARE(tab.rowProgress()->maximum(), 0);
        QVERIFY(!tab.workStatus()->isVisible());

        // 4938268 is exactly four times 1234567, so the bar must stand at a quarter. The ratio is
        // compared because the bar may use a scale other than the row count.
        progress.estimateParts(1234567, 4938268);
        QTRY_COMPARE(tab.workStatus()->text(),
                     QString::fromUtf8("Odczytano 1\u00a0234\u00a0567 z ~4\u00a0938\u00a0268 wierszy"));
        QVERIFY(tab.workStatus()->isVisible());
        QCOMPARE(double(tab.rowProgress()->value()) / tab.rowProgress()->maximum(), 0.25);
        // 5000000 is above the estimate of 4938268, so the estimated total shown is raised to the
        // number already read.
        progress.partsDone = 5000000; // more than the estimate: never "N z ~M" with M below N
        QTRY_VERIFY(tab.workStatus()->text().endsWith(QString::fromUtf8("z ~5\u00a0000\u00a0000 wierszy")));

        // A known total ends the estimate: the bar switches to 120 parts and the text disappears.
        progress.startParts(120);
        QTRY_VERIFY(!tab.workStatus()->isVisible());
        QCOMPARE(tab.rowProgress()->maximum(), 120);
        tab.setWork(nullptr);
    }

    // Esc stops the work from anywhere in the window: after "Przerwij" was clicked (the
    // button hides and the focus leaves the page) and with another page shown.
    void escapeStopsFromAnywhereInTheWindow()
    {
        // Declared before the window, which owns the tab through addTab() and destroys it first,
        // while the store still exists.
        PeriodStore store;
        QTabWidget window;
        auto *other = new QLineEdit;
        window.addTab(other, QStringLiteral("Podgląd"));
        auto *tab = new ReportsTab(store);
        window.addTab(tab, QStringLiteral("Raporty"));
        window.setCurrentWidget(tab);
        window.resize(1200, 600);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, not just a visible one. Without this wait the
        // focus checks below could fail.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy stops(tab, &ReportsTab::stopRequested);
        WorkProgress progress;
        tab->setWork(&progress);
        // Puts the focus on the button that is about to be hidden, so that the focus has to move
        // elsewhere when the work ends.
        tab->stopButton()->setFocus();
        tab->stopButton()->click();
        tab->setWork(nullptr);
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(stops.size(), 1); // no work: Esc is the field's

        tab->setWork(&progress); // a later fetch
        window.setCurrentWidget(other);
        other->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), other);
        // The key goes to a field on another page while the reports page is hidden, so the tab has
        // to catch Esc for the whole window and not just for its own children.
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(stops.size(), 2);
        window.setCurrentWidget(tab);
        QTest::keyClick(window.tabBar(), Qt::Key_Escape);
        QCOMPARE(stops.size(), 3);
        // The window outlives the progress object, so the tab must let go of it here.
        tab->setWork(nullptr);
    }
};

QTEST_MAIN(ReportsTabTest)
#include "tst_reportstab.moc"
