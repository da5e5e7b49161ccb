/*
 * Runs the orvek-report program as a child process and checks its exit status, its two output
 * streams and the files it leaves behind, against a private test database. Setup collects the
 * configuration of one run in a temporary folder; a test changes its fields, calls write() and
 * then run(), and judges the Run that comes back. The database object and the moment taken as
 * "now" are shared by the tests and prepared once in initTestCase(). Tables that tests add stay in
 * that database, so they are created on condition or built anew. Several tests put the program
 * under file size limits, tiny file systems, a dropped database link or a taken output stamp, and
 * expect one clear message and no leftover file.
 */
#include "CsvReadBack.h"
#include "FaultRelay.h"
#include "PdfProbe.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/FileTimeStamp.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "common/OutputStamp.h"
#include "config/DeviceList.h"
#include "db/CDataBase.h"
#include "history/CsvExport.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>

using namespace orvek;

namespace {

// The macro must expand to a string literal, as QStringLiteral accepts nothing else.
// initTestCase() checks that the path names an executable before a test starts it.
const QString Program = QStringLiteral(ORVEK_REPORT_PROGRAM);

// Two active devices and one inactive one; the first name has Polish letters.
const char *const DeviceListText =
    "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;"
    "dev_protocol;dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;"
    "dev_alarm_his;dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;"
    "dev_min_val;dev_max_val;dev_val_type;dev_val_unit;dev_val_color;dev_description\n"
    "1;HALA;A1;Czujnik żółty;Projekt;Etap 1;10.0.0.1;502;TCP;1;3;100;float;1;10;1;30;-;-;-;0;50;temp;°C;#FF8000;opis\n"
    "1;HALA;A2;Ciśnienie;NULL;NULL;10.0.0.1;502;TCP;2;3;102;float;2;-;-;-;-;-;-;0;10;p;bar;#0080FF;\n"
    "0;HALA;A3;Wyłączony;NULL;NULL;10.0.0.1;502;TCP;3;3;104;float;0;-;-;-;-;-;-;0;10;p;bar;#000000;\n";

// Whole seconds without a zone. The same text serves as a DATETIME literal in the INSERT
// statements and as a --from or --to argument, so a time written to the table and one given to the
// program compare equal.
QString sqlTime(const QDateTime &naive)
{
    return naive.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison with
// real content fails visibly and is not taken for an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file under a folder with a hash of its bytes, to see that nothing changed.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    // Folders are listed as well as files, so an added empty folder changes the map, and hidden
    // entries are included because the program's temporary file has a name that starts with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder has no bytes to read, so its entry only records that it exists; what lies in it
        // has entries of its own.
        state.insert(path, QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha1));
    }
    return state;
}

// Visible plain files only: folders and names with a leading dot are left out. Tests that must
// notice a forgotten temporary file list the folder with QDir::Hidden instead.
QStringList fileNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// The result of one run. The status stays -1 when the program was killed after the time limit or
// ended by a signal, a value no test expects, so such a run cannot pass as an ordinary exit.
struct Run {
    int status = -1;
    QStringList out; // stdout lines
    QString err;
};

// A configuration folder with connection.ini, config.ini and the device list (named by a
// relative path, taken from the folder), and an empty output folder beside it.
struct Setup {
    // Removed with everything in it when the Setup is destroyed, so the Setup must stay alive as
    // long as a test still reads the files the run wrote.
    QTemporaryDir root;
    // Null means the test database's own password; any other text is written as it is, which is
    // how the wrong password cases are made.
    QString password;
    QString table = QStringLiteral("pomiary");
    QString deviceListPath = QStringLiteral("urzadzenia.csv");
    // A null array means that write() creates no device list; configIni follows the same rule. An
    // empty array that is not null would still create an empty file.
    QByteArray deviceList = DeviceListText;
    QByteArray configIni = "[Reports]\nUser=Jan Kowalski\nAllCharts=0\n";
    bool writeConnectionIni = true;
    // The optional keeps "not given" apart from "given as empty": assigning QString() writes a
    // bare Name= line, while leaving the field alone writes the name of the test database.
    std::optional<QString> name; // the test database when not given
    std::optional<QString> host; // the test server when not given
    // Inserted between the Table= line and [Config], so the text must end with a newline. It may
    // also open a section of its own, as the repeated [DataBase] in check() does.
    QString extraDataBase; // more [DataBase] lines
    bool utf16Connection = false;
    // As the viewer creates it: the password file is its owner's only.
    QFile::Permissions connectionPermissions = QFile::ReadOwner | QFile::WriteOwner;
    QString locale = QStringLiteral("pl_PL.UTF-8"); // LANG and LC_ALL
    // LANGUAGE: the tests read the messages in English, their source language, with Polish
    // numbers and dates; messagesFollowTheLocale sees the Polish ones.
    QString language = QStringLiteral("en");
    // The first entry is the command and the rest are its arguments; run() appends the program and
    // the program's arguments after them.
    QStringList wrapper;                // a command that runs the program
    QMap<QString, QString> environment; // set for the program as well
    // QProcess calls this in the child between fork and exec. Resource limits and ignored signals
    // set here survive the exec, so they hold for the program and leave the test process alone.
    std::function<void()> childModifier; // run in the child before the program starts

    QString configDir() const { return root.filePath(QStringLiteral("config")); }
    QString outDir() const { return root.filePath(QStringLiteral("out")); }

    // Must be called after the fields are set and before run(). The QVERIFY macros return from the
    // function they stand in, which is why this one is void; a failure is recorded for the test,
    // but control goes back to the caller.
    void write(const test::TestDatabase &db)
    {
        QDir(root.path()).mkpath(QStringLiteral("config"));
        QDir(root.path()).mkpath(QStringLiteral("out"));
        const QDir config(configDir());
        if (writeConnectionIni) {
            // All values go into one arg() call, which fills the places in a single pass. A
            // password or table name that holds something like %3 is therefore written literally
            // and not filled in again.
            const QString ini = QStringLiteral("[DataBase]\nName=%1\nPassword=%2\nUser=%3\nHost=%4\nTable=%5\n"
                                               "%6[Config]\nPath=%7\n")
                                    .arg(name.value_or(db.name()),
                                         password.isNull() ? db.password() : password, db.user(),
                                         host.value_or(db.host()), table, extraDataBase, deviceListPath);
            QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
            QVERIFY(writeFile(config.filePath(QStringLiteral("connection.ini")),
                              utf16Connection ? QByteArray(utf16(ini)) : ini.toUtf8()));
            // Set after the file is written, because the mode of a new file depends on the umask
            // of whoever runs the tests. The --check test expects an exact mode in its warning.
            QVERIFY(QFile::setPermissions(config.filePath(QStringLiteral("connection.ini")), connectionPermissions));
        }
        if (!configIni.isNull())
            QVERIFY(writeFile(config.filePath(QStringLiteral("config.ini")), configIni));
        if (!deviceList.isNull())
            QVERIFY(writeFile(config.filePath(QStringLiteral("urzadzenia.csv")), deviceList));
    }

    // Runs orvek-report as cron would: no display, the Polish system locale, started from
    // another folder.
    Run run(QStringList arguments, bool withConfigDir = true) const
    {
        // The option goes in front of the test's own arguments, so tests name only what they are
        // about.
        if (withConfigDir)
            arguments = QStringList{QStringLiteral("--config-dir"), configDir()} + arguments;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Cleared so that the result does not depend on the session the tests are started from: no
        // display can be found, and no inherited language or number format mixes with the locale
        // set below.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_NUMERIC", "LC_TIME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        // With an empty language the variable stays removed, and the messages then follow LC_ALL.
        // While it is set, LANGUAGE picks the message language and LC_ALL still decides numbers
        // and dates.
        if (!language.isEmpty())
            env.insert(QStringLiteral("LANGUAGE"), language);
        // Applied last, so a test's own variables win over the ones set above.
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        // An empty folder beside the configuration. A relative path such as that of the device
        // list would not be found from here, so a run succeeds only if the program resolves it
        // from the configuration folder.
        QDir(root.path()).mkpath(QStringLiteral("cwd"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(root.filePath(QStringLiteral("cwd")));
        if (childModifier)
            process.setChildProcessModifier(childModifier);
        if (wrapper.isEmpty())
            process.start(Program, arguments);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{Program} + arguments);
        Run result;
        // Three minutes at most. After the kill a second wait collects the child, so that no
        // process outlives the test, and the result keeps its status of -1.
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("<timed out>");
            return result;
        }
        // The exit code means something only after a normal exit, so a crash is reported as -1 and
        // not as whatever number the code holds.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Dropping empty pieces removes the one behind the last newline, so the size of the list
        // is the number of printed lines that hold text.
        result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

// The rules the program takes from the system locale the runs are given.
LocaleRules systemPolishRules()
{
    // Built from a named QLocale and not from this process's settings, because the test process
    // runs under the pinned locale while the program gets its own through the environment.
    return LocaleRules::fromLocale(QLocale(QLocale::Polish, QLocale::Poland));
}

// The status is filled in first, then both streams in one call, so a percent sign with a digit in
// the program's output is not mistaken for a place to fill.
QString describe(const Run &run)
{
    return QStringLiteral("status %1\nstdout:\n%2\nstderr:\n%3").arg(run.status).arg(run.out.join('\n'), run.err);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// its _data partner adds. Tables made by one slot are still there for the next, so a new test
// needs a table name of its own or statements that tolerate an existing table.
class OrvekReportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void helpGoesToStdout();
    void outputs_data();
    void outputs();
    void period_data();
    void period();
    void periodWithoutOptionsStartsAtOldestReading();
    void csvEqualsTheViewersExport();
    void csvTextsStayCellsNotFormulas();
    void defaultFolderAndConfigurationUntouched_data();
    void defaultFolderAndConfigurationUntouched();
    void failures_data();
    void failures();
    void writeFailureListsFilesWrittenBefore_data();
    void writeFailureListsFilesWrittenBefore();
    void decimalTextsUnderPolishSystemLocale();
    void writeFailureGivesTheSystemsReason_data();
    void writeFailureGivesTheSystemsReason();
    void skippedAndRepeatedDeviceLinesAreNamed();
    void runHoldingTheStampIsNotJoined();
    void messagesFollowTheLocale_data();
    void messagesFollowTheLocale();
    void twoRunsInTheSameSecond();
    void check_data();
    void check();
    void temporaryFileBesideTheOutput_data();
    void temporaryFileBesideTheOutput();
    void temporaryFileEstimateIsThePeriods();
    void temporaryFileFailures_data();
    void temporaryFileFailures();
    void serverLostMidRun_data();
    void serverLostMidRun();
    void reportsInPartsAsInOneProcess();
    void reportPartFailures_data();
    void reportPartFailures();

private:
    void createLargeTable();
    // Changes the table, the device list and config.ini of the given setup, so it has to be called
    // before setup.write().
    void manyDevices(Setup &setup);
    // Null until initTestCase() has found a server; without one that slot skips, and the other
    // slots are not run.
    std::unique_ptr<test::TestDatabase> m_db;
    // Read from the clock once. The recent readings are placed relative to it, and the tests
    // compute their expected dates from the same value.
    QDateTime m_now;
};

void OrvekReportTest::initTestCase()
{
    // Applies to this process only. The program under test gets its locale from the environment
    // that Setup::run() builds.
    test::pinPolishLocale();
    if (!test::TestDatabase::serverAvailable())
        QSKIP("no private database server (run through scripts/test)");
    QVERIFY(QFileInfo(Program).isExecutable());
    m_db = std::make_unique<test::TestDatabase>(QStringLiteral("cli"));
    m_db->createMeasurementTable();
    // A1: the table's oldest reading, one without a value, and readings 1 h, 30 h and 3 days
    // before now. A2: 2 hours before now and one in between. A3 is inactive.
    m_now = naiveNow();
    // The rows are chosen for the counts in period_data(): A1 has five readings and A2 two. The
    // text with a semicolon contains the CSV separator, and the reading of the inactive A3 must
    // not add to any count.
    m_db->exec(QStringLiteral(
        "INSERT INTO pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE) VALUES"
        " ('2024-03-01 10:00:00', 'HALA_A1', 1.25, '°C', 'T', '-60', NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('2024-03-01 11:00:00', 'HALA_A1', NULL, 'kPa', 'P', '-70', 0, 'H', 2.5, 'L', 'C', 'koniec;'),"
        " ('%1', 'HALA_A1', 12.345, '°C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('%2', 'HALA_A1', 31.5, '°C', NULL, NULL, 31.5, 'H', NULL, NULL, NULL, NULL),"
        " ('%3', 'HALA_A1', -2, '°C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('%4', 'HALA_A2', 3.14159, 'bar', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('2024-03-05 12:00:00', 'HALA_A2', 2, 'bar', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " ('2024-03-05 12:00:00', 'HALA_A3', 7, 'bar', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
                   .arg(sqlTime(m_now.addSecs(-3600)), sqlTime(m_now.addSecs(-30 * 3600)),
                        sqlTime(m_now.addDays(-3)), sqlTime(m_now.addSecs(-7200))));
}

void OrvekReportTest::helpGoesToStdout()
{
    Setup setup;
    // Neither write() nor --config-dir is used, so the help has to work without configuration or
    // database.
    const Run run = setup.run({QStringLiteral("--help")}, false);
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.join('\n').contains(QLatin1String("--sensor-report")));
    QVERIFY(run.out.join('\n').contains(QLatin1String("Exit status")));
    QCOMPARE(run.err, QString());
}

void OrvekReportTest::outputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("prefixes"); // of the files written, in the printed order

    // The CSV files come in device list order with the summary after them. The prefixes end in an
    // underscore because the stamp follows directly.
    const QStringList csv{"data_HALA_A1_", "data_HALA_A2_", "data_all_"};
    QTest::newRow("none given: all three") << QStringList{"--last", "7d"}
                                           << csv + QStringList{"report001_", "report002_"};
    QTest::newRow("csv") << QStringList{"--csv"} << csv;
    QTest::newRow("sensor report") << QStringList{"--sensor-report"} << QStringList{"report001_"};
    QTest::newRow("summary report") << QStringList{"--summary-report", "--last", "24h"} << QStringList{"report002_"};
    // The expected order does not follow the arguments: CSV files come first, then the events
    // file, then the reports, whichever option was typed first.
    QTest::newRow("summary report and csv")
        << QStringList{"--summary-report", "--csv"} << csv + QStringList{"report002_"};
    QTest::newRow("events") << QStringList{"--events"} << QStringList{"events_"};
    QTest::newRow("events and sensor report")
        << QStringList{"--sensor-report", "--events"} << QStringList{"events_", "report001_"};
}

void OrvekReportTest::outputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, prefixes);
    Setup setup;
    setup.write(*m_db);
    const Run run = setup.run(arguments + QStringList{QStringLiteral("--out"), setup.outDir()});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QCOMPARE(run.err, QString()); // no progress display without a terminal

    // stdout: exactly the written files, full paths, one stamp, nothing else.
    QCOMPARE(run.out.size(), prefixes.size());
    // Read from the folder and compared with the printed list, so a file that was written but not
    // listed fails here just like one that was listed but not written.
    const QStringList written = fileNames(setup.outDir());
    QCOMPARE(written.size(), prefixes.size());
    // The stamp is eight digits, an underscore and six digits, 15 characters at the end of the
    // base name: data_HALA_A1_20240601_120000 gives 20240601_120000. It is taken from the first
    // file and then required of each of them.
    const QString stamp = QFileInfo(run.out.first()).completeBaseName().right(15);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}$")).match(stamp).hasMatch(), qPrintable(stamp));
    for (int i = 0; i < prefixes.size(); ++i) {
        const QFileInfo file(run.out[i]);
        QVERIFY2(file.isAbsolute() && file.isFile(), qPrintable(run.out[i]));
        QCOMPARE(file.absolutePath(), QDir(setup.outDir()).absolutePath());
        const QString suffix = prefixes[i].startsWith(QLatin1String("report")) ? ".pdf" : ".csv";
        QCOMPARE(file.fileName(), prefixes[i] + stamp + suffix);
        QVERIFY(written.contains(file.fileName()));
    }

    // Every active device gets a page, though config.ini ticks no chart.
    if (!test::PdfProbe::toolsAvailable())
        return;
    for (const QString &path : run.out) {
        if (QFileInfo(path).fileName().startsWith(QLatin1String("report001_"))) {
            // One page for each of the two active devices; the default config.ini has AllCharts=0,
            // and that must not leave a page out.
            QCOMPARE(test::PdfProbe::info(path, QStringLiteral("Pages")), QStringLiteral("2"));
            const QString text = test::PdfProbe::text(path);
            QVERIFY(text.contains(QStringLiteral("Czujnik żółty [HALA_A1]")));
            QVERIFY(text.contains(QStringLiteral("Ciśnienie [HALA_A2]")));
            QVERIFY(text.contains(QStringLiteral("Jan Kowalski")));
        }
    }
}

void OrvekReportTest::period_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("a1Readings"); // rows of HALA_A1 in its CSV
    QTest::addColumn<int>("a2Readings");

    // The counts follow from the rows inserted in initTestCase(). The two A1 readings of 1 March
    // 2024, one of them without a value, and those 1 hour, 30 hours and 3 days old make five.
    QTest::newRow("no period: everything") << QStringList{} << 5 << 2;
    QTest::newRow("last 24h") << QStringList{"--last", "24h"} << 1 << 1;
    // Two days are 48 hours, so the reading 30 hours old comes in and the one 3 days old stays
    // out. The row above with 24 hours keeps just the newest one.
    QTest::newRow("last 2d") << QStringList{"--last", "2d"} << 2 << 1;
    QTest::newRow("last 7d") << QStringList{"--last", "7d"} << 3 << 1;
    // The limits are the exact times of readings: A1 at 10:00:00 is the first and A2 at 12:00:00
    // the last. Losing either end would lower one of the counts.
    QTest::newRow("from and to, both ends included")
        << QStringList{"--from", "2024-03-01 10:00:00", "--to", "2024-03-05 12:00:00"} << 2 << 1;
    QTest::newRow("to only: from the oldest reading") << QStringList{"--to", "2024-03-01 10:59:59"} << 1 << 0;
    // One second after A2's old reading, which drops it. What remains are the three recent
    // readings of A1 and the recent one of A2.
    QTest::newRow("from only: up to now") << QStringList{"--from", "2024-03-05 12:00:01"} << 3 << 1;
    // A period without readings is not an error: period() still expects status 0 and all three
    // files.
    QTest::newRow("period without readings")
        << QStringList{"--from", "2020-01-01 00:00:00", "--to", "2020-12-31 23:59:59"} << 0 << 0;
}

void OrvekReportTest::period()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, a1Readings);
    QFETCH(int, a2Readings);
    Setup setup;
    setup.write(*m_db);
    // Three files are expected: one for each active device and the summary. The first two hold the
    // rows that are counted.
    const Run run = setup.run(arguments + QStringList{"--csv", "--out", setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 3, qPrintable(describe(run)));
    // Header line, then one line per reading; a device without readings keeps one empty row.
    auto lines = [](const QString &path) { return int(fileBytes(path).count("\r\n")); };
    // With five readings the file has six line ends. With none it has two, the header and the
    // single empty row, hence the lower bound of 1.
    QCOMPARE(lines(run.out[0]), 1 + std::max(a1Readings, 1));
    QCOMPARE(lines(run.out[1]), 1 + std::max(a2Readings, 1));
}

void OrvekReportTest::periodWithoutOptionsStartsAtOldestReading()
{
    if (!test::PdfProbe::toolsAvailable())
        QSKIP("poppler-utils missing");
    Setup setup;
    setup.write(*m_db);
    const Run run = setup.run({"--summary-report", "--out", setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 1, qPrintable(describe(run)));
    const LocaleRules rules = systemPolishRules();
    const QString text = test::PdfProbe::text(run.out[0], 1);
    // The start must be the time of the oldest reading in the table. Of the end only the date is
    // compared, since the program takes its own clock time, which the test does not know.
    const QString period = rules.formatDateTime(makeNaive(QDate(2024, 3, 1), QTime(10, 0))) + " - "
        + rules.locale.toString(m_now.date(), rules.shortDateFormat);
    QVERIFY2(text.contains(period), qPrintable(period + '\n' + text));
}

// Runs the program, then calls the export functions directly in this process over the same table,
// device list and period, and compares the two sets of files byte by byte.
void OrvekReportTest::csvEqualsTheViewersExport()
{
    Setup setup;
    setup.write(*m_db);
    const QString from = QStringLiteral("2024-03-01 00:00:00");
    // A fixed end a day ahead gives both sides the same period; two separate readings of the clock
    // would not.
    const QDateTime to = m_now.addDays(1);
    const Run run = setup.run({"--csv", "--events", "--from", from, "--to", sqlTime(to), "--out", setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 4, qPrintable(describe(run)));
    // The program's stamp is handed to exportAll() below, so that the file names can be compared
    // as well as the contents.
    const QString stamp = QFileInfo(run.out.first()).completeBaseName().right(15);

    // The viewer's export code over the same fetch, into another folder, with the rules
    // the viewer takes from the same system locale.
    LocaleRules::setCurrent(systemPolishRules());
    // Restores the pinned locale on every way out, including the early return of a failed
    // QCOMPARE, so the tests that follow do not inherit the system rules.
    const auto pinBack = qScopeGuard([] { test::pinPolishLocale(); });
    DeviceTable devices;
    QVERIFY(LoadDeviceList(QDir(setup.configDir()).filePath("urzadzenia.csv"), true, devices));
    PeriodStore store;
    // The store is given a pointer to the device table. The table is declared before it and
    // therefore destroyed after it.
    store.reset(&devices, true);
    const ConnectionSettings c = m_db->connectionSettings();
    CDataBase db;
    db.SetParameters(c.user, c.password, c.host, c.name);
    QCOMPARE(db.Connect(), 0);
    FetchPeriod(db, c.table, store, makeNaive(QDate(2024, 3, 1), QTime(0, 0)), to);
    QTemporaryDir viewerFolder;
    const QStringList expected = exportAll(store, viewerFolder.path(), stamp, nullptr, {}, true);
    QCOMPARE(expected.size(), run.out.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(QFileInfo(run.out[i]).fileName(), QFileInfo(expected[i]).fileName());
        QCOMPARE(fileBytes(run.out[i]), fileBytes(expected[i]));
    }
    // The comparison means something: readings, decimal commas and Windows-1250 letters.
    const QByteArray summary = fileBytes(run.out[2]);
    // In Windows-1250 the bytes BF, F3 and B3 are the letters ż, ó and ł, so this is the name
    // Czujnik żółty in quotes. In UTF-8 each of those letters would take two bytes.
    QVERIFY(summary.contains("\"Czujnik \xBF\xF3\xB3ty [HALA_A1]\";"));
    // The table holds 12.345 and the device list gives A1 one decimal, which makes 12,3 with the
    // Polish decimal comma.
    QVERIFY(fileBytes(run.out[0]).contains("\"12,3\";"));
    QCOMPARE(fileBytes(run.out[3]).count("\r\n"), 5); // the header and four events of A1
}

// Texts of the device list and the table come back from orvek-report's files (read by a
// CSV reader) as one cell each and never as a formula; its own numbers stay as they are.
void OrvekReportTest::csvTextsStayCellsNotFormulas()
{
    m_db->createMeasurementTable(QStringLiteral("formuly"));
    m_db->exec(QStringLiteral(
        "INSERT INTO formuly (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE)"
        " VALUES ('2024-03-05 12:00:00', 'X_F1', -5, '=cmd|'' /C calc''!A0', NULL, '=1+1', -3, 'a\";\"b', NULL,"
        " NULL, '-67', '\tTAB')"));
    Setup setup;
    setup.table = QStringLiteral("formuly");
    // Keeps the header line of the shared list, its newline included, and adds one device whose
    // texts start with characters a spreadsheet may take for a formula: plus, equals, at sign and
    // minus.
    setup.deviceList = QByteArray(DeviceListText).left(QByteArray(DeviceListText).indexOf('\n') + 1)
        + "1;X;F1;+1;=1+1;@SUM(A1);10.0.0.1;502;TCP;1;3;100;float;2;-;-;-;-;-;-;0;50;T;-x;#FF8000;\n";
    setup.write(*m_db);
    const Run run = setup.run({"--csv", "--from", "2024-03-05 00:00:00", "--to", "2024-03-06 00:00:00", "--out",
                               setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 2, qPrintable(describe(run)));
    const QList<QStringList> grid = test::readCsvBack(fileBytes(run.out[0]), ';');
    QCOMPARE(grid.size(), 2);
    // A text that could be a formula comes back with a leading apostrophe. The numbers -5 and -3
    // keep their minus sign without one, and so does the text -67. The quote and semicolon inside
    // one alarm text must not split the cell. The doubled quotes in the INSERT are SQL escapes, so
    // the stored unit has single ones.
    QCOMPARE(grid[1], QStringList({"5.03.2024 12:00:00", "-5,00", "'=cmd|' /C calc'!A0 []", "'=1+1", "-3,00",
                                   "a\";\"b", "", "", "-67", "'\tTAB", ""}));
    const QList<QStringList> summary = test::readCsvBack(fileBytes(run.out[1]), ';');
    QCOMPARE(summary.size(), 2);
    QCOMPARE(summary[1].mid(0, 6), QStringList({"'+1 [X_F1]", "'=1+1", "'@SUM(A1)", "'-x [T]", "1", "-5,00"}));
}

void OrvekReportTest::defaultFolderAndConfigurationUntouched_data()
{
    QTest::addColumn<bool>("withConfigIni");
    QTest::newRow("reports folder of config.ini") << true;
    QTest::newRow("no config.ini: Reports beside it") << false;
}

void OrvekReportTest::defaultFolderAndConfigurationUntouched()
{
    QFETCH(bool, withConfigIni);
    Setup setup;
    QString reports;
    if (withConfigIni) {
        reports = setup.root.filePath(QStringLiteral("raporty"));
        QVERIFY(QDir().mkpath(reports));
        setup.configIni = "[Reports]\nPath=" + reports.toUtf8() + "\n";
    } else {
        // A null array, so write() leaves config.ini out altogether; an empty file would be a
        // different case.
        setup.configIni = QByteArray();
        reports = setup.root.filePath(QStringLiteral("config/Reports"));
    }
    setup.write(*m_db);
    // The reports folder is created before the state is taken. It may lie inside the configuration
    // folder, and creating it later would show up as a change.
    QVERIFY(QDir().mkpath(reports));
    const auto before = folderState(setup.configDir());

    // No --out here, so the program has to choose the folder itself.
    const Run run = setup.run({"--summary-report", "--last", "1d"});
    QVERIFY2(run.status == 0 && run.out.size() == 1, qPrintable(describe(run)));
    QCOMPARE(QFileInfo(run.out[0]).absolutePath(), QDir(reports).absolutePath());

    auto after = folderState(setup.configDir());
    // When the reports folder lies elsewhere this key is not in the map and the call does nothing.
    after.remove(run.out[0]); // the report itself, when Reports lies in the folder
    QCOMPARE(after, before);
    // A run without config.ini must not create one, and a run with it must not remove it.
    QCOMPARE(QFileInfo::exists(QDir(setup.configDir()).filePath("config.ini")), withConfigIni);
    QCOMPARE(QFileInfo::exists(QDir(setup.configDir()).filePath("settings.ini")), false);
}

void OrvekReportTest::failures_data()
{
    // A key that failures() turns into a change of the configuration; an empty one leaves the
    // setup as it is. In the arguments, OUT stands for the output folder of the run.
    QTest::addColumn<QString>("setupName");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named"); // a piece of the one line on stderr

    // The rows are grouped by exit status: 2 for arguments and configuration, 3 for the
    // connection, 4 for the table and its contents, 5 for the output.
    QTest::newRow("unknown argument") << "" << QStringList{"--pdf"} << 2 << "pdf";
    QTest::newRow("bad date") << "" << QStringList{"--from", "2024-02-30 10:00:00"} << 2 << "2024-02-30";
    QTest::newRow("missing connection.ini") << "no connection.ini" << QStringList{} << 2 << "connection.ini";
    QTest::newRow("no table in connection.ini") << "no table" << QStringList{} << 2 << "connection.ini";
    QTest::newRow("missing device list") << "no device list" << QStringList{} << 2 << "urzadzenia.csv";
    QTest::newRow("rejected device list") << "bad device list" << QStringList{} << 2 << "urzadzenia.csv";
    QTest::newRow("device list without active devices") << "no active device" << QStringList{} << 2
                                                        << "urzadzenia.csv";
    QTest::newRow("missing reports folder") << "missing reports folder" << QStringList{} << 2 << "brak-folderu";
    // The server's or client library's own words are expected, so the reason for the failed
    // connection must reach the user and not be replaced by a general message.
    QTest::newRow("wrong password") << "wrong password" << QStringList{"--out", "OUT"} << 3 << "Access denied";
    QTest::newRow("unknown host") << "unknown host" << QStringList{"--out", "OUT"} << 3 << "Unknown server host";
    QTest::newRow("connection refused") << "refused" << QStringList{"--out", "OUT"} << 3 << "Can't connect";
    QTest::newRow("no database name") << "no name" << QStringList{} << 2 << "Name=";
    QTest::newRow("UTF-16 connection.ini") << "utf16" << QStringList{} << 2 << "encoding UTF-16 LE is not supported";
    QTest::newRow("SSL value not 0, 1 or 2") << "bad ssl" << QStringList{} << 2 << "SSL= in";
    QTest::newRow("device list over the limit") << "too many devices" << QStringList{} << 2
                                                << "more than the limit of 9997 devices";
    QTest::newRow("huge table name cut in the message") << "huge table" << QStringList{} << 2
                                                        << "(1000000 characters)";
    QTest::newRow("missing table, oldest reading") << "missing table" << QStringList{"--out", "OUT"} << 4
                                                   << "brak_tabeli";
    QTest::newRow("missing table, period") << "missing table" << QStringList{"--last", "24h", "--out", "OUT"}
                                           << 4 << "brak_tabeli";
    // The rule of --check: a table without one of the 12 columns is an error, not a blank column.
    QTest::newRow("table without ALARM") << "no ALARM column" << QStringList{"--last", "7d", "--out", "OUT"} << 4
                                         << "table \"bez_alarmu\" lacks the column(s) ALARM";
    // The period surrounds the one reading in that table, so the scan is bound to meet the text in
    // DT.
    QTest::newRow("DT that is no date-time") << "bad DT" << QStringList{"--from", "2024-05-01 00:00:00", "--to",
                                                                        "2024-05-03 00:00:00", "--out", "OUT"}
                                             << 4 << "table \"dt_tekst\" holds a DT that is no date-time: \"2024-05-02 11:00:00\"";
    QTest::newRow("missing output folder") << "" << QStringList{"--out", "OUT/nie-ma"} << 5 << "nie-ma";
    // The file named plik is put into the output folder by failures() itself.
    QTest::newRow("output folder is a file") << "" << QStringList{"--out", "OUT/plik"} << 5
                                             << "names a file, not a folder";
    // A folder in which no file can be created, not even by root.
    QTest::newRow("output folder refuses files") << "" << QStringList{"--csv", "--out", "/proc/self"} << 5
                                                 << "/proc/self";
}

void OrvekReportTest::failures()
{
    QFETCH(QString, setupName);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, named);
    // A password that differs from the real one. It must not turn up in a message, and the same is
    // checked for the password of the test database.
    const QString secret = QStringLiteral("Tajne-Haslo-987");
    Setup setup;
    if (setupName == "no connection.ini")
        setup.writeConnectionIni = false;
    else if (setupName == "no device list")
        setup.deviceList = QByteArray();
    else if (setupName == "bad device list")
        setup.deviceList = "dev_enable;dev_group\n1;HALA\n";
    else if (setupName == "no active device") // only the inactive one
        setup.deviceList = QByteArray(DeviceListText).split('\n')[0] + '\n'
            + QByteArray(DeviceListText).split('\n')[3] + '\n';
    else if (setupName == "missing reports folder")
        setup.configIni = "[Reports]\nPath=" + setup.root.filePath("brak-folderu").toUtf8() + "\n";
    else if (setupName == "wrong password")
        setup.password = secret;
    else if (setupName == "no table")
        setup.table = QString();
    else if (setupName == "missing table")
        setup.table = QStringLiteral("brak_tabeli");
    else if (setupName == "no ALARM column") {
        setup.table = QStringLiteral("bez_alarmu");
        // The table is kept between rows and runs, so each statement can be repeated, and the rows
        // are copied only while it is empty. INSERT without a column list goes by position, so the
        // SELECT must follow the order of the remaining columns.
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bez_alarmu LIKE pomiary;"
                                  "ALTER TABLE bez_alarmu DROP COLUMN IF EXISTS ALARM;"
                                  "INSERT INTO bez_alarmu SELECT ID, DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI,"
                                  " ALARMI, EXCEEDII, ALARMII, TYPE FROM pomiary WHERE NOT EXISTS (SELECT 1 FROM bez_alarmu)"));
    } else if (setupName == "bad DT") {
        // Not the system locale's date form.
        setup.table = QStringLiteral("dt_tekst");
        // DT becomes a text column, so the server sends the value as text although it looks like a
        // date. The row is added only while the table is empty, which keeps the case the same when
        // it is repeated.
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dt_tekst LIKE pomiary;"
                                  "ALTER TABLE dt_tekst MODIFY DT VARCHAR(32) NULL;"
                                  "INSERT INTO dt_tekst (DT, SENSOR, VALUE) SELECT '2024-05-02 11:00:00', 'HALA_A1', 1"
                                  " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM dt_tekst)"));
    } else if (setupName == "unknown host")
        setup.host = QStringLiteral("nie-ma-takiego-serwera.invalid");
    else if (setupName == "refused")
        setup.host = QStringLiteral("127.0.0.1:1");
    else if (setupName == "no name")
        setup.name = QString();
    else if (setupName == "utf16")
        setup.utf16Connection = true;
    else if (setupName == "bad ssl")
        setup.extraDataBase = QStringLiteral("SSL=tak\n");
    else if (setupName == "huge table")
        setup.table = QString(1000000, QLatin1Char('t'));
    else if (setupName == "too many devices") {
        const QList<QByteArray> lines = QByteArray(DeviceListText).split('\n');
        setup.deviceList = lines[0] + '\n';
        // 9998 devices, N0 to N9997, one more than the limit of 9997. Each name is different, so
        // none of them can be dropped as a repetition.
        for (int i = 0; i < 9998; ++i)
            setup.deviceList += QByteArray(lines[1]).replace(";A1;", ";N" + QByteArray::number(i) + ";") + '\n';
    }
    setup.write(*m_db);
    // Written after write(), which creates the output folder. One row uses this file as an output
    // folder, and the last check of the test expects it to be the only file there.
    QVERIFY(writeFile(QDir(setup.outDir()).filePath("plik"), "x"));
    for (QString &argument : arguments)
        argument.replace(QLatin1String("OUT"), setup.outDir());

    const Run run = setup.run(arguments);
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    QCOMPARE(run.out, QStringList());
    // Exactly one line: the text ends with a newline and holds no other. Together with the size
    // limit below, this also catches a message that repeats the table name of a million characters
    // in full.
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, qPrintable(run.err.left(2000)));
    QVERIFY2(run.err.size() < 1000, qPrintable(run.err.left(2000)));
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    // English throughout, the texts of the layers below too.
    static const QRegularExpression polish(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]|Nie można|Brak "));
    QVERIFY2(!run.err.contains(polish), qPrintable(run.err));
    QVERIFY(!run.err.contains(secret));
    QVERIFY(!run.err.contains(m_db->password()));
    QCOMPARE(fileNames(setup.outDir()), QStringList{"plik"});
}

void OrvekReportTest::writeFailureListsFilesWrittenBefore_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("blocked"); // a folder of this name (with any stamp of the next minute) is in the way
    QTest::addColumn<QStringList>("listed");

    // What is on disk when the blocked file fails depends on the writing order: A1, A2, the
    // summary, then the reports. A block at A2 therefore leaves A1's file, and a block at the
    // first report leaves all three CSV files.
    const QStringList csv{"data_HALA_A1_", "data_HALA_A2_"};
    QTest::newRow("device csv") << QStringList{"--csv"} << "data_HALA_A2_%1.csv" << QStringList{"data_HALA_A1_"};
    QTest::newRow("summary csv") << QStringList{"--csv"} << "data_all_%1.csv" << csv;
    QTest::newRow("sensor report") << QStringList{} << "report001_%1.pdf" << csv + QStringList{"data_all_"};
}

void OrvekReportTest::writeFailureListsFilesWrittenBefore()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, blocked);
    QFETCH(QStringList, listed);
    Setup setup;
    setup.write(*m_db);
    const QDir out(setup.outDir());
    const QDateTime now = naiveNow();
    // Folders for 62 seconds, from 2 before now to 59 after, because the second in which the
    // program takes its stamp is not known in advance. A file cannot take the place of a folder of
    // the same name.
    for (int s = -2; s < 60; ++s)
        QVERIFY(out.mkdir(blocked.arg(FileTimeStamp(now.addSecs(s)))));

    const Run run = setup.run(arguments + QStringList{"--last", "7d", "--out", setup.outDir()});
    QVERIFY2(run.status == 5, qPrintable(describe(run)));
    // The part of the pattern before the percent sign, for example data_HALA_A2_, must be in the
    // message, so that it names the file that failed.
    QVERIFY2(run.err.count('\n') == 1 && run.err.contains(blocked.section('%', 0, 0)), qPrintable(run.err));
    QCOMPARE(run.out.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        QVERIFY2(QFileInfo(run.out[i]).fileName().startsWith(listed[i]), qPrintable(run.out[i]));
        QVERIFY(QFileInfo(run.out[i]).isFile());
    }
    // fileNames() leaves folders out, so the 62 blocking folders do not count here.
    QCOMPARE(fileNames(setup.outDir()).size(), listed.size()); // nothing after the failure
}

// Decimal texts in the device list, config.ini and a text VALUE column, read with the C
// library set to pl_PL as QCoreApplication sets it from LANG: the fractions survive.
void OrvekReportTest::decimalTextsUnderPolishSystemLocale()
{
    {
        // Only tests whether the locale can be set at all; the previous one is back at the end of
        // this block. Without the locale the program would not run with a decimal comma, and the
        // test would prove nothing.
        const test::ScopedCLibraryLocale polish("pl_PL.UTF-8");
        QVERIFY2(polish.ok(), "pl_PL.UTF-8 is not generated (scripts/setup does it)");
    }
    m_db->createMeasurementTable(QStringLiteral("pomiary_tekst"));
    // As text the column hands over the decimal comma or point exactly as it was inserted, so
    // reading the number is left to the program.
    m_db->exec(QStringLiteral("ALTER TABLE pomiary_tekst MODIFY VALUE VARCHAR(32) NULL"));
    m_db->exec(QStringLiteral(
        "INSERT INTO pomiary_tekst (DT, SENSOR, VALUE, UNIT) VALUES"
        " ('2024-04-01 10:00:00', 'LOK_T1', '21,5', '°C'),"
        " ('2024-04-01 11:00:00', 'LOK_T1', '-0.25', '°C'),"
        " ('2024-04-01 12:00:00', 'LOK_T1', '6,125', '°C')"));

    Setup setup;
    setup.table = QStringLiteral("pomiary_tekst");
    // The thresholds mix both separators, 1.5 and 12.5 with a point and 0,5 and 7,5 with a comma;
    // the checks below expect all four to be read with their fractions.
    setup.deviceList =
        QByteArray(DeviceListText).left(QByteArray(DeviceListText).indexOf('\n') + 1)
        + "1;LOK;T1;Temperatura;NULL;NULL;10.0.0.1;502;TCP;1;3;100;float;2;1.5;0,5;12.5;-;-;7,5;0;10;temp;°C;#FF0000;\n";
    setup.configIni = "[Chart]\nMin=5,5\nMax=6,5\nScale=1\n[Reports]\nAllCharts=1\n";
    setup.write(*m_db);
    const Run run = setup.run({"--csv", "--sensor-report", "--from", "2024-04-01 00:00:00", "--to",
                               "2024-04-02 00:00:00", "--out", setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 3, qPrintable(describe(run)));

    // Grid: "21,5" read in full; "-0.25" is no number under a comma locale (empty cell).
    const QByteArray grid = fileBytes(run.out[0]);
    // The device has two decimals: 21,5 becomes 21,50 and 6,125 becomes 6,13. A reader that
    // stopped at the comma would give 21,00 and 6,00.
    QVERIFY2(grid.contains("\"21,50\";"), grid.constData());
    QVERIFY2(grid.contains("\"6,13\";"), grid.constData());
    QVERIFY2(!grid.contains("-0") && !grid.contains("\"0,00\""), grid.constData());
    // Summary: the thresholds, and statistics over 21,5 and 6,125.
    const QByteArray summary = fileBytes(run.out[1]);
    // Two values count, as -0.25 was not read as a number. Their minimum is 6,13 and their maximum
    // 21,50; the mean is (21.5 + 6.125) / 2 = 13.8125, shown as 13,81, and the range is 21.5 -
    // 6.125 = 15.375, shown as 15,38.
    for (const char *piece : {"\"2\";\"6,13\";\"21,50\";\"13,81\";\"15,38\";", "\"1,50\";\"0,50\";\"12,50\";",
                              "\"7,50\";"})
        QVERIFY2(summary.contains(piece), qPrintable(QString::fromLatin1(summary) + "\nmissing: " + piece));

    if (!test::PdfProbe::toolsAvailable())
        return;
    const QString report = test::PdfProbe::text(run.out[2], 1);
    const std::pair<const char *, const char *> labels[] = {
        {"Próg górny 1", "12,50"}, {"Histereza 1 +/-", "0,50"}, {"Próg dolny 1", "1,50"}, {"Próg górny 2", "7,50"}};
    for (const auto &[label, value] : labels) {
        // Takes the text between the label and the end of its line, so each value is checked
        // beside its own label and not merely somewhere on the page.
        const QString line = report.section(QString::fromUtf8(label), 1, 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(line.trimmed().startsWith(QLatin1String(value)), qPrintable(QString::fromUtf8(label) + ": " + line + '\n' + report));
    }
    // config.ini's axis 5,5 .. 6,5.
    const QList<double> ticks = test::PdfProbe::sensorAxisTicks(run.out[2], 1);
    QVERIFY2(ticks.size() >= 3, qPrintable(test::PdfProbe::textIn(run.out[2], 1, 37, 79, 60, 449)));
    // The first tick must lie just above 5.5 and the last just below 6.5. An axis cut down to
    // whole numbers, 5 to 6, would fail at both ends.
    QVERIFY2(ticks.first() >= 5.5 && ticks.first() < 5.9 && ticks.last() <= 6.5 && ticks.last() > 6.1,
             qPrintable(test::PdfProbe::textIn(run.out[2], 1, 37, 79, 60, 449)));
}

void OrvekReportTest::writeFailureGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("limit");
    // Two words split at the space: the option to run with, and the beginning of the file name
    // that the message must contain.
    QTest::addColumn<QString>("output");  // the option and the file name that fails
    QTest::addColumn<int>("code"); // errno whose text, in the run's locale or in English, is the reason
    QTest::newRow("report on a full filesystem") << "tmpfs" << "--sensor-report report001_" << ENOSPC;
    QTest::newRow("report over the file size limit") << "rlimit" << "--sensor-report report001_" << EFBIG;
    QTest::newRow("csv over the file size limit") << "rlimit" << "--csv data_HALA_A1_" << EFBIG;
    // A path of over 4,000 characters: the message names it cut short and still ends with why.
    QTest::newRow("csv into a folder of a path too long") << "long path" << "--csv data_HALA_A1_" << ENAMETOOLONG;
}

void OrvekReportTest::writeFailureGivesTheSystemsReason()
{
    QFETCH(QString, limit);
    QFETCH(QString, output);
    QFETCH(int, code);
    QStringList reasons;
    // The system's text is accepted in either language. A locale that is not installed makes
    // newlocale() return null and is passed over, and the check further down requires that at
    // least one text was found.
    for (const char *name : {"pl_PL.UTF-8", "C"}) {
        if (const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr))) {
            const QString text = QString::fromUtf8(strerror_l(code, locale));
            if (!text.isEmpty())
                reasons << text;
            freelocale(locale);
        }
    }
    Setup setup;
    setup.write(*m_db);
    QString out = setup.outDir();
    if (limit == u"tmpfs") {
        // A 16 KB filesystem mounted over the output folder, seen only by the program.
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("no mount namespace here (needs root)");
        // The shell takes the word after the script as its own name and the folder as $1, mounts
        // over that folder, drops it with shift and replaces itself with the program. The exit
        // status is therefore the program's own, and the mount disappears together with its
        // namespace.
        setup.wrapper = QStringList{QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
                                    QStringLiteral("-c"),
                                    QStringLiteral("mount -t tmpfs -o size=16k orvek-full \"$1\" && shift && exec \"$@\""),
                                    QStringLiteral("sh"), setup.outDir()};
    } else if (limit == u"long path") {
        // The folder itself just fits the system's limit of 4,095 bytes; its files do not.
        while (out.size() < 4080)
            out += QLatin1Char('/') + QString(std::min<qsizetype>(200, 4080 - out.size()), QLatin1Char('k'));
        // The loop ends at 4080 or 4081 characters, in pieces of at most 200 because a single name
        // may not exceed 255 bytes. A file name such as data_HALA_A1_ with stamp and suffix adds
        // 33 with its slash, about 4114 in all and over the limit.
        QVERIFY(QDir().mkpath(out));
    } else {
        setup.childModifier = [] {
            // Exceeding the file size limit raises SIGXFSZ, which ends the process by default.
            // With the signal ignored, the write fails with EFBIG instead and the program can
            // report it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{200, 200};
            setrlimit(RLIMIT_FSIZE, &size);
        };
    }
    const Run run = setup.run({output.section(u' ', 0, 0), QStringLiteral("--last"), QStringLiteral("7d"),
                               QStringLiteral("--out"), out});
    QVERIFY2(run.status == 5, qPrintable(describe(run)));
    QVERIFY2(run.err.contains(output.section(u' ', 1)), qPrintable(run.err));
    QVERIFY2(run.err.startsWith(QLatin1String("orvek-report: cannot write \"")), qPrintable(run.err));
    QVERIFY2(run.err.size() < 1000 && run.err.count(u'\n') == 1, qPrintable(run.err));
    QVERIFY(!reasons.isEmpty());
    // The one line ends with the reason.
    QVERIFY2(std::any_of(reasons.begin(), reasons.end(), [&](const QString &r) { return run.err.trimmed().endsWith(r); }),
             qPrintable(run.err + reasons.join(u'|')));
    QVERIFY2(!run.err.contains(QLatin1String("Unknown error")), qPrintable(run.err));
    QCOMPARE(run.out, QStringList());
    // In the long path case the files would lie deep below this folder; what is checked here is
    // that nothing was put directly into it.
    QCOMPARE(fileNames(setup.outDir()), QStringList()); // no cut file left behind
}

void OrvekReportTest::skippedAndRepeatedDeviceLinesAreNamed()
{
    Setup setup;
    const QList<QByteArray> lines = QByteArray(DeviceListText).split('\n');
    // Lines 2 and 3 valid, 4 with a bad colour, 5 repeats line 2, 6 inactive.
    setup.deviceList = lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n'
        + QByteArray(lines[2]).replace("#0080FF", "#ZZ0000").replace(";A2;", ";A9;") + '\n' + lines[1] + '\n'
        + lines[3] + '\n';
    setup.write(*m_db);
    const Run run = setup.run({QStringLiteral("--csv"), QStringLiteral("--last"), QStringLiteral("7d"),
                               QStringLiteral("--out"), setup.outDir()});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    const QStringList warnings = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The bad colour and the repetition give one warning each. The inactive line gives none, as it
    // is an ordinary entry.
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings[0].contains(QLatin1String("line 4 skipped: dev_val_color")), qPrintable(warnings[0]));
    QVERIFY2(warnings[1].contains(QLatin1String("line 5: device \"HALA_A1\" is already on line 2")),
             qPrintable(warnings[1]));
    QVERIFY(!run.out.isEmpty()); // the run goes on
}

// The stamp of each of `runs`' files (all must share one), or an empty text.
QString runStamp(const QStringList &paths)
{
    QString stamp;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).completeBaseName();
        // Everything from the date onwards, so a suffix stays part of the stamp:
        // data_HALA_A1_20240601_120000~2 gives 20240601_120000~2. The index found is that of the
        // underscore, hence the + 1.
        const QString own = name.mid(name.indexOf(QRegularExpression(QStringLiteral("_\\d{8}_\\d{6}"))) + 1);
        // Files with different stamps give a null text, which the callers' checks do not accept.
        if (!stamp.isEmpty() && own != stamp)
            return QString();
        stamp = own;
    }
    return stamp;
}

// Another run that still writes holds its stamp: a run in the same second takes its own
// ("~2") and never writes into the other's files.
void OrvekReportTest::runHoldingTheStampIsNotJoined()
{
    Setup setup;
    setup.write(*m_db);
    // The objects stay in the vector until the test ends, so the stamps are held for the whole run
    // of the program. The range covers 62 seconds because the second in which the program starts
    // is not known.
    std::vector<OutputStamp> other; // the stamps of every second the run may start in
    const QDateTime now = naiveNow();
    for (int s = -2; s < 60; ++s)
        other.push_back(OutputStamp::reserve(setup.outDir(), now.addSecs(s), [](const QString &) { return QStringList{}; }));
    const Run run = setup.run({"--csv", "--sensor-report", "--last", "7d", "--out", setup.outDir()});
    QVERIFY2(run.status == 0 && run.out.size() == 4, qPrintable(describe(run)));
    const QString stamp = runStamp(run.out);
    QVERIFY2(stamp.endsWith(QLatin1String("~2")), qPrintable(run.out.join(u'\n')));
    QCOMPARE(fileNames(setup.outDir()).size(), 4);
}

// Two processes started together: each writes and lists only its own files, all with one stamp.
void OrvekReportTest::twoRunsInTheSameSecond()
{
    // Two processes may fall into different seconds, which would not show the clash. Up to five
    // attempts are made, each with new folders; the first with a common second ends the test, and
    // without one it is skipped.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Setup setup;
        setup.write(*m_db);
        Run runs[2];
        // Each thread stores into its own element of the array, and the setup is not changed while
        // both run. The results are read only after join().
        std::thread second([&] { runs[1] = setup.run({"--csv", "--last", "7d", "--out", setup.outDir()}); });
        runs[0] = setup.run({"--csv", "--summary-report", "--last", "7d", "--out", setup.outDir()});
        second.join();
        for (const Run &run : runs)
            QVERIFY2(run.status == 0, qPrintable(describe(run)));
        const QString stamps[2] = {runStamp(runs[0].out), runStamp(runs[1].out)};
        QVERIFY2(!stamps[0].isEmpty() && !stamps[1].isEmpty() && stamps[0] != stamps[1],
                 qPrintable(runs[0].out.join(u'\n') + u'\n' + runs[1].out.join(u'\n')));
        QCOMPARE(runs[0].out.size(), 4);
        QCOMPARE(runs[1].out.size(), 3);
        // Four files of the first run and three of the second. A smaller number would mean that
        // one run had overwritten a file of the other.
        QCOMPARE(fileNames(setup.outDir()).size(), 7);
        // The first 15 characters are the second without a suffix, so 20240601_120000 and
        // 20240601_120000~2 count as the same second.
        if (stamps[0].left(15) == stamps[1].left(15))
            return; // the same second, and still apart
    }
    QSKIP("the two runs never started in the same second");
}

void OrvekReportTest::messagesFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // on stderr, or on stdout when the status is 0
    QTest::newRow("help, Polish") << "pl_PL.UTF-8" << QStringList{"--help"} << 0 << "Użycie: orvek-report [opcje]";
    QTest::newRow("help, C") << "C" << QStringList{"--help"} << 0 << "Usage: orvek-report [options]";
    QTest::newRow("help, English") << "en_US.UTF-8" << QStringList{"--help"} << 0 << "Exit status:";
    QTest::newRow("Qt's own parser, Polish") << "pl_PL.UTF-8" << QStringList{"--pdf"} << 2
                                             << "orvek-report: Nieznana opcja \"pdf\". (zobacz orvek-report --help)";
    QTest::newRow("an error, Polish") << "pl_PL.UTF-8" << QStringList{"--out", "/nie/ma/folderu"} << 5
                                      << "orvek-report: folder wyjściowy nie istnieje: \"/nie/ma/folderu\"";
    QTest::newRow("an error, English") << "C.UTF-8" << QStringList{"--out", "/nie/ma/folderu"} << 5
                                       << "orvek-report: output folder does not exist: \"/nie/ma/folderu\"";
    QTest::newRow("temporary file, Polish") << "pl_PL.UTF-8" << QStringList{"--temp", "/nie/ma", "--out", "OUT"} << 5
                                            << "orvek-report: nie można zapisać pliku tymczasowego \"/nie/ma/.orvek-period-";
    QTest::newRow("check, Polish: the prefixes stay") << "pl_PL.UTF-8" << QStringList{"--check", "--out", "OUT"} << 0
                                                      << "ok: lista urządzeń: 2 urządzenia, pominięto 1 nieaktywny wiersz";
    QTest::newRow("check, Polish plural") << "pl_PL.UTF-8" << QStringList{"--check", "--out", "OUT"} << 0
                                          << "konfiguracja nadaje się do użycia (1 ostrzeżenie)";
    QTest::newRow("a run, Polish: the paths as ever") << "pl_PL.UTF-8" << QStringList{"--summary-report", "--out", "OUT"}
                                                      << 0 << "OUT/report002_";
}

// Messages in Polish under a Polish locale, in English otherwise; the exit status, the
// findings' prefixes and the printed paths the same in both.
void OrvekReportTest::messagesFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    Setup setup;
    setup.locale = locale;
    // Leaves LANGUAGE unset. Otherwise the default of this Setup would keep the messages in
    // English under a Polish locale.
    setup.language.clear();
    setup.write(*m_db);
    for (QString &argument : arguments)
        argument.replace(QLatin1String("OUT"), setup.outDir());
    // The expected text may contain the output folder too, as the row with the printed report path
    // does.
    said.replace(QLatin1String("OUT"), setup.outDir());
    const Run run = setup.run(arguments);
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    const QString text = status == 0 ? run.out.join(u'\n') : run.err;
    QVERIFY2(text.contains(said), qPrintable(describe(run)));
}

void OrvekReportTest::check_data()
{
    QTest::addColumn<QString>("setupName");
    QTest::addColumn<int>("status");
    // check() looks for each piece behind the end of the one before, so the order in a row is part
    // of what is tested; lines in between are allowed.
    QTest::addColumn<QStringList>("lines"); // pieces of lines on stdout, in this order

    QTest::newRow("usable") << "" << 0
                            << QStringList{"ok: connection.ini", "ok: device list: 2 device(s), 1 inactive",
                                           "ok: connected to", "link not encrypted", "ok: table \"pomiary\" has the 12 columns",
                                           "ok: an index on (SENSOR, DT) exists", "warning: no index starting with DT",
                                           "CREATE INDEX DT ON `pomiary` (DT);", "configuration usable (1 warning(s))"};
    QTest::newRow("both indexes") << "both indexes" << 0
                                  << QStringList{"ok: an index on (SENSOR, DT) exists", "ok: an index starting with DT exists",
                                                 "configuration usable (0 warning(s))"};
    QTest::newRow("no index: the statement that creates it")
        << "no index" << 0
        << QStringList{"ok: table \"bez_indeksu\" has the 12 columns",
                       "warning: no index on (SENSOR, DT)", "CREATE INDEX SENSOR_DT ON `bez_indeksu` (SENSOR, DT);",
                       "warning: no index starting with DT", "CREATE INDEX DT ON `bez_indeksu` (DT);",
                       "configuration usable (2 warning(s))"};
    QTest::newRow("missing columns") << "few columns" << 4
                                     << QStringList{"error: table \"malo_kolumn\" lacks the column(s) UNIT, VALUETYPE, RSSI",
                                                    "1 error(s)"};
    QTest::newRow("missing table") << "missing table" << 4
                                   << QStringList{"ok: connected to", "error: table \"brak_tabeli\"", "exit status 4"};
    QTest::newRow("wrong password") << "wrong password" << 3
                                    << QStringList{"ok: device list", "error: database: cannot connect", "Access denied"};
    QTest::newRow("what the INI rules pass over in silence")
        << "ini warnings" << 0
        << QStringList{"ok: connection.ini",
                       "warning: connection.ini line 7: Table= again in [DataBase] (first on line 6)",
                       "warning: connection.ini line 8: section [DataBase] again (first on line 1)",
                       "warning: connection.ini holds the database password and every user can read it (mode 644)",
                       "warning: config.ini line 2: Refresh=\"2s\" is not a whole number; the default 5 applies",
                       "warning: config.ini line 4: Min=\"0.5\" is not a number with the decimal separator ','; "
                       "the default 0 applies",
                       "configuration usable (5 warning(s))"};
    // In VALUE, 1e300 and -1e39 lie beyond the range and 3e38 just within it, which makes two
    // cells; in EXCEEDI only -1e39 does. The table has an index on DT, so no index warning is
    // added to the two.
    QTest::newRow("numbers a float cannot hold, counted")
        << "out of range" << 0
        << QStringList{"ok: table \"poza_zakresem\" has the 12 columns",
                       "warning: 2 cell(s) of VALUE hold a number beyond ±3.4e38 or infinite; they are read as "
                       "no value, as NULL",
                       "warning: 1 cell(s) of EXCEEDI", "configuration usable (2 warning(s))"};
    QTest::newRow("device list lines and missing name")
        << "bad lines, no name" << 2
        << QStringList{"error: configuration: no database name (Name=)", "warning: device list line 5 skipped: has 3 fields",
                       "ok: output folder", "1 error(s), 1 warning(s); exit status 2"};
}

void OrvekReportTest::check()
{
    QFETCH(QString, setupName);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    const QString secret = QStringLiteral("Tajne-Haslo-55");
    Setup setup;
    if (setupName == "no index") {
        setup.table = QStringLiteral("bez_indeksu");
        // CREATE TABLE ... AS SELECT copies the columns but no index, and WHERE 0 leaves the table
        // without rows.
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bez_indeksu AS SELECT * FROM pomiary WHERE 0"));
    } else if (setupName == "both indexes") {
        setup.table = QStringLiteral("oba_indeksy");
        // LIKE copies the existing indexes, and the one on DT is added to them. Another case
        // creates the same table, hence the conditions in both statements.
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS oba_indeksy LIKE pomiary;"
                                  "ALTER TABLE oba_indeksy ADD KEY IF NOT EXISTS dt (DT)"));
    } else if (setupName == "few columns") {
        setup.table = QStringLiteral("malo_kolumn");
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS malo_kolumn (DT DATETIME, SENSOR VARCHAR(50), "
                                  "VALUE DOUBLE, KEY (SENSOR, DT))"));
    } else if (setupName == "missing table") {
        setup.table = QStringLiteral("brak_tabeli");
    } else if (setupName == "wrong password") {
        setup.password = secret;
    } else if (setupName == "out of range") {
        setup.table = QStringLiteral("poza_zakresem");
        // Built anew each time, because the expected warnings contain exact numbers of cells.
        m_db->exec(QStringLiteral("DROP TABLE IF EXISTS poza_zakresem; CREATE TABLE poza_zakresem LIKE pomiary;"
                                  "ALTER TABLE poza_zakresem ADD KEY dt (DT);"
                                  "INSERT INTO poza_zakresem (DT, SENSOR, VALUE, EXCEEDI) VALUES"
                                  " ('2024-03-01 10:00:00', 'HALA_A1', 1e300, -1e39), ('2024-03-01 10:00:01', 'HALA_A1', -1e39, 1),"
                                  " ('2024-03-01 10:00:02', 'HALA_A1', 3e38, NULL)"));
    } else if (setupName == "ini warnings") {
        setup.table = QStringLiteral("oba_indeksy");
        setup.extraDataBase = QStringLiteral("Table=pomiary\n[DataBase]\nPassword=\n");
        // Adds read access for group and others to the owner's read and write access, which is
        // mode 644.
        setup.connectionPermissions |= QFile::ReadGroup | QFile::ReadOther;
        setup.configIni = "[View]\nRefresh=2s\n[Chart]\nMin=0.5\n";
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS oba_indeksy LIKE pomiary;"
                                  "ALTER TABLE oba_indeksy ADD KEY IF NOT EXISTS dt (DT)"));
    } else if (setupName == "bad lines, no name") {
        setup.name = QString();
        setup.deviceList = QByteArray(DeviceListText) + "1;HALA;X\n";
    }
    setup.write(*m_db);
    // run() would create this folder itself. Made here first, it belongs to the state taken below
    // and is not seen as something the check wrote.
    QDir(setup.root.path()).mkpath(QStringLiteral("cwd"));
    const QMap<QString, QByteArray> before = folderState(setup.root.path());

    const Run run = setup.run({QStringLiteral("--check"), QStringLiteral("--out"), setup.outDir()});
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    // The findings go to stdout, errors included, so stderr has to stay empty even when the status
    // is not 0.
    QCOMPARE(run.err, QString());
    const QString out = run.out.join(QLatin1Char('\n'));
    qsizetype from = 0;
    for (const QString &piece : lines) {
        // Searching from the end of the last match keeps the order and stops one line of output
        // from satisfying two pieces.
        const qsizetype at = out.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(piece, out)));
        from = at + piece.size();
    }
    QVERIFY(!out.contains(secret));
    QVERIFY(!out.contains(m_db->password()));
    QCOMPARE(folderState(setup.root.path()), before); // nothing written
}

// 40,000 readings of A1 on 2024-06-01, about 2.3 MB in the temporary file: more than one
// block of it, and more than a 1 MB file system holds. The index on DT gives the server's
// estimate of a period.
const QStringList LargePeriod{QStringLiteral("--from"), QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("--to"),
                              QStringLiteral("2024-06-02 00:00:00")};

void OrvekReportTest::createLargeTable()
{
    // Several tests and rows need this table, so it is filled on the first call only. The count
    // comes back as text and is compared with "1".
    if (m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                                    " AND TABLE_NAME = 'pomiary_duze'")) == u"1")
        return;
    m_db->createMeasurementTable(QStringLiteral("pomiary_duze"));
    // seq_0_to_39999 is a virtual table of MariaDB's sequence engine. One reading a second from
    // midnight ends at 11:06:39, well inside LargePeriod. ANALYZE refreshes the statistics on
    // which the server bases its row estimates.
    m_db->exec(QStringLiteral("ALTER TABLE pomiary_duze ADD KEY dt (DT);"
                              "INSERT INTO pomiary_duze (DT, SENSOR, VALUE, UNIT) SELECT '2024-06-01 00:00:00'"
                              " + INTERVAL seq SECOND, 'HALA_A1', seq / 8, '°C' FROM seq_0_to_39999;"
                              "ANALYZE TABLE pomiary_duze"));
}

// A small file system mounted over `folder`, seen only by the program.
QStringList smallFileSystemOver(const QString &folder, const QString &size)
{
    // The list ends with the folder, which the script mounts over and then shifts off;
    // Setup::run() appends the program and its arguments behind it.
    return {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o size=%1 orvek-small \"$1\" && shift && exec \"$@\"").arg(size),
            QStringLiteral("sh"), folder};
}

// The system's text of an errno, in Polish and in English (the runs read messages in
// either).
QStringList errnoTexts(int code)
{
    QStringList texts;
    for (const char *name : {"pl_PL.UTF-8", "C"}) {
        // A locale that is not installed is left out. Should both be missing, the list is empty
        // and the callers' any_of() is false, so the test fails and does not pass unnoticed.
        if (const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr))) {
            texts << QString::fromUtf8(strerror_l(code, locale));
            freelocale(locale);
        }
    }
    return texts;
}

bool mountNamespaces()
{
    // Tries out the very command the wrappers use. Any result but 0 counts as no, including an
    // unshare that is not installed or lacks the rights.
    return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) == 0;
}

void OrvekReportTest::temporaryFileBesideTheOutput_data()
{
    QTest::addColumn<bool>("tempOption");
    QTest::newRow("in the output folder") << false;
    QTest::newRow("in --temp DIR") << true;
}

// The system's temporary folder is never used: with it unusable the run goes through, its
// file holds more than a block per device, and it is gone after the run.
void OrvekReportTest::temporaryFileBesideTheOutput()
{
    QFETCH(bool, tempOption);
    createLargeTable();
    Setup setup;
    setup.table = QStringLiteral("pomiary_duze");
    // Points the usual temporary folder at a place where no file can be created, so a run that
    // relied on it would fail.
    setup.environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc/self"));
    setup.write(*m_db);
    const QString temp = setup.root.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    QStringList arguments = LargePeriod + QStringList{QStringLiteral("--csv"), QStringLiteral("--out"), setup.outDir()};
    if (tempOption)
        arguments << QStringLiteral("--temp") << temp;
    const Run run = setup.run(arguments);
    // Three files although the table has no reading of A2; that device still gets its file.
    QVERIFY2(run.status == 0 && run.out.size() == 3, qPrintable(describe(run)));
    QCOMPARE(fileBytes(run.out[0]).count('\n'), 40001); // the header and every reading
    // Hidden entries have to be listed here, because the name of the temporary file starts with
    // .orvek-period- and an ordinary listing would miss it.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(temp).entryList(everything), QStringList());
    QCOMPARE(QDir(setup.outDir()).entryList(everything).size(), 3);
}

// An hour of the large table fits in 1 MB, though the table does not.
void OrvekReportTest::temporaryFileEstimateIsThePeriods()
{
    if (!mountNamespaces())
        QSKIP("no mount namespace here (needs root)");
    createLargeTable();
    Setup setup;
    setup.table = QStringLiteral("pomiary_duze");
    setup.write(*m_db);
    setup.wrapper = smallFileSystemOver(setup.outDir(), QStringLiteral("1m"));
    // The hour holds 3,600 of the 40,000 readings, roughly 0.2 of the 2.3 MB. An estimate made for
    // the whole table would refuse this run for lack of space.
    const Run run = setup.run({"--csv", "--from", "2024-06-01 00:00:00", "--to", "2024-06-01 00:59:59", "--out",
                               setup.outDir()});
    // Only the printed paths are checked. The files were written to the mounted file system, which
    // is gone once the program has ended.
    QVERIFY2(run.status == 0 && run.out.size() == 3 && run.err.isEmpty(), qPrintable(describe(run)));
}

void OrvekReportTest::temporaryFileFailures_data()
{
    QTest::addColumn<QString>("where");   // "tmpfs FOLDER SIZE", "rlimit", or the folders as they are
    QTest::addColumn<bool>("twice");      // A1 listed twice: its readings go twice into the file
    QTest::addColumn<QString>("tempDir"); // --temp, or empty
    QTest::addColumn<QString>("said");    // the line starts so
    QTest::addColumn<QString>("named");   // ...and names this folder
    QTest::addColumn<int>("reason");      // errno whose text ends the line, 0: none

    // Said at once, before the scan: a failure in the scan would end with ENOSPC.
    QTest::newRow("short of free space in the output folder")
        << "tmpfs OUT 1m" << false << "" << "not enough free space for the temporary file in" << "OUT" << 0;
    QTest::newRow("short of free space in --temp")
        << "tmpfs TEMP 1m" << false << "TEMP" << "not enough free space for the temporary file in" << "TEMP" << 0;
    // The limit is 512 KB and the period needs about 2.3 MB, so the file is created and fails
    // while it is being filled.
    QTest::newRow("temporary file over the file size limit")
        << "rlimit" << false << "TEMP" << "cannot write the temporary file" << "TEMP/.orvek-period-" << EFBIG;
    // No file can be created there, not even by root.
    QTest::newRow("--temp refuses files") << "" << false << "/proc/self" << "cannot write the temporary file"
                                          << "/proc/self/.orvek-period-" << 0;
    QTest::newRow("--temp does not exist") << "" << false << "TEMP/nie-ma" << "cannot write the temporary file"
                                           << "TEMP/nie-ma/.orvek-period-" << ENOENT;
    // The estimate passes (each reading once), the file system fills up during the scan.
    QTest::newRow("temporary file fills a small file system")
        << "tmpfs TEMP 3m" << true << "TEMP" << "cannot write the temporary file" << "TEMP/.orvek-period-" << ENOSPC;
}

// Exit 5, one line naming the file or folder and the reason, never a query failure.
void OrvekReportTest::temporaryFileFailures()
{
    QFETCH(QString, where);
    QFETCH(bool, twice);
    QFETCH(QString, tempDir);
    QFETCH(QString, said);
    QFETCH(QString, named);
    QFETCH(int, reason);
    createLargeTable();
    Setup setup;
    setup.table = QStringLiteral("pomiary_duze");
    // Adds the line of A1 once more, under the same name as the first.
    if (twice)
        setup.deviceList += QByteArray(DeviceListText).split('\n')[1] + '\n';
    setup.write(*m_db);
    const QString temp = setup.root.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    // Works on a copy of the text and puts the folders of this run in place of TEMP and OUT, which
    // the data rows use because the real paths are not known there.
    auto place = [&](QString text) {
        return text.replace(QLatin1String("TEMP"), temp).replace(QLatin1String("OUT"), setup.outDir());
    };
    if (where.startsWith(u"tmpfs")) {
        if (!mountNamespaces())
            QSKIP("no mount namespace here (needs root)");
        setup.wrapper = smallFileSystemOver(place(where.section(u' ', 1, 1)), where.section(u' ', 2, 2));
    } else if (where == u"rlimit") {
        setup.childModifier = [] {
            // As with the other limits, the ignored signal turns an overlong write into an EFBIG
            // error. Here 512 KB are allowed, so the program gets as far as filling its temporary
            // file.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{512 * 1024, 512 * 1024};
            setrlimit(RLIMIT_FSIZE, &size);
        };
    }
    QStringList arguments = LargePeriod + QStringList{QStringLiteral("--sensor-report"), QStringLiteral("--out"),
                                                      setup.outDir()};
    if (!tempDir.isEmpty())
        arguments << QStringLiteral("--temp") << place(tempDir);
    const Run run = setup.run(arguments);
    QVERIFY2(run.status == 5, qPrintable(describe(run)));
    // The repeated device's warning comes first.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    // With the device listed twice, the warning about the repetition is a line of its own, and the
    // failure must then be the second and last.
    QVERIFY2(run.err.endsWith(u'\n') && lines.size() == (twice ? 2 : 1), qPrintable(run.err));
    const QString failure = lines.last();
    QVERIFY2(failure.startsWith(QStringLiteral("orvek-report: ") + said), qPrintable(run.err));
    QVERIFY2(failure.contains(place(named)), qPrintable(run.err));
    // The error occurs while query results are being stored, but it has to be reported as a file
    // problem and not as a failed query.
    QVERIFY2(failure.size() < 1000 && !failure.contains(QLatin1String("query")), qPrintable(run.err));
    // Rows with 0 leave the system's text open and check only the beginning of the line and the
    // folder.
    if (reason != 0) {
        const QStringList texts = errnoTexts(reason);
        QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return failure.endsWith(t); }),
                 qPrintable(run.err + texts.join(u'|')));
    }
    QCOMPARE(run.out, QStringList());
    QCOMPARE(QDir(setup.outDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}


void OrvekReportTest::serverLostMidRun_data()
{
    QTest::addColumn<bool>("secondServer");
    QTest::addColumn<int>("status");
    QTest::newRow("list: runs again on the next") << true << 0;
    QTest::newRow("alone: query failed") << false << 4;
}

// The server drops the link while the scan runs (slowly, through a view): with a second
// server in Host the run starts again there and ends well, listing each file once;
// without one it ends with the query's exit status.
void OrvekReportTest::serverLostMidRun()
{
    QFETCH(bool, secondServer);
    QFETCH(int, status);
    // SLEEP() returns 0 when it is not interrupted, so each row passes the condition but costs 0.3
    // seconds. If all eight rows are tested, the scan takes about 2.4 seconds, which leaves room
    // for the cut after 1.2.
    m_db->exec(QStringLiteral("CREATE OR REPLACE VIEW wolna_cli AS SELECT * FROM pomiary WHERE SLEEP(0.3) = 0"));
    test::FaultRelay relay(quint16(m_db->port()));
    Setup setup;
    setup.table = QStringLiteral("wolna_cli");
    // The relay comes first and leads to the same server as the second entry. Only the link
    // through the relay is cut, so the second attempt finds the same data.
    setup.host = secondServer ? relay.host() + u',' + m_db->host() : relay.host();
    setup.write(*m_db);
    std::thread cut([&relay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        relay.reset();
    });
    const Run run = setup.run({QStringLiteral("--from"), QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("--csv"),
                               QStringLiteral("--out"), setup.outDir()});
    // Joined before the first check: a QVERIFY may return from the test, and destroying a thread
    // that is still joinable ends the whole process. The thread also uses the relay, which must
    // outlive it.
    cut.join();
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    if (!secondServer) {
        QVERIFY2(run.err.contains(QStringLiteral("Lost connection")), qPrintable(describe(run)));
        return;
    }
    QVERIFY2(run.err.contains(QStringLiteral("failed during the run")), qPrintable(describe(run)));
    QVERIFY(run.err.contains(QStringLiteral("running again from the start on the next server")));
    // Files of the attempt that broke off must be neither listed nor left behind, so the list and
    // the folder have to match. The set below makes sure that no path was printed twice.
    QCOMPARE(run.out.size(), fileNames(setup.outDir()).size());
    QCOMPARE(QSet<QString>(run.out.begin(), run.out.end()).size(), run.out.size());
}

// 150 devices of 20 readings each: reports of enough pages to be drawn in parts.
void OrvekReportTest::manyDevices(Setup &setup)
{
    constexpr int Devices = 150;
    if (m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                                    " AND TABLE_NAME = 'pomiary_wiele'")) != u"1") {
        m_db->createMeasurementTable(QStringLiteral("pomiary_wiele"));
        // Numbers 0 to 2999 are spread over devices by remainder and over hours by quotient. For
        // example, 301 gives device WIELE_D1 at 02:00 with the value 2107 MOD 23 = 14. Each device
        // gets 20 readings, from 00:00 to 19:00.
        m_db->exec(QStringLiteral("INSERT INTO pomiary_wiele (DT, SENSOR, VALUE, UNIT) SELECT '2024-06-01 00:00:00'"
                                  " + INTERVAL (seq DIV %1) HOUR, CONCAT('WIELE_D', seq MOD %1), (seq * 7) MOD 23, '°C'"
                                  " FROM seq_0_to_%2")
                       .arg(Devices)
                       .arg(Devices * 20 - 1));
    }
    setup.table = QStringLiteral("pomiary_wiele");
    QByteArray list = QByteArray(DeviceListText).left(QByteArray(DeviceListText).indexOf('\n') + 1);
    // Each device gets a name that matches the table and a colour of its own: number 0 has #102030
    // and number 1 has #112233. The highest, number 149, still fits into six hexadecimal digits.
    for (int i = 0; i < Devices; ++i)
        list += QStringLiteral("1;WIELE;D%1;Czujnik %1;Projekt;Etap;10.0.0.1;502;TCP;1;3;100;float;1;10;1;15;-;-;-;0;25;temp;°C;#%2;\n")
                    .arg(i)
                    .arg(QString::number(0x102030 + i * 0x010203, 16).right(6).rightJustified(6, u'0'))
                    .toUtf8();
    setup.deviceList = list;
    setup.configIni = "[Reports]\nUser=Jan Kowalski\nAllCharts=1\n";
}

// Every entry of a folder, hidden ones too.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A report's text with the time it was made taken out.
QString reportTextWithoutItsTime(const QString &file)
{
    // Each date with a time in this form is replaced, not just the time the report was made. Texts
    // that differ only in such a time therefore compare equal.
    static const QRegularExpression made(QStringLiteral("\\d{1,2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}:\\d{2}"));
    return test::PdfProbe::text(file).replace(made, QStringLiteral("<time>"));
}

// Drawn by several processes and joined, each report is the one a single process draws:
// the same pages, texts and document information; nothing of the parts is left.
void OrvekReportTest::reportsInPartsAsInOneProcess()
{
    if (!test::PdfProbe::toolsAvailable())
        QFAIL("poppler-utils are missing (scripts/setup installs them)");
    QStringList reports[2];
    QString out[2];
    // Kept outside the loop, because the reports lie in the temporary folders of these setups and
    // are read after both runs have ended.
    Setup setups[2];
    for (int k = 0; k < 2; ++k) {
        Setup &setup = setups[k];
        manyDevices(setup);
        // The first round draws in one process and gives the reference; the second allows six.
        setup.environment.insert(QStringLiteral("ORVEK_REPORT_PROCESSES"), k == 0 ? QStringLiteral("1") : QStringLiteral("6"));
        setup.write(*m_db);
        const Run run = setup.run({"--sensor-report", "--summary-report", "--from", "2024-06-01 00:00:00", "--to",
                                   "2024-06-02 00:00:00", "--out", setup.outDir()});
        QVERIFY2(run.status == 0 && run.out.size() == 2, qPrintable(describe(run)));
        reports[k] = run.out;
        out[k] = setup.outDir();
        // Hidden entries are counted too, so a part left behind by one of the processes would be
        // noticed.
        QCOMPARE(folderEntries(setup.outDir()).size(), 2);
    }
    const int pages[2] = {150, 1 + 5};
    for (int r = 0; r < 2; ++r) {
        // The page numbers are also checked against fixed values, since two reports that lack the
        // same pages would agree with each other.
        QCOMPARE(test::PdfProbe::info(reports[1][r], QStringLiteral("Pages")), QString::number(pages[r]));
        for (const char *key : {"Pages", "Title", "Creator", "Producer", "Page size", "PDF version"})
            QCOMPARE(test::PdfProbe::info(reports[1][r], QString::fromLatin1(key)),
                     test::PdfProbe::info(reports[0][r], QString::fromLatin1(key)));
        const QString parts = reportTextWithoutItsTime(reports[1][r]);
        // Both places take the same number, as in Strona 150/150. The last page must therefore
        // know the total of the joined report and not that of its own part.
        QVERIFY(parts.contains(QStringLiteral("Strona %1/%1").arg(pages[r])));
        QVERIFY(parts == reportTextWithoutItsTime(reports[0][r]));
    }
}

void OrvekReportTest::reportPartFailures_data()
{
    QTest::addColumn<bool>("joinFails"); // else a part cannot be written
    QTest::newRow("a part cannot be written") << false;
    QTest::newRow("the joined report cannot be written") << true;
}

// A part that cannot be written, or a joined report that cannot, ends the run as a report
// that cannot be written: status 5, the report named with the system's reason, and no file
// left, of the report or of its parts.
void OrvekReportTest::reportPartFailures()
{
    QFETCH(bool, joinFails);
    const QStringList arguments{"--sensor-report", "--from", "2024-06-01 00:00:00", "--to", "2024-06-02 00:00:00"};
    // With 200 bytes not even a part can be written; the other case replaces this limit with one
    // measured below.
    rlim_t limit = 200;
    if (joinFails) {
        // Each of the three parts is about a third of the report: a limit of three quarters
        // of it lets the parts be written, not the whole.
        Setup whole;
        // Draws the same report once in a single process and without a limit, just to learn its
        // size.
        manyDevices(whole);
        whole.environment.insert(QStringLiteral("ORVEK_REPORT_PROCESSES"), QStringLiteral("1"));
        whole.write(*m_db);
        const Run run = whole.run(arguments + QStringList{"--out", whole.outDir()});
        QVERIFY2(run.status == 0 && run.out.size() == 1, qPrintable(describe(run)));
        // A report of 400 KB, for instance, gives a limit of 300 KB: parts of about 133 KB pass
        // and the joined file does not. The multiplication comes first, so that the integer
        // division does not lose the fraction.
        limit = rlim_t(QFileInfo(run.out[0]).size() * 3 / 4);
    }
    Setup setup;
    manyDevices(setup);
    setup.environment.insert(QStringLiteral("ORVEK_REPORT_PROCESSES"), QStringLiteral("4"));
    // The value is captured by copy for use in the child. The limit applies to each file and not
    // to their sum, and processes started by the program inherit it together with the ignored
    // signal.
    setup.childModifier = [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
    };
    setup.write(*m_db);
    const Run run = setup.run(arguments + QStringList{"--out", setup.outDir()});
    QVERIFY2(run.status == 5, qPrintable(describe(run)));
    // Both cases must look the same from outside: the message names the report the user asked for,
    // in one line, and not a part of it.
    QVERIFY2(run.err.startsWith(QLatin1String("orvek-report: cannot write \"")) && run.err.contains(QLatin1String("report001_"))
                 && run.err.count(u'\n') == 1,
             qPrintable(run.err));
    const QStringList reasons = errnoTexts(EFBIG);
    QVERIFY2(std::any_of(reasons.begin(), reasons.end(), [&](const QString &r) { return run.err.trimmed().endsWith(r); }),
             qPrintable(run.err));
    QCOMPARE(run.out, QStringList());
    QCOMPARE(folderEntries(setup.outDir()), QStringList());
}

// Creates main() with a QCoreApplication, so the tests themselves need no display. The class is
// declared in a source file, which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(OrvekReportTest)
#include "tst_orvek_report.moc"
