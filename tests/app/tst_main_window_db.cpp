/*
 * Runs the main window against a real database server and checks what a user would see: status
 * texts, live values, tables, charts, files and message boxes. A test fills a TestDatabase, writes
 * a program folder whose INI files point at it, builds TFMain on that folder, calls FormCreate and
 * then connects. Connecting, live passes, fetches and file writing go on in the background, so the
 * checks come after a wait for the pass or the work to end. RecordingPrompts stands in for the
 * user: it answers questions with its current answer and keeps the texts. The locals are declared
 * as database, folder, prompts, window, so that the window is destroyed first and the things it
 * uses outlast it.
 */
#include "FaultRelay.h"
#include "LivePass.h"
#include "RecordingPrompts.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "TestRuntimeFolder.h"
#include "WorkWait.h"
#include "app/ErrorGuard.h"
#include "app/TFMain.h"
#include "common/CountText.h"
#include "common/FileTimeStamp.h"
#include "common/NaiveDateTime.h"
#include "common/OutputStamp.h"
#include "historyview/ReportsTab.h"
#include "reports/ReportSnapshot.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"
#include "live/AlarmDock.h"
#include "live/AlarmList.h"
#include "live/AlarmListModel.h"
#include "live/LiveAlarms.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QAction>
#include <QDialog>
#include <QTableView>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <qcustomplot.h>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvek;

namespace {

// The 26 columns of the device list, separated by semicolons and ended with CRLF. The fields of
// deviceLine are matched to them by position, so a column added here needs a field there too.
const QByteArray kHeader =
    "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;dev_protocol;"
    "dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;dev_alarm_his;"
    "dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;dev_min_val;dev_max_val;"
    "dev_val_type;dev_val_unit;dev_val_color;dev_description\r\n";

// One enabled device of group HALA. The group and the name joined by an underscore give the SENSOR
// value used in the inserted rows: deviceLine("T01", ...) goes with 'HALA_T01'.
QByteArray deviceLine(const QByteArray &name, const QByteArray &ext)
{
    // The seven empty fields after "Etap 1" are dev_ip to dev_datatype, so the 1 that follows is
    // dev_decimal and values show one decimal place. The limits are 10 and 30 for low and high, 5
    // and 35 for the outer pair, each with 0,5 in its dev_alarm_his or dev_alarm_hishis column.
    // The test rows with 31 and 36 are chosen against these.
    return "1;HALA;" + name + ";" + ext + ";Hala A;Etap 1;;;;;;;;1;10;0,5;30;5;0,5;35;-;-;T;°C;#FF0000;opis\r\n";
}

// A failed open is recorded against the running test, but the return that QVERIFY makes leaves
// just this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // WriteOnly truncates, so a second write to the same path replaces the whole file; the Follow
    // test relies on this for config.ini. Without the Text flag the CRLF line ends reach the disk
    // as written.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program folder with its INI files pointing at the test database.
struct ProgramFolder {
    // Deletes the folder with its contents when the struct goes. A test that starts several
    // windows in turn keeps one ProgramFolder around them all, so that saved settings carry over.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The refresh value is in seconds: 2 gives a timer interval of 2000 ms, while 0 leaves the
    // timer off, so that live passes run just when a test causes one. The device list is taken as
    // raw bytes so that a test can also write one that is rejected.
    void write(const ConnectionSettings &c, const QByteArray &deviceList, int refresh = 2)
    {
        writeFile(path("urzadzenia.csv"), deviceList);
        writeFile(path("connection.ini"),
                  "[DataBase]\r\nName=" + c.name.toUtf8() + "\r\nPassword=" + c.password.toUtf8()
                      + "\r\nUser=" + c.user.toUtf8() + "\r\nHost=" + c.host.toUtf8() + "\r\nTable="
                      + c.table.toUtf8() + "\r\n[Config]\r\nPath=" + path("urzadzenia.csv").toUtf8() + "\r\n");
        writeFile(path("config.ini"), "[View]\r\nRefresh=" + QByteArray::number(refresh) + "\r\n");
    }
};

// Returns an empty array when the file cannot be opened. A test can therefore poll for content
// before the file exists, and a check that some text is absent holds for a missing file too.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sort by name is part of the contract, because callers pick files by position. Capitals sort
// before small letters, so data_HALA_T01 comes before data_all, and events_ comes last. A folder
// that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Rows of four devices behind a view that reads them slowly (about half a millisecond a
// row), so that a fetch is still scanning when a test stops it.
struct SlowTable {
    static constexpr int Devices = 4;
    // With four devices this makes 4000 rows; at half a millisecond each, one scan of them all
    // takes at least 2 seconds, which leaves time to stop it halfway.
    static constexpr int RowsPerDevice = 1000;
    // A reference, so the TestDatabase must be declared before the SlowTable and outlive it.
    test::TestDatabase &db;

    explicit SlowTable(test::TestDatabase &database) : db(database)
    {
        db.createMeasurementTable();
        // seq_0_to_3999 is a virtual table of MariaDB's sequence engine. The row with seq 5 is
        // stamped 00:00:05 and goes to HALA_T1, as 5 MOD 4 is 1, so the devices take turns second
        // by second and the last row falls at 01:06:39.
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE)"
                               " SELECT '2024-03-01 00:00:00' + INTERVAL seq SECOND, CONCAT('HALA_T', seq MOD %1),"
                               " seq, '°C', 'T' FROM seq_0_to_%2")
                    .arg(Devices)
                    .arg(Devices * RowsPerDevice - 1));
        // SLEEP returns 0 when it ran undisturbed, so the condition delays a row without filtering
        // it out. Tests name this view in their connection settings in place of the table.
        db.exec(QStringLiteral("CREATE VIEW wolna AS SELECT * FROM pomiary WHERE SLEEP(0.0005) = 0"));
    }
    // Names the devices T0 to T3, which together with the group HALA match the sensors made by the
    // MOD in the constructor.
    QByteArray deviceList() const
    {
        QByteArray list = kHeader;
        for (int i = 0; i < Devices; ++i)
            list += deviceLine("T" + QByteArray::number(i), "Czujnik " + QByteArray::number(i));
        return list;
    }
    // The scan itself being executed: not its EXPLAIN nor its prepare, which come and go
    // just before it and would let a wait see it start, then stop.
    bool scanRunning()
    {
        // The asking connection is left out because the text of this very query contains the
        // pattern it looks for. The database name keeps out work that other databases on the same
        // server are doing. COMMAND is 'Execute' just while a prepared statement runs.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                        " WHERE ID <> CONNECTION_ID() AND DB = '%1' AND COMMAND = 'Execute'"
                                        " AND INFO LIKE 'SELECT %orvek_sensor%'")
                             .arg(db.name()))
            != QStringLiteral("0");
    }
    // Counts connections to this database apart from the one asking, idle ones included. Zero
    // means that the window has let go of all of its own.
    int otherConnections()
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                        " WHERE ID <> CONNECTION_ID() AND DB = '%1'").arg(db.name()))
            .toInt();
    }
};

} // namespace

// The tests share no data: each builds its own database, folder and window, and the one thing they
// have in common is what initTestCase sets up. A slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending, which then runs once per row.
class TestMainWindowDb : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so both settings are in place before a window
    // is built.
    void initTestCase()
    {
        test::pinPolishLocale();
        test::isolateRuntimeFolder();
    }

    // The plain good case from connecting to closing: one server, two devices and a timer of 2
    // seconds.
    void connectsAndSetsTheViewsGoing()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        // HALA_T01 has two rows so that the live view has to choose the newer one, 21.5 at 09:30.
        // The oldest row of the table, 1 March 08:00, is the one the period preset must find.
        db.exec(QStringLiteral(
            "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE) VALUES"
            " ('2024-03-01 08:00:00', 'HALA_T01', 20.5, '°C', 'T'),"
            " ('2024-03-02 09:30:00', 'HALA_T01', 21.5, '°C', 'T'),"
            " ('2024-03-02 09:00:00', 'HALA_T02', 19.0, '°C', 'T')"));
        ProgramFolder folder;
        folder.write(db.connectionSettings(), kHeader + deviceLine("T01", "Czujnik 1") + deviceLine("T02", "Czujnik 2"));
        test::RecordingPrompts prompts;

        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        // Taken before connecting, as a lower bound: the end of the preset period is a current
        // time that the test cannot know exactly.
        const QDateTime before = naiveNow();
        QVERIFY(test::connectDatabase(main));

        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Połączono poprawnie z bazą daych."));
        QCOMPARE(main.LabelStatus->palette().color(QPalette::Window), QColor(192, 220, 192));
        // The status bar names the database and the user; four asterisks take the place of the
        // password.
        QCOMPARE(main.StatusBarField->text(),
                 QStringLiteral("Baza danych :: %1 :: %2 :: ****").arg(db.name(), db.user()));
        QVERIFY(main.reportsTab->panelButton()->isEnabled());
        QCOMPARE(main.liveView->liveRowCount(), 2);
        QCOMPARE(main.reportsTab->trendChart()->lineCount(), 2);
        QCOMPARE(main.reportsTab->tablePages()->pageCount(), 4);
        // The preset period begins at the oldest row in the table, not at midnight of that day.
        QCOMPARE(main.reportsTab->periodStart(), makeNaive(QDate(2024, 3, 1), QTime(8, 0, 0)));
        QVERIFY(main.reportsTab->periodEnd() >= before);
        // Before the first fetch the empty chart spans the preset period.
        QCOMPARE(main.reportsTab->trendChart()->plot()->xAxis->range().lower,
                 double(main.reportsTab->periodStart().toSecsSinceEpoch()));
        // The updater is created by a successful connect. After a failed one the pointer is still
        // null, so other tests use it to tell the two apart.
        QVERIFY(main.liveUpdater);
        QCOMPARE(main.liveUpdater->timer().interval(), 2000);
        // Connecting already starts a pass; the live values below can be relied on once it has
        // ended.
        QVERIFY(test::waitForPass(*main.liveUpdater));
        QVERIFY(main.ServerField->isHidden()); // one server: no server panel
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("21,5 °C"));
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewDate_0000")), QStringLiteral("02.03.2024 09:30:00"));
        QVERIFY(prompts.errors.isEmpty());

        // Bringing "Podgląd" to the front refreshes at once; "Raporty" does not.
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-03-03 10:00:00', 'HALA_T01', 22.5)"));
        // Leaving the live tab first is necessary: setting a tab that is already current makes no
        // change and so would start no refresh. The old value still standing after this switch
        // shows that the report tab did not trigger one.
        main.PageControlMain->setCurrentWidget(main.ReportSheet);
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("21,5 °C"));
        main.PageControlMain->setCurrentWidget(main.ActualSheet);
        // Checked straight after the switch, without going back to the event loop, so it is the
        // tab change and not the 2 second timer that started this pass.
        QVERIFY(main.liveUpdater->passRunning());
        QVERIFY(test::waitForPass(*main.liveUpdater));
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("22,5 °C"));

        // Closing stops nothing but the connection; a later refresh does nothing.
        prompts.answer = true;
        // The answer set above is the Yes to the closing question; with No the window would stay
        // and close would return false.
        QVERIFY(main.close());
        QVERIFY(!main.database->connected());
        QVERIFY(!main.liveUpdater->refresh());
        QVERIFY(prompts.errors.isEmpty());
    }

    // With [Chart] Follow, the data of a quick period takes the newer rows the live passes
    // read; without it, or after the period is edited, the fetched data stays as fetched.
    void quickPeriodFollowsTheLivePasses_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("Follow=1") << true;
        // Leaves the [Chart] section out altogether, so this row checks the default, which is not
        // to follow.
        QTest::newRow("no key") << false;
    }
    // Fetches a quick period of two rows, adds a newer row, and looks at whether the next live
    // pass carries it into the fetched data. It then edits the period and repeats the step with
    // another row.
    void quickPeriodFollowsTheLivePasses()
    {
        QFETCH(bool, follow);
        test::TestDatabase db;
        db.createMeasurementTable();
        const auto sqlTime = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        // Read once, so that all rows are placed relative to the same moment: one hour and half an
        // hour ago for the first two, later for the rows added below.
        const QDateTime now = naiveNow();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE) VALUES"
                               " ('%1', 'HALA_T01', 20.5, '°C', 'T'), ('%2', 'HALA_T01', 21.5, '°C', 'T')")
                    .arg(sqlTime(now.addSecs(-3600)), sqlTime(now.addSecs(-1800))));
        ProgramFolder folder;
        // With a refresh of 0 no timer pass can slip in between an insert and a check; new rows
        // are read just when the test runs a pass.
        folder.write(db.connectionSettings(), kHeader + deviceLine("T01", "Czujnik 1"), 0);
        // Replaces the config.ini just written, which is why Refresh=0 is repeated here. It must
        // happen before the window is built on the folder.
        if (follow)
            writeFile(folder.path("config.ini"), "[View]\r\nRefresh=0\r\n[Chart]\r\nFollow=1\r\n");
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(test::waitForPass(*main.liveUpdater));
        main.reportsTab->lastPeriodButton(0)->click();
        QVERIFY(test::waitForWork(main));
        // Grid counts include the header, hence 1 + 2 for two rows of data.
        QCOMPARE(main.store.gridRowCount(0), 1 + 2);
        // Kept to compare with later: following must move the end of the period forward along with
        // the data.
        const QDateTime fetchedEnd = main.reportsTab->periodEnd();

        // Stamped later than both fetched rows, so that the live pass sees it as the newest value
        // of the sensor.
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE) VALUES ('%1', 'HALA_T01', 23.5, '°C', 'T')")
                    .arg(sqlTime(now.addSecs(5))));
        QVERIFY(test::runPass(*main.liveUpdater));
        // The table, the chart, the statistics and the end of the period must take the new row
        // together. When following, the grid goes from 3 to 4 rows and the other counts from 2 to
        // 3; otherwise all stay as fetched.
        QCOMPARE(main.store.gridRowCount(0), follow ? 1 + 3 : 1 + 2);
        QCOMPARE(main.reportsTab->trendChart()->pointCount(0), follow ? 3 : 2);
        QCOMPARE(main.store.summary(0).count, follow ? 3u : 2u);
        QCOMPARE(main.reportsTab->periodEnd() > fetchedEnd, follow);

        // A period edited by hand follows no more.
        main.reportsTab->setPeriodStart(now.addSecs(-7200));
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE) VALUES ('%1', 'HALA_T01', 24.5, '°C', 'T')")
                    .arg(sqlTime(now.addSecs(10))));
        QVERIFY(test::runPass(*main.liveUpdater));
        // The row with 24.5 stays out in both cases. The grid keeps the 4 rows it had gained by
        // following, or the 3 it was fetched with.
        QCOMPARE(main.store.gridRowCount(0), follow ? 1 + 3 : 1 + 2);
        QVERIFY(prompts.errors.isEmpty());
        prompts.answer = true;
        QVERIFY(main.close());
    }

    // Two separate reasons for a failed start, each with its own status text.
    void failures_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("status");
        QTest::newRow("wrong password") << true << "Błąd połączenia z baza danych.";
        QTest::newRow("rejected device list") << false << "Błąd pliku konfiguracyjnego.";
    }
    void failures()
    {
        QFETCH(bool, wrongPassword);
        QFETCH(QString, status);
        test::TestDatabase db;
        db.createMeasurementTable();
        ConnectionSettings settings = db.connectionSettings();
        // Just one thing is wrong in each row: the bad password comes with a valid device list,
        // and the bad list with working login data. The status text can then have a single cause.
        if (wrongPassword)
            settings.password = QStringLiteral("zle-haslo-123");
        ProgramFolder folder;
        folder.write(settings, wrongPassword ? kHeader + deviceLine("T01", "Czujnik 1") : QByteArray("naglowek\r\n"));
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        // True here means that the attempt has ended, not that it connected; the outcome is read
        // from the status label.
        QVERIFY(test::connectDatabase(main));
        QCOMPARE(main.LabelStatus->text(), status);
        QCOMPARE(main.LabelStatus->palette().color(QPalette::Window), QColor(253, 124, 102));
        QCOMPARE(main.StatusBarField->text(), QStringLiteral("Baza danych: -"));
        QVERIFY(!main.reportsTab->panelButton()->isEnabled());
        // Without a connection there is no updater, and the live view has no rows even when the
        // device list itself was valid.
        QVERIFY(!main.liveUpdater);
        QCOMPARE(main.liveView->liveRowCount(), 0);
        // A failed start is told by the status line alone and opens no error box.
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(!main.StatusBarField->text().contains(settings.password));
    }

    // Host lists servers: a panel names the one in use, after connecting, after the passes
    // and after a fetch; "-" when none answers.
    void serverListPanel_data()
    {
        QTest::addColumn<bool>("secondAnswers");
        QTest::newRow("the second answers") << true;
        QTest::newRow("none answers") << false;
    }
    void serverListPanel()
    {
        QFETCH(bool, secondAnswers);
        test::TestDatabase db;
        db.createMeasurementTable();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-03-02 09:30:00', 'HALA_T01', 21.5)"));
        ConnectionSettings settings = db.connectionSettings();
        // The first entry is a loopback port where no server is expected, so the window has to
        // move on to the second. In the other row both entries are of that kind.
        settings.host = QStringLiteral("127.0.0.1:1,") + (secondAnswers ? settings.host : QStringLiteral("127.0.0.1:2"));
        ProgramFolder folder;
        folder.write(settings, kHeader + deviceLine("T01", "Czujnik 1"));
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        QVERIFY(test::connectDatabase(main));
        // The panel is visible even when no server answers, because it depends on the list having
        // more than one entry. With a single host it stays hidden.
        QVERIFY(main.ServerField->isVisible());
        // Ends the failing case here, since everything below needs a live updater.
        if (!secondAnswers) {
            QCOMPARE(main.ServerField->text(), QStringLiteral("Serwer: -"));
            QCOMPARE(main.StatusBarField->text(), QStringLiteral("Baza danych: -"));
            return;
        }
        // The panel shows the one server in use, not the whole list from the settings.
        const QString inUse = QStringLiteral("Serwer: ") + db.host();
        QCOMPARE(main.ServerField->text(), inUse);
        QVERIFY(test::waitForPass(*main.liveUpdater));
        // The row was inserted without a unit; the °C is the one given in the device line.
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("21,5 °C"));
        QCOMPARE(main.ServerField->text(), inUse);
        main.GetDataButtonClick();
        QCOMPARE(main.ServerField->text(), inUse);
        QVERIFY(prompts.errors.isEmpty());
        // The window is not closed in this test, so the passes are ended by hand before the locals
        // are destroyed.
        main.liveUpdater->shutDown();
    }

    // Started while the server is down: the failure text with the client library's reason
    // in the tooltip, then the window keeps trying and, once the server answers, starts as
    // a start-up that connected. When the passes fail later, nothing looks current.
    void startsWithTheServerDownAndConnectsWhenItAnswers()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES (NOW(), 'HALA_T01', 22.5)"));
        // Finds a port that refuses connections: the probe listens on port 0, for which the system
        // picks a free one, and leaving the block closes it again while its number is kept.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        // The window's Host setting names the relay for the whole test. The server seems to go
        // down and come back because the relay's target changes, not the settings.
        test::FaultRelay relay(closedPort);
        ConnectionSettings settings = db.connectionSettings();
        settings.host = relay.host();
        ProgramFolder folder;
        // Refreshes every second, so that lost and regained connections show up well within the
        // timeouts below.
        folder.write(settings, kHeader + deviceLine("T01", "Czujnik 1"), 1);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        QVERIFY(test::connectDatabase(main));
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Błąd połączenia z baza danych."));
        QVERIFY2(main.LabelStatus->toolTip().contains(QStringLiteral("server")), qPrintable(main.LabelStatus->toolTip()));
        QVERIFY(!main.LabelStatus->toolTip().contains(settings.password));
        // Still null at this point, which makes its appearance further down the sign that a retry
        // got through.
        QVERIFY(!main.liveUpdater);

        relay.setTarget(quint16(db.port()));
        // The test makes no further call to connect; it just runs the event loop until the
        // window's own retry succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(main.liveUpdater, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("22,5 °C"), 10000);
        QVERIFY(main.liveUpdater->timer().isActive());
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Połączono poprawnie z bazą daych."));
        QVERIFY(main.LabelStatus->toolTip().isEmpty());
        QVERIFY(main.RefreshTimeField->text().startsWith(QStringLiteral("Odświeżono: ")));
        QVERIFY(prompts.errors.isEmpty());

        // The target is moved before the open links are dropped. In the reverse order the window
        // could reconnect to the working server in between.
        relay.setTarget(closedPort);
        relay.reset();
        QTRY_COMPARE_WITH_TIMEOUT(main.AlarmCountField->text(), QStringLiteral("brak danych"), 10000);
        QVERIFY(main.liveView->model().notCurrent());
        // The last refresh time stays on show but now carries its age and the warning colour, so
        // that old values are not taken for new ones.
        QVERIFY2(main.RefreshTimeField->text().contains(QStringLiteral(" temu)")), qPrintable(main.RefreshTimeField->text()));
        QVERIFY(main.RefreshTimeField->text().contains(QStringLiteral("color:#c00000")));
        QVERIFY(!main.LabelStatus->toolTip().isEmpty());

        relay.setTarget(quint16(db.port()));
        // Recovery needs no action by the user either: the passes go on trying and clear the marks
        // after the first that succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(!main.liveView->model().notCurrent(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main.AlarmCountField->text() != QStringLiteral("brak danych"), 5000);
        QVERIFY(main.RefreshTimeField->text().startsWith(QStringLiteral("Odświeżono: ")));
        prompts.answer = true;
        main.close();
    }

    // The period preset fails at connect time (the table is not there yet): its box shows,
    // the refresh timer still starts and the live view refreshes; the status line and the one
    // error box follow the passes: red and one box while they fail, green and the box closed
    // once one succeeds.
    void liveViewFollowsTheServerAfterAFailedPreset()
    {
        test::TestDatabase db;
        ProgramFolder folder;
        // With no timer, each pass after the first is caused by switchToLive, so the boxes can be
        // counted pass by pass.
        folder.write(db.connectionSettings(), kHeader + deviceLine("T01", "Czujnik 1"), 0);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        QVERIFY(test::connectDatabase(main));
        // The attempt counts as connected although the preset failed, so one box is shown and the
        // updater exists all the same.
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(main.liveUpdater);

        // Goes through the report tab because a refresh needs a real change of tab, then waits for
        // the pass that the change started.
        const auto switchToLive = [&] {
            main.PageControlMain->setCurrentWidget(main.ReportSheet);
            main.PageControlMain->setCurrentWidget(main.ActualSheet);
            QVERIFY(test::waitForPass(*main.liveUpdater));
        };
        switchToLive();
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Błąd połączenia z baza danych."));
        QCOMPARE(main.LabelStatus->palette().color(QPalette::Window), QColor(253, 124, 102));
        QCOMPARE(prompts.openShown(), 1);
        // A second failing pass must not add another box while the first is still open.
        switchToLive();
        QCOMPARE(prompts.errors.size(), 2); // the preset's box and one box of the live view
        QCOMPARE(prompts.openShown(), 1);

        db.createMeasurementTable();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-03-03 10:00:00', 'HALA_T01', 22.5)"));
        switchToLive();
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("22,5 °C"));
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Połączono poprawnie z bazą daych."));
        QCOMPARE(main.LabelStatus->palette().color(QPalette::Window), QColor(192, 220, 192));
        // errors keeps the texts of all boxes shown so far, while openShown counts those still on
        // screen. So the first stays at 2 and the second falls to 0 when the pass succeeds.
        QCOMPARE(prompts.openShown(), 0);
        QCOMPARE(prompts.errors.size(), 2);
        prompts.answer = true;
        main.close();
    }

    // The timer is off, yet one pass runs as part of connecting.
    void refreshZeroRunsNoTimer()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        ProgramFolder folder;
        folder.write(db.connectionSettings(), kHeader + deviceLine("T01", "Czujnik 1"), 0);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(main.database->connected());
        QVERIFY(!main.liveUpdater->timer().isActive());
        QVERIFY(test::waitForPass(*main.liveUpdater));
        // The table is empty, so the device has its row in the live view with a dash in place of
        // the date.
        QCOMPARE(main.liveView->model().text(QStringLiteral("ViewDate_0000")), QStringLiteral("- "));
    }

    // Takes the fetch, the CSV command and both reports through one window in turn. The steps
    // build on each other: answers, recorded texts and files left by one are counted in the next.
    void csvAndReportCommands()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        // The middle row is over the high limit: 31.0 against 30 gives the excess of 1.0 and the
        // mark H. The other two are ordinary readings.
        db.exec(QStringLiteral(
            "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE, EXCEEDI, ALARMI) VALUES"
            " ('2024-03-01 08:00:00', 'HALA_T01', 20.5, '°C', 'T', NULL, NULL),"
            " ('2024-03-01 08:05:00', 'HALA_T01', 31.0, '°C', 'T', 1.0, 'H'),"
            " ('2024-03-01 08:10:00', 'HALA_T02', 19.0, '°C', 'T', NULL, NULL)"));
        ProgramFolder folder;
        folder.write(db.connectionSettings(), kHeader + deviceLine("T01", "Czujnik 1") + deviceLine("T02", "Czujnik 2"));
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        // A start after the end is said, not fetched.
        main.reportsTab->setPeriodEnd(makeNaive(QDate(2024, 2, 1), QTime(0, 0)));
        // The period still starts at the preset, 1 March 08:00, while the end has just been set to
        // 1 February.
        main.GetDataButtonClick();
        QVERIFY(test::waitForWork(main));
        // value(0) gives an empty string when no error was recorded, so the comparison fails with
        // a message instead of reading past the end of the list.
        QCOMPARE(prompts.errors.value(0), QStringLiteral("Początek okresu jest późniejszy niż jego koniec. "
                                                         "Popraw daty i pobierz dane ponownie."));
        // The header and one empty row, which is what a table shows when nothing was fetched.
        QCOMPARE(main.reportsTab->tablePages()->gridRowCount(0), 2);
        // Cleared so that the later check for exactly one error counts just the one from the
        // report without lines.
        prompts.errors.clear();
        main.reportsTab->setPeriodEnd(makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        main.GetDataButtonClick();
        QVERIFY(test::waitForWork(main));
        QCOMPARE(main.reportsTab->tablePages()->gridRowCount(0), 3);

        prompts.answer = true;
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        const QString reports = main.ReportsFolder;
        const QStringList csv = filesIn(reports);
        // Two device files, the summary and the events.
        QCOMPARE(csv.size(), 4);
        // The stamp is cut out of a file name because the test cannot know in which second the
        // command ran. The four names are then rebuilt from it, which proves that they share one
        // stamp.
        const QString stamp = csv.last().mid(QStringLiteral("events_").size(), 15);
        QCOMPARE(csv, (QStringList{QStringLiteral("data_HALA_T01_%1.csv").arg(stamp),
                                   QStringLiteral("data_HALA_T02_%1.csv").arg(stamp),
                                   QStringLiteral("data_all_%1.csv").arg(stamp),
                                   QStringLiteral("events_%1.csv").arg(stamp)}));
        // Joined without a separator, as ReportsFolder already ends with one.
        QCOMPARE(main.lastOutputFile, reports + csv.last());
        QCOMPARE(prompts.questions.last(), QStringLiteral("Dane zostały zapisane.\nCzy chcesz otworzyć folder z danymi?"));
        QCOMPARE(prompts.captions.last(), QStringLiteral("Zapis danych"));
        QVERIFY(prompts.informationIcons.last());
        // For CSV data the folder is opened, since there are several files; the reports below open
        // the file itself.
        QCOMPARE(prompts.opened, QStringList{reports});

        // Sensor report: the file is named with the command's stamp and offered for viewing.
        prompts.answer = false;
        main.PfdButtonClick();
        QVERIFY(test::waitForWork(main));
        // exportTime is the moment the command took for its run, so the name can be worked out
        // exactly here.
        QCOMPARE(QFileInfo(main.lastOutputFile).fileName(),
                 QStringLiteral("report001_%1.pdf").arg(FileTimeStamp(main.exportTime)));
        QVERIFY(QFileInfo(main.lastOutputFile).size() > 0);
        // The report used the end set on the tab for the last good fetch.
        QCOMPARE(main.periodEnd, makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        QCOMPARE(prompts.questions.last(), QStringLiteral("Raport został wygenerowany.\nCzy chcesz podejrzeć raport?"));
        QCOMPARE(prompts.captions.last(), QStringLiteral("Generowanie raportu"));
        QCOMPARE(prompts.opened.size(), 1); // No opens nothing

        prompts.answer = true;
        main.SpeedButton2Click();
        QVERIFY(test::waitForWork(main));
        QVERIFY(QFileInfo(main.lastOutputFile).fileName().startsWith(QStringLiteral("report002_")));
        QCOMPARE(prompts.opened.last(), main.lastOutputFile);

        // No line shown: the sensor report has no page; a clear error and no file.
        main.reportsTab->trendChart()->setAllLinesVisible(false);
        // The files and the number of questions are noted first, to show that the refused report
        // changes neither.
        const QStringList before = filesIn(reports);
        const int asked = prompts.questions.size();
        main.PfdButtonClick();
        QVERIFY(test::waitForWork(main));
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains(QStringLiteral("Brak urządzeń")));
        QCOMPARE(prompts.questions.size(), asked);
        QCOMPARE(filesIn(reports), before);

        // Another run still writing into the folder (orvek-report, say) holds the stamp of
        // every second these commands may start in: they take their own, apart from its files.
        std::vector<OutputStamp> other;
        const QDateTime now = naiveNow();
        // Holds 62 stamps, from 2 seconds ago to 59 seconds ahead, so the commands below meet a
        // taken one for about the next minute. The vector keeps the reservations until the test
        // ends; as temporaries they would be gone at once.
        for (int s = -2; s < 60; ++s)
            other.push_back(OutputStamp::reserve(reports, now.addSecs(s), [](const QString &) { return QStringList{}; }));
        main.reportsTab->trendChart()->setAllLinesVisible(true);
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        // With its second already taken, the command adds ~2 to the stamp instead of waiting or
        // overwriting.
        QVERIFY2(main.lastOutputFile.endsWith(QLatin1String("~2.csv")), qPrintable(main.lastOutputFile));
        main.PfdButtonClick();
        QVERIFY(test::waitForWork(main));
        QVERIFY2(main.lastOutputFile.endsWith(QLatin1String("~2.pdf")), qPrintable(main.lastOutputFile));
        QCOMPARE(filesIn(reports).size(), before.size() + 5); // two devices, summary, events, report
    }

    // The window opens the database on a worker: while the server hangs in the handshake
    // the window goes on (nothing shows as connected), and it connects once it answers.
    void hungServerDoesNotHoldTheWindowUp()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-02-03 04:05:06', 'HALA_T01', 22.5)"));
        test::FaultRelay relay(quint16(db.port()));
        // Paused before the window exists, so that the very first handshake already hangs.
        relay.pause();
        ConnectionSettings settings = db.connectionSettings();
        settings.host = relay.host();
        ProgramFolder folder;
        folder.write(settings, kHeader + deviceLine("T01", "Czujnik 1"), 1);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        main.show();
        // Must be in place before the attempt starts, or an early end would be missed.
        QSignalSpy ended(&main, &TFMain::connectAttemptEnded);
        // Calls the window directly: the helper used elsewhere waits until the attempt has ended,
        // which here would be until the server answers.
        main.ConnectDatabase();
        // Runs the event loop for half a second. Getting through it with no attempt ended shows
        // that the open does not block this thread.
        QTest::qWait(500);
        QVERIFY(ended.isEmpty());
        QVERIFY(!main.liveUpdater);
        QVERIFY(main.LabelStatus->text() != QStringLiteral("Połączono poprawnie z bazą daych."));

        relay.resume();
        QVERIFY(ended.wait(20000));
        // The signal carries whether the attempt connected.
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Połączono poprawnie z bazą daych."));
        QVERIFY(main.liveUpdater);
        QCOMPARE(main.reportsTab->periodStart(), makeNaive(QDate(2024, 2, 3), QTime(4, 5, 6)));
        QVERIFY(prompts.errors.isEmpty());
        main.liveUpdater->shutDown();
    }

    // A stopped fetch keeps what it read: the grids, the statistics, the chart, the CSV
    // files and the report all show the same rows; the server runs nothing of it any more.
    // A fetch whose only server drops the link ends in an error: the tables say they are
    // incomplete while they hold that period, and CSV and PDF ask before writing it.
    void fetchCutShortIsMarkedIncompleteAndWritingAsks()
    {
        test::TestDatabase db;
        SlowTable slow(db);
        test::FaultRelay relay(quint16(db.port()));
        ConnectionSettings settings = db.connectionSettings(QStringLiteral("wolna"));
        settings.host = relay.host();
        ProgramFolder folder;
        // No timer, so no live pass uses the relay while the fetch is being cut off.
        folder.write(settings, slow.deviceList(), 0);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(test::waitForPass(*main.liveUpdater));
        ReportsTab &tab = *main.reportsTab;
        // One whole day covers all 4000 rows, which end at 01:06:39, so the fetch has the full
        // slow scan to do.
        tab.setPeriodStart(makeNaive(QDate(2024, 3, 1), QTime(0, 0)));
        tab.setPeriodEnd(makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        main.GetDataButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(slow.scanRunning(), 30000);
        // Lets the fetch get some way into a scan of about 2 seconds before the link is cut.
        QTest::qWait(300);
        // Drops the links but leaves the target as it is, so a later fetch through the same relay
        // can connect again.
        relay.reset();
        QVERIFY(test::waitForWork(main));
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(tab.workStatus()->text().startsWith(QStringLiteral("Dane niepełne: ")), qPrintable(tab.workStatus()->text()));
        QVERIFY(tab.workStatus()->isVisibleTo(&tab));

        prompts.answer = false;
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        main.SpeedButton2Click();
        QVERIFY(test::waitForWork(main));
        // One question for each command. No to the warning means that nothing is written, and the
        // mark stays on the data.
        QCOMPARE(prompts.questions.size(), 2);
        QVERIFY(prompts.questions.first().contains(QStringLiteral("niepełne")));
        QVERIFY(filesIn(main.ReportsFolder).isEmpty());
        QVERIFY(tab.workStatus()->text().startsWith(QStringLiteral("Dane niepełne: ")));

        // A fetch that ends well takes the mark away; writing asks nothing more.
        tab.setPeriodEnd(makeNaive(QDate(2024, 3, 1), QTime(0, 0, 10)));
        main.GetDataButtonClick();
        QVERIFY(test::waitForWork(main));
        // Still the one error of the cut fetch; the good one added none.
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(tab.workStatus()->isHidden());
        prompts.questions.clear();
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        // What is asked now is the usual question after saving, without the warning.
        QVERIFY(!prompts.questions.first().contains(QStringLiteral("niepełne")));
        prompts.answer = true;
        main.close();
    }

    // A login limited to 1, 2 or 3 connections: with 2 or more, live passes go on during a
    // fetch and its stop works; with 1 the live view works and the fetch's box names the
    // limit.
    void connectionLimits_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void connectionLimits()
    {
        QFETCH(int, limit);
        test::TestDatabase db;
        SlowTable slow(db);
        // At most 24 characters: 20 from the database name and the ending _lim.
        const QString user = QStringLiteral("%1_lim").arg(db.name().left(20));
        db.exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'Limit-Polaczen-1' WITH MAX_USER_CONNECTIONS %2;"
                               " GRANT SELECT ON `%3`.* TO '%1'@'127.0.0.1'")
                    .arg(user)
                    .arg(limit)
                    .arg(db.name()));
        // Declared after the database and before the window, so it runs when the window has gone
        // and while the database can still take the statement. It also runs when a check fails and
        // returns early.
        const auto dropUser = qScopeGuard([&] { db.exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user)); });
        ConnectionSettings settings = db.connectionSettings(QStringLiteral("wolna"));
        settings.user = user;
        settings.password = QStringLiteral("Limit-Polaczen-1");
        ProgramFolder folder;
        // Refreshes every second, so that live passes fall due while the fetch is running.
        folder.write(settings, slow.deviceList(), 1);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(test::waitForPass(*main.liveUpdater));
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Połączono poprawnie z bazą daych."));
        ReportsTab &tab = *main.reportsTab;
        tab.setPeriodStart(makeNaive(QDate(2024, 3, 1), QTime(0, 0)));
        tab.setPeriodEnd(makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        // Both spies start after the first pass, so they count just what happens from the fetch
        // on.
        QSignalSpy failedPasses(main.liveUpdater, &LiveUpdater::failed);
        QSignalSpy goodPasses(main.liveUpdater, &LiveUpdater::refreshed);
        main.GetDataButtonClick();
        // The live view holds the single connection allowed, so the fetch cannot open its own. It
        // must fail with one box and leave the passes undisturbed.
        if (limit == 1) {
            QVERIFY(test::waitForWork(main));
            QCOMPARE(prompts.errors.size(), 1);
            QVERIFY2(prompts.errors.first().contains(QStringLiteral("MAX_USER_CONNECTIONS")), qPrintable(prompts.errors.first()));
            QVERIFY(failedPasses.isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(slow.scanRunning(), 30000);
            // Two passes are awaited because one alone might have begun before the scan did.
            QTRY_VERIFY_WITH_TIMEOUT(goodPasses.size() >= 2, 10000);
            tab.stopButton()->click();
            QVERIFY(test::waitForWork(main, 5000));
            QVERIFY(prompts.errors.isEmpty());
            // A stop asked for by the user is a status text, not an error.
            QVERIFY(tab.workStatus()->text().startsWith(QStringLiteral("Przerwano: ")));
            QVERIFY(failedPasses.isEmpty());
        }
        main.liveUpdater->shutDown();
        prompts.answer = true;
        main.close();
    }

    // Stops a slow fetch halfway, compares each place that shows its rows, and then uses the same
    // window to stop a report and to close during one.
    void stoppedFetchKeepsConsistentData()
    {
        test::TestDatabase db;
        SlowTable slow(db);
        ProgramFolder folder;
        folder.write(db.connectionSettings(QStringLiteral("wolna")), slow.deviceList(), 0);
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(test::waitForPass(*main.liveUpdater));
        ReportsTab &tab = *main.reportsTab;
        tab.setPeriodStart(makeNaive(QDate(2024, 3, 1), QTime(0, 0)));
        tab.setPeriodEnd(makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        main.GetDataButtonClick();
        // The fetch runs in the background: the click has returned, Stop is offered, and the
        // commands that would read or replace the data are disabled until it ends.
        QVERIFY(main.workRunning());
        QVERIFY(tab.stopButton()->isVisibleTo(&tab));
        QVERIFY(!tab.getDataButton()->isEnabled());
        QVERIFY(!tab.csvButton()->isEnabled());
        QVERIFY(!tab.sensorReportButton()->isEnabled());
        QVERIFY(!tab.summaryReportButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(slow.scanRunning(), 30000);
        // Gives the scan time to deliver some rows, so that the result is neither empty nor
        // complete.
        QTest::qWait(400);
        tab.stopButton()->click();
        QVERIFY(test::waitForWork(main));
        // The statement must end on the server as well, soon after the window has let it go.
        QTRY_VERIFY_WITH_TIMEOUT(!slow.scanRunning(), 2000);
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(tab.getDataButton()->isEnabled());
        QVERIFY(!tab.stopButton()->isVisibleTo(&tab));

        int rows = 0;
        for (int i = 0; i < SlowTable::Devices; ++i) {
            // The grid count less its header row.
            const int deviceRows = main.store.gridRowCount(i) - 1;
            // A device the fetch did not reach also has one row under its header, so the row count
            // alone would look like one reading. The statistics tell the two apart.
            if (main.store.summary(i).count == 0)
                continue; // not reached: one empty row
            rows += deviceRows;
            QCOMPARE(tab.tablePages()->gridRowCount(i), deviceRows + 1);
            QCOMPARE(tab.trendChart()->pointCount(i), deviceRows); // every row has a value
            QCOMPARE(int(main.store.summary(i).count), deviceRows);
        }
        QVERIFY(rows > 0);
        // Fewer than the 4000 rows of the table, which proves that the stop cut the fetch short.
        QVERIFY(rows < SlowTable::Devices * SlowTable::RowsPerDevice);
        QCOMPARE(tab.workStatus()->text(), QStringLiteral("Przerwano: odczytano ") + CountText(rows, nouns::rows) + u'.');
        QVERIFY(tab.workStatus()->isVisibleTo(&tab));

        prompts.answer = false;
        // Rows kept by a stop are written without the warning that a broken fetch gets, so the
        // files appear although the answer is No.
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        QVERIFY(tab.workStatus()->isHidden()); // a new job clears the last one's status
        const QStringList csv = filesIn(main.ReportsFolder);
        QCOMPARE(csv.size(), SlowTable::Devices + 2); // the device files, the summary and the events
        for (int i = 0; i < SlowTable::Devices; ++i) {
            // Taking file i for device i works because the device files sort before data_all.
            QFile file(QDir(main.ReportsFolder).filePath(csv[i]));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // One CRLF per line, header included, so the count must equal the rows of the grid.
            QCOMPARE(file.readAll().count("\r\n"), qsizetype(main.store.gridRowCount(i)));
        }
        main.SpeedButton2Click();
        QVERIFY(test::waitForWork(main));
        QVERIFY(QFileInfo(main.lastOutputFile).size() > 0);
        // Builds the report's data again from the same store, line choice and period that the
        // window used, so the points per device can be compared with the chart.
        const ReportSnapshot snapshot = BuildReportSnapshot(main.devices, main.store,
                                                            tab.trendChart()->lineVisibility(), main.appSettings,
                                                            main.exportTime, main.periodStart, main.periodEnd);
        for (int i = 0; i < SlowTable::Devices; ++i)
            QCOMPARE(int(snapshot.devices[std::size_t(i)].line.points.size()), tab.trendChart()->pointCount(i));

        // A report stopped at its first page leaves no file and says so. (Its first chart
        // waits for this thread, so the stop comes before the page is done.)
        const QStringList before = filesIn(main.ReportsFolder);
        main.PfdButtonClick();
        QVERIFY(main.workRunning());
        QVERIFY(!tab.sensorReportButton()->isEnabled());
        tab.stopButton()->click();
        QVERIFY(test::waitForWork(main));
        QCOMPARE(tab.workStatus()->text(), QStringLiteral("Przerwano: raport nie został zapisany."));
        // The stopped report leaves no partly written file behind either.
        QCOMPARE(filesIn(main.ReportsFolder), before);
        QVERIFY(tab.sensorReportButton()->isEnabled());

        // Closing confirmed while a report is drawn: the report stops, then the window
        // closes.
        prompts.answer = true;
        const int asked = prompts.questions.size();
        main.SpeedButton2Click();
        QVERIFY(main.workRunning());
        main.close();
        // Checked without a wait, since close itself must have ended the work before it returned.
        QVERIFY(!main.workRunning());
        QCOMPARE(filesIn(main.ReportsFolder), before);
        QVERIFY(!main.database->connected());
        // Just the closing question was asked; the stopped report does not go on to offer itself
        // for viewing.
        QCOMPARE(prompts.questions.mid(asked), QStringList{QStringLiteral("Czy na pewno zakończyć działanie programu?")});
    }

    // Closing while a fetch runs asks as always; Yes stops the fetch, ends its statement and
    // its connection, and the window goes.
    void closingDuringFetchEndsCleanly()
    {
        test::TestDatabase db;
        SlowTable slow(db);
        ProgramFolder folder;
        folder.write(db.connectionSettings(QStringLiteral("wolna")), slow.deviceList(), 0);
        test::RecordingPrompts prompts;
        // Held by pointer so that the window can be destroyed inside the test and the server
        // looked at afterwards.
        auto main = std::make_unique<TFMain>(folder.dir.path());
        main->FormCreate();
        main->show();
        QVERIFY(test::connectDatabase(*main));
        QVERIFY(test::waitForPass(*main->liveUpdater));
        main->reportsTab->setPeriodStart(makeNaive(QDate(2024, 3, 1), QTime(0, 0)));
        main->reportsTab->setPeriodEnd(makeNaive(QDate(2024, 3, 2), QTime(0, 0)));
        main->GetDataButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(slow.scanRunning(), 30000);

        prompts.answer = false;
        // No keeps the window open and leaves the fetch running.
        QVERIFY(!main->close());
        QVERIFY(main->workRunning());
        prompts.answer = true;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(main->close());
        QVERIFY(clock.elapsed() < 3000); // the rest of the slow scan would take seconds
        QVERIFY(!main->workRunning());
        // One question for each of the two attempts to close.
        QCOMPARE(prompts.questions.size(), 2);
        main.reset();
        // Closing and destroying the window must leave no statement and no connection on the
        // server. The wait allows for the server's list being a little behind.
        QTRY_VERIFY_WITH_TIMEOUT(!slow.scanRunning() && slow.otherConnections() == 0, 3000);
    }

    // The "Alarmy" list over the window's live passes: nothing of it before it is opened,
    // then its rows, Space, Enter, a click, and its place kept for the next start.
    void alarmList()
    {
        // Enough devices that the live view has to scroll, which the click test needs. The
        // sequence in the insert ends at 39 to match.
        constexpr int Devices = 40;
        test::TestDatabase db;
        db.createMeasurementTable();
        QByteArray list = kHeader;
        for (int i = 0; i < Devices; ++i)
            list += deviceLine("T" + QByteArray::number(i), "Czujnik " + QByteArray::number(i));
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE)"
                               " SELECT '2024-03-02 09:00:00', CONCAT('HALA_T', seq), 20, '°C', 'T' FROM seq_0_to_39"));
        // 31 passes the high limit of 30 and sets the first mark alone; 36 passes 35 as well and
        // sets both. That gives one warning and one full alarm.
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, ALARMI, ALARMII) VALUES"
                               " ('2024-03-02 09:10:00', 'HALA_T33', 31, 'H', NULL),"
                               " ('2024-03-02 09:20:00', 'HALA_T35', 36, 'H', 'H')"));
        ProgramFolder folder;
        folder.write(db.connectionSettings(), list, 0);
        test::RecordingPrompts prompts;
        prompts.answer = true;
        // The three windows below run one after another on this same settings file, so each starts
        // from what the one before it saved.
        const QString settings = folder.path("settings.ini");
        {
            TFMain main(folder.dir.path());
            main.FormCreate();
            main.show();
            QVERIFY(test::connectDatabase(main));
            QVERIFY(test::waitForPass(*main.liveUpdater));
            // The alarms are tracked from the first pass on, while the dock does not exist until
            // the list is opened.
            QCOMPARE(main.liveAlarms->list().entries().size(), std::size_t(2));
            QVERIFY(!main.alarmDock);
            QVERIFY(main.close());
            QVERIFY(!fileBytes(settings).contains("AlarmList"));
        }
        {
            TFMain main(folder.dir.path());
            main.FormCreate();
            // A fixed size, small enough that row 33 is out of sight until something scrolls to
            // it.
            main.resize(1000, 500);
            main.show();
            QVERIFY(test::connectDatabase(main));
            QVERIFY(test::waitForPass(*main.liveUpdater));
            main.alarmListAction->trigger();
            QVERIFY(main.alarmDock && main.alarmDock->isVisible());
            QCOMPARE(main.alarmDock->windowTitle(), QStringLiteral("Alarmy (2)"));
            QTableView *table = main.alarmDock->table();
            QCOMPARE(table->model()->rowCount(), 2);
            const auto cell = [&](int row, AlarmColumn column) {
                return table->model()->index(row, int(column)).data().toString();
            };
            // HALA_T35 comes first, being both the later and the more severe of the two.
            QCOMPARE(cell(0, AlarmColumn::Name), QStringLiteral("Czujnik 35 [HALA_T35]"));
            QCOMPARE(cell(0, AlarmColumn::Level), QStringLiteral("alarm"));
            QCOMPARE(cell(0, AlarmColumn::Value), QStringLiteral("36,0 °C"));
            QCOMPARE(cell(0, AlarmColumn::Since), QStringLiteral("02.03.2024 09:20:00"));
            QCOMPARE(cell(1, AlarmColumn::Level), QStringLiteral("ostrzeżenie"));

            // A click shows the device in the live view.
            main.PageControlMain->setCurrentWidget(main.ReportSheet);
            QVERIFY(test::waitForPass(*main.liveUpdater));
            // Checked beforehand, as the visible row after the click would prove nothing if it had
            // been in view already.
            QVERIFY(!main.liveView->rowRect(33).intersects(main.liveView->viewport()->rect()));
            // Row 1 is HALA_T33. Devices stand in the live view in the order of the list, so its
            // row there is 33.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
            QCOMPARE(main.PageControlMain->currentWidget(), main.ActualSheet);
            QVERIFY(main.liveView->rowRect(33).intersects(main.liveView->viewport()->rect()));
            QCOMPARE(main.liveView->markedRow(), std::optional<int>(33));
            // The click changed the tab and so started a pass; it ends before the next steps.
            QVERIFY(test::waitForPass(*main.liveUpdater));

            // Space acknowledges the selection: quieter, counted no more, remembered in the file.
            table->setFocus();
            table->selectRow(0);
            QTest::keyClick(table, Qt::Key_Space);
            QCOMPARE(cell(0, AlarmColumn::Acknowledged), QStringLiteral("tak"));
            // The title counts alarms not yet acknowledged, so it drops from 2 to 1 although both
            // rows are still listed.
            QCOMPARE(main.alarmDock->windowTitle(), QStringLiteral("Alarmy (1)"));
            // Polled, because the file need not be written by the time the key press returns.
            QVERIFY(QTest::qWaitFor([&] { return fileBytes(main.alarmAcknowledgementsPath).contains("HALA_T35"); }));

            // Enter opens the selected device's information window.
            QTest::keyClick(table, Qt::Key_Return);
            QDialog *information = nullptr;
            // The information window is a top-level widget of its own, so it is looked up by
            // object name among all of them.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("DeviceInformation") && w->isVisible())
                    information = qobject_cast<QDialog *>(w);
            QVERIFY(information);
            QVERIFY(information->findChild<QLabel *>(QStringLiteral("DeviceInformationText"))->text().contains(QStringLiteral("Czujnik 35 [HALA_T35]")));
            delete information;

            // A new alarm goes to the top, counted.
            db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE, ALARM) VALUES ('2024-03-02 09:30:00', 'HALA_T2', 0, 'C')"));
            // The timer is off, so this pass is what brings the new alarm in.
            QVERIFY(test::runPass(*main.liveUpdater));
            QCOMPARE(cell(0, AlarmColumn::Name), QStringLiteral("Czujnik 2 [HALA_T2]"));
            QCOMPARE(cell(0, AlarmColumn::Level), QStringLiteral("alarm komunikacji"));
            // HALA_T33 and the new HALA_T2; the acknowledged HALA_T35 is listed but not counted.
            QCOMPARE(main.alarmDock->windowTitle(), QStringLiteral("Alarmy (2)"));
            QVERIFY(main.close());
            QVERIFY(fileBytes(settings).contains("AlarmList="));
            QVERIFY(prompts.errors.isEmpty());
        }
        {
            // Opened again where it was, its acknowledgement kept.
            TFMain main(folder.dir.path());
            main.FormCreate();
            // The dock is restored by FormCreate, before the window is shown. isVisible would
            // still be false then, so the check asks whether the dock is hidden.
            QVERIFY(main.alarmDock && !main.alarmDock->isHidden());
            QVERIFY(main.alarmListAction->isChecked());
            main.show();
            QVERIFY(test::connectDatabase(main));
            QVERIFY(test::waitForPass(*main.liveUpdater));
            QCOMPARE(main.alarmDock->windowTitle(), QStringLiteral("Alarmy (2)"));
            // Row 1 is HALA_T35, now below HALA_T2. Its acknowledgement was read back from the
            // file.
            QCOMPARE(main.alarmDock->table()->model()->index(1, int(AlarmColumn::Acknowledged)).data().toString(),
                     QStringLiteral("tak"));
            QVERIFY(main.close());
        }
    }

    // A device list without devices is valid: the window connects and the commands run, but there
    // is nothing to put in a file.
    void noDevicesAsksButWritesNothing()
    {
        test::TestDatabase db;
        db.createMeasurementTable();
        ProgramFolder folder;
        folder.write(db.connectionSettings(), kHeader + "\r\n"); // header and one empty line: valid, no device
        test::RecordingPrompts prompts;
        TFMain main(folder.dir.path());
        main.FormCreate();
        QVERIFY(test::connectDatabase(main));
        QVERIFY(main.deviceListLoaded);
        QCOMPARE(main.devices.count(), 0);
        prompts.answer = false;
        main.PfdButtonClick();
        QVERIFY(test::waitForWork(main));
        main.SpeedButton2Click();
        QVERIFY(test::waitForWork(main));
        // Neither report asks to be viewed, since none was made.
        QVERIFY(prompts.questions.isEmpty());
        main.SpeedButton1Click();
        QVERIFY(test::waitForWork(main));
        // The CSV command does ask its question, even though the folder stays empty.
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY(filesIn(main.ReportsFolder).isEmpty());
        main.OpenFolderButtonClick();
        // The No given to the CSV question opened nothing, so the one entry comes from the folder
        // button, which opens the folder without asking.
        QCOMPARE(prompts.opened, QStringList{main.ReportsFolder});
    }
};

// Provides main with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowDb)
#include "tst_main_window_db.moc"
