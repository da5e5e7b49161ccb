/*
 * Drives the real viewer program on a private display with real keys and clicks, and judges it by
 * what a user would see: window titles, exit codes and the files it leaves behind. Each test
 * starts its own copy of the program in a temporary folder, after writing the INI and device files
 * it should find there. Windows are found by process id and exact title, and input is sent only
 * after the window has the focus. The display and the runtime folder are shared by all tests, and
 * the shared runtime folder is what lets two copies notice each other.
 */
#include "DesktopSession.h"
#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace orvek;
using test::waitUntil;

namespace {

// Compared as a whole with the window title, so it must change together with the version the
// viewer shows.
const QString MainTitle = QStringLiteral("ORVEK Viewer wersja: 1.00.06");

// A header line and one enabled device. Its group HALA and name T1 correspond to the sensor
// HALA_T1 in the rows the tests insert. The limits mix a decimal point and a decimal comma, as in
// 1.5 and 0,5.
const QByteArray DeviceList =
    "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;"
    "dev_protocol;dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;"
    "dev_alarm_his;dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;"
    "dev_min_val;dev_max_val;dev_val_type;dev_val_unit;dev_val_color;dev_description\n"
    "1;HALA;T1;Temperatura hali;NULL;NULL;10.0.0.1;502;TCP;1;3;100;float;1;1.5;0,5;12.5;-;-;-;0;30;temp;°C;#FF0000;\n";

// One copy of the viewer in a folder of its own (it reads its INI files beside the
// executable), started on the test display.
class Viewer {
public:
    explicit Viewer(const QString &runtimeDir) : m_runtimeDir(runtimeDir) {}
    // Ends a viewer that a failed check left running, so it can't keep its lock or its windows
    // into the next test. This happens before the members are destroyed, so the folder is removed
    // only after the program has gone.
    ~Viewer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString folder() const { return m_folder.path(); }

    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(m_folder.path()).filePath(name));
        // A short write counts as a failure too, so a test never starts the viewer on half a file.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    bool start(const test::DesktopSession &desktop)
    {
        const QString program = QDir(m_folder.path()).filePath(QStringLiteral("orvek-viewer"));
        // QFile::copy does not overwrite, so a second start() on the same object returns false.
        // Files for the viewer must be written before this call if it is to find them at startup.
        if (!QFile::copy(QStringLiteral(ORVEK_VIEWER_PROGRAM), program))
            return false;
        QProcessEnvironment env = desktop.environment();
        // The single-instance lock lives here: tests never meet a user's running viewer.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, {});
        return m_process.waitForStarted(10000);
    }

    qint64 pid() const { return m_process.processId(); }
    bool hasEnded(int timeoutMs)
    {
        // The state is checked first because waitForFinished() returns false for a process that
        // has already ended, which would look like one still running.
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    }
    // A crash gives -1, so comparing with 0 also rules out a program that was killed by a signal.
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

private:
    QTemporaryDir m_folder;
    QString m_runtimeDir;
    QProcess m_process;
};

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splashEndsOnEscapeAndCloseAsks();
    void boxCaptions();
    void secondInstanceShowsOnlyItsNotice();
    void typedTimesLandAsTyped();

private:
    // The visible window of the process whose title is exactly `title`, waited for.
    QString waitForWindow(const Viewer &viewer, const QString &title, int timeoutMs = 60000);
    // The windows on the display, for failure messages.
    QString windowList() const { return m_desktop->run(QStringLiteral("wmctrl"), {QStringLiteral("-lp")}); }
    // Waits for the focus to be on `window`, then types the keys there; false without focus.
    bool typeInto(const QString &window, const QString &keys);
    // The splash: waited for, given the focus by the window manager, ended with Esc.
    void passSplash(const Viewer &viewer);

    std::unique_ptr<test::DesktopSession> m_desktop;
    // Given to every viewer as its runtime folder. Two viewers alive at once therefore meet at the
    // same lock, and each test has to end its viewers before the next one starts.
    QTemporaryDir m_runtime;
};

void DesktopTest::initTestCase()
{
    m_desktop = std::make_unique<test::DesktopSession>();
    QVERIFY2(m_desktop->start(), qPrintable(m_desktop->errorString()));
    QVERIFY(m_runtime.isValid());
}

// Asks for the process's windows afresh in each round, since they come and go while it starts.
// Returns an empty string when the time runs out, which callers must check before using the id.
QString DesktopTest::waitForWindow(const Viewer &viewer, const QString &title, int timeoutMs)
{
    QString found;
    waitUntil(
        [&] {
            for (const QString &window : m_desktop->visibleWindows(viewer.pid())) {
                // An exact match matters here: the main window's title begins with the splash's
                // title, so a search by prefix would confuse the two.
                if (m_desktop->windowName(window) == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool DesktopTest::typeInto(const QString &window, const QString &keys)
{
    // The key tool types into whatever has the focus, so without this wait the keys could end up
    // in another window and the failure would show up much later.
    if (!waitUntil([&] { return m_desktop->focusedWindow() == window; }, 5000)) {
        qWarning("no keyboard focus on \"%s\"", qPrintable(m_desktop->windowName(window)));
        return false;
    }
    m_desktop->key(keys);
    return true;
}

// A failed QVERIFY returns only from this helper, not from the test that called it. Callers
// therefore check currentTestFailed() right afterwards and return themselves.
void DesktopTest::passSplash(const Viewer &viewer)
{
    // Untitled, so the window system names it after the application.
    const QString splash = waitForWindow(viewer, QStringLiteral("ORVEK Viewer"));
    QVERIFY2(!splash.isEmpty(), qPrintable(windowList()));
    // The window manager gave it the keyboard, so the typed Esc reaches it. How fast it
    // then goes is not asserted: on a loaded machine the 2 s of the timer say nothing.
    QElapsedTimer shown;
    shown.start();
    QVERIFY(typeInto(splash, QStringLiteral("Escape")));
    // Waits for this window id to vanish, not for an empty window list, because the main window
    // may already be visible by then.
    QVERIFY2(waitUntil([&] { return !m_desktop->visibleWindows(viewer.pid()).contains(splash); }, 60000),
             qPrintable(windowList()));
    qInfo("splash gone %lld ms after it was seen", static_cast<long long>(shown.elapsed()));
}

void DesktopTest::splashEndsOnEscapeAndCloseAsks()
{
    Viewer viewer(m_runtime.path());
    QVERIFY(viewer.start(*m_desktop));
    passSplash(viewer);
    if (QTest::currentTestFailed())
        return;
    const QString main = waitForWindow(viewer, MainTitle);
    QVERIFY2(!main.isEmpty(), qPrintable(m_desktop->run("wmctrl", {"-l"})));

    // No keeps the window; Yes (the default button) ends the program.
    m_desktop->requestClose(main);
    QString question = waitForWindow(viewer, QStringLiteral("Zakończ program"));
    QVERIFY2(!question.isEmpty(), qPrintable(m_desktop->run("wmctrl", {"-l"})));
    // Escape stands for the No answer, so the box has to close while the program lives on.
    QVERIFY(typeInto(question, QStringLiteral("Escape")));
    QVERIFY(waitUntil([&] { return !m_desktop->visibleWindows(viewer.pid()).contains(question); }, 60000));
    // Allows 300 ms for an unwanted exit to show; checking at once could pass just before the
    // program ended.
    QVERIFY(!viewer.hasEnded(300));
    // The main window has to be the only one left, with the same id as before, so it was neither
    // closed and opened again nor joined by another box.
    QCOMPARE(m_desktop->visibleWindows(viewer.pid()), QStringList{main});

    m_desktop->requestClose(main);
    question = waitForWindow(viewer, QStringLiteral("Zakończ program"));
    QVERIFY(!question.isEmpty());
    QVERIFY(typeInto(question, QStringLiteral("Return")));
    QVERIFY(viewer.hasEnded(60000));
    QCOMPARE(viewer.exitCode(), 0);
    // The test never writes settings.ini, so finding it shows that the program saved it in its own
    // folder.
    QVERIFY(QFile::exists(QDir(viewer.folder()).filePath(QStringLiteral("settings.ini"))));
}

void DesktopTest::boxCaptions()
{
    if (!test::TestDatabase::serverAvailable())
        QSKIP("no private database server (run through scripts/test)");
    // Declared before the viewer and so destroyed after it: the program is gone by the time its
    // database is dropped.
    test::TestDatabase db(QStringLiteral("desktop"));
    db.createMeasurementTable();
    db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-05-01 10:00:00', 'HALA_T1', 21.5)"));

    Viewer viewer(m_runtime.path());
    const QString listPath = QDir(viewer.folder()).filePath(QStringLiteral("urzadzenia.csv"));
    QVERIFY(viewer.write(QStringLiteral("urzadzenia.csv"), DeviceList));
    // All five values go into one arg() call, which replaces them in a single pass. With chained
    // calls, a password containing %3 would be taken for a place to fill in.
    QVERIFY(viewer.write(QStringLiteral("connection.ini"),
                         QStringLiteral("[DataBase]\nName=%1\nPassword=%2\nUser=%3\nHost=%4\nTable=pomiary\n"
                                        "[Config]\nPath=%5\n")
                             .arg(db.name(), db.password(), db.user(), db.host(), listPath)
                             .toUtf8()));
    // The folder brak is never created, and this missing path is what brings up the error box
    // expected below.
    QVERIFY(viewer.write(QStringLiteral("config.ini"),
                         "[Reports]\nPath=" + QDir(viewer.folder()).filePath("brak").toUtf8() + "\n"));
    QVERIFY(viewer.start(*m_desktop));

    // The reports path error comes before the splash.
    const QString error = waitForWindow(viewer, QStringLiteral("Zapis danych"));
    QVERIFY2(!error.isEmpty(), qPrintable(m_desktop->run("wmctrl", {"-l"})));
    // The box holds up the startup, so it has to be answered before the splash can be waited for.
    QVERIFY(typeInto(error, QStringLiteral("Return")));
    passSplash(viewer);
    if (QTest::currentTestFailed())
        return;
    const QString main = waitForWindow(viewer, MainTitle);
    QVERIFY(!main.isEmpty());

    // The sensor report button (the "Raporty" tab is on top); its question follows the PDF.
    const QString question = [&] {
        QString found;
        waitUntil(
            [&] {
                // A click that comes before the window is ready for it is lost, so each round
                // clicks again and then gives the question 2 s to appear, for about 60 s in all.
                // The point is measured from the window's corner, so moving the button in the
                // layout means changing these numbers.
                m_desktop->click(main, 796, 102);
                found = waitForWindow(viewer, QStringLiteral("Generowanie raportu"), 2000);
                return !found.isEmpty();
            },
            60000);
        return found;
    }();
    QVERIFY2(!question.isEmpty(), qPrintable(m_desktop->run("wmctrl", {"-l"})));
    QVERIFY(typeInto(question, QStringLiteral("Escape")));
    // The program was given no such folder, so both the folder and the single PDF in it come from
    // this run.
    QCOMPARE(QDir(QDir(viewer.folder()).filePath("Reports")).entryList({"report001_*.pdf"}).size(), 1);
}

void DesktopTest::secondInstanceShowsOnlyItsNotice()
{
    Viewer first(m_runtime.path());
    QVERIFY(first.start(*m_desktop));
    // The second copy may start only when the first is visibly up; started together, either of
    // them could become the first instance.
    QVERIFY(waitUntil([&] { return !m_desktop->visibleWindows(first.pid()).isEmpty(); }, 60000));

    // A reports path that would give an error box of its own in a first instance.
    Viewer second(m_runtime.path());
    QVERIFY(second.write(QStringLiteral("config.ini"), "[Reports]\nPath=/brak/takiego/folderu\n"));
    QVERIFY(second.start(*m_desktop));
    const QString notice = waitForWindow(second, QStringLiteral("ORVEK Viewer"));
    QVERIFY(!notice.isEmpty());
    // The splash carries the same title, so the title alone doesn't prove that this is the notice.
    // The proof is in what follows: Return ends the program with code 0 and no other window
    // appears.
    QCOMPARE(m_desktop->visibleWindows(second.pid()), QStringList{notice});
    QVERIFY(typeInto(notice, QStringLiteral("Return")));

    QStringList seen;
    const bool ended = waitUntil(
        [&] {
            for (const QString &window : m_desktop->visibleWindows(second.pid())) {
                // The notice may stay visible for a few rounds after Return, so it is not counted.
                if (window != notice)
                    seen << m_desktop->windowName(window);
            }
            // Waits up to 20 ms, and waitUntil() sleeps another 20 ms, so the windows are sampled
            // many times a second until the program ends. A window that lives shorter than one
            // round can be missed.
            return second.hasEnded(20);
        },
        60000);
    QVERIFY2(ended && seen.isEmpty(), qPrintable(QStringLiteral("also shown: ") + seen.join(QStringLiteral(", "))));
    QCOMPARE(second.exitCode(), 0);
}

// Select all and type a time into each time picker with real keys: the sensor report's
// period line shows the times as typed.
void DesktopTest::typedTimesLandAsTyped()
{
    if (!test::TestDatabase::serverAvailable())
        QSKIP("no private database server (run through scripts/test)");
    test::TestDatabase db(QStringLiteral("desktop_typing"));
    db.createMeasurementTable();
    db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES ('2024-05-01 10:00:00', 'HALA_T1', 21.5)"));

    Viewer viewer(m_runtime.path());
    const QString listPath = QDir(viewer.folder()).filePath(QStringLiteral("urzadzenia.csv"));
    QVERIFY(viewer.write(QStringLiteral("urzadzenia.csv"), DeviceList));
    QVERIFY(viewer.write(QStringLiteral("connection.ini"),
                         QStringLiteral("[DataBase]\nName=%1\nPassword=%2\nUser=%3\nHost=%4\nTable=pomiary\n"
                                        "[Config]\nPath=%5\n")
                             .arg(db.name(), db.password(), db.user(), db.host(), listPath)
                             .toUtf8()));
    QVERIFY(viewer.start(*m_desktop));
    passSplash(viewer);
    if (QTest::currentTestFailed())
        return;
    const QString main = waitForWindow(viewer, MainTitle);
    QVERIFY(!main.isEmpty());

    // The hour part of each time picker (the "Raporty" tab is on top), then all of it.
    const auto typeTime = [&](int x, const QString &time) {
        m_desktop->click(main, x, 102);
        if (!typeInto(main, QStringLiteral("ctrl+a")))
            return false;
        m_desktop->type(time);
        return true;
    };
    QVERIFY(typeTime(180, QStringLiteral("06:00:00")));
    // The end time differs from the start time in hours, minutes and seconds, so swapped pickers
    // or a lost key would show in the report.
    QVERIFY(typeTime(513, QStringLiteral("14:19:59")));

    const QString question = [&] {
        QString found;
        waitUntil(
            [&] {
                m_desktop->click(main, 796, 102);
                found = waitForWindow(viewer, QStringLiteral("Generowanie raportu"), 2000);
                return !found.isEmpty();
            },
            60000);
        return found;
    }();
    QVERIFY2(!question.isEmpty(), qPrintable(m_desktop->run("wmctrl", {"-l"})));
    QVERIFY(typeInto(question, QStringLiteral("Escape")));
    const QDir reports(QDir(viewer.folder()).filePath("Reports"));
    const QStringList pdfs = reports.entryList({"report001_*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    // The dash makes pdftotext write to standard output, which run() returns, so no text file is
    // left beside the PDF.
    const QString text = m_desktop->run(QStringLiteral("pdftotext"), {reports.filePath(pdfs.first()), QStringLiteral("-")});
    // Matches a line such as 2024-05-01 06:00:00 - 2024-05-01 14:19:59. The dates are left open
    // because the test types only the times.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\d 06:00:00 - \\S+ 14:19:59"))), qPrintable(text));
}

QTEST_GUILESS_MAIN(DesktopTest)
#include "tst_desktop.moc"
