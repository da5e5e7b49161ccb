/*
 * Tests the application shell from the outside: first start in an empty folder, title and folder
 * settings, closing, the single-instance lock, error reporting, the splash and the order of
 * painting and connecting. Tests that open the main window give it a temporary folder and read
 * what it asked or reported from a RecordingPrompts object. Two tests use child processes, since a
 * killed lock holder and a crashing program cannot be played within the test itself. For the
 * crash, main() starts the same executable in a second role chosen by an argument.
 */
#include "RecordingPrompts.h"
#include "TestLocale.h"
#include "TestRuntimeFolder.h"
#include "WorkWait.h"
#include "app/BackgroundTask.h"
#include "app/ErrorGuard.h"
#include "app/SingleInstance.h"
#include "app/TFIntro.h"
#include "app/TFMain.h"
#include "common/VersionInfo.h"
#include "common/AppError.h"
#include "db/CDataBase.h"
#include "historyview/ReportsTab.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include <new>
#include <stdexcept>

using namespace orvek;

namespace {

// A file that cannot be opened reads as empty, so a caller's content check fails instead of the
// helper.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY returns from this helper only: the failure is recorded, but the calling test runs
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

constexpr char ThrowInEventHandler[] = "--throw-in-event-handler";

// The child of uncaughtErrorIsReportedAndEndsTheProgram: an exception that escapes an
// event handler, as the viewer is set up.
int throwInEventHandler(int argc, char **argv)
{
    // Set before the application exists, so the handler is in place when the event loop starts.
    ReportUncaughtErrors();
    QApplication app(argc, argv);
    // The zero timer fires inside exec(), so the exception leaves from an event handler and not
    // from this function's own code.
    QTimer::singleShot(0, [] { throw std::runtime_error("zepsute dane"); });
    return app.exec();
}

} // namespace

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected texts are Polish and the tests start windows, so locale and runtime folder
        // are settled once, before the first test.
        test::pinPolishLocale();
        test::isolateRuntimeFolder();
    }

    // With no files at all, the program creates its ini files and report folder, ends the
    // connection attempt with a configuration error and says so in the window, without a message
    // box.
    void emptyFolderStartsWithDefaults()
    {
        QTemporaryDir dir;
        // Made before the window, so that prompts raised during FormCreate are recorded too.
        test::RecordingPrompts prompts;
        TFMain main(dir.path());
        main.FormCreate();
        main.show();
        // Waits for the attempt to end, whatever its result; the checks on status and connection
        // below depend on that.
        QVERIFY(test::connectDatabase(main));

        for (const char *name : {"settings.ini", "connection.ini", "config.ini"})
            QVERIFY2(QFileInfo::exists(dir.filePath(QString::fromLatin1(name))), name);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Reports"))).isDir());
        QCOMPARE(main.ReportsFolder, dir.filePath(QStringLiteral("Reports")) + QLatin1Char('/'));
        QCOMPARE(main.windowTitle(), QStringLiteral("ORVEK Viewer wersja: 1.00.06"));
        QCOMPARE(main.pos(), QPoint(0, 0));
        QCOMPARE(main.size(), QSize(900, 600));
        const QWidget *panel = main.reportsTab->panelButton();
        // Retried because the layout settles only as events are handled after show().
        QTRY_VERIFY(panel->rect().contains(main.reportsTab->openFolderButton()->geometry()));
        QVERIFY(main.reportsTab->panelCompact());
        QCOMPARE(main.LabelStatus->text(), QStringLiteral("Błąd pliku konfiguracyjnego."));
        QCOMPARE(main.LabelStatus->palette().color(QPalette::Window), QColor(253, 124, 102));
        QCOMPARE(main.StatusBarField->text(), QStringLiteral("Baza danych: -"));
        QCOMPARE(main.PageControlMain->currentWidget(), main.ReportSheet);
        QCOMPARE(main.PageControlMain->tabText(0), QStringLiteral("Podgląd"));
        QCOMPARE(main.PageControlMain->tabText(1), QStringLiteral("Raporty"));
        QVERIFY(!main.deviceListLoaded);
        QVERIFY(!main.database->connected());
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(prompts.notices.isEmpty());

        // What to edit, and where; the folders open although the panel is disabled.
        const QString ini = QDir::toNativeSeparators(dir.filePath(QStringLiteral("connection.ini")));
        // The tool tip gives the full path in the platform's own separators, so the expected path
        // is converted first.
        QVERIFY2(main.LabelStatus->toolTip().contains(ini), qPrintable(main.LabelStatus->toolTip()));
        QLabel *note = main.reportsTab->setupNote();
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("connection.ini")));
        QVERIFY(note->text().contains(QDir::toNativeSeparators(dir.path()).toHtmlEscaped()));
        QVERIFY(!main.reportsTab->panelButton()->isEnabled());
        QToolButton *folder = main.reportsTab->openFolderButton();
        QVERIFY(folder->isEnabled());
        QTest::mouseClick(folder, Qt::LeftButton);
        // Stands in for a click on the note's link, whose place inside the text the test does not
        // know.
        emit note->linkActivated(QStringLiteral("folder"));
        // Order matters: the button opened the report folder first, then the link opened the
        // program's folder.
        QCOMPARE(prompts.opened, QStringList({main.ReportsFolder, QDir(dir.path()).absolutePath()}));
    }

    // An empty user gives the same title as none, without brackets; a report path that does not
    // exist raises an error.
    void titleAndReportsFolder_data()
    {
        QTest::addColumn<QByteArray>("reports");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pathError");
        QTest::newRow("user") << QByteArray("[Reports]\r\nUser=Operator\r\n")
                              << "ORVEK Viewer wersja: 1.00.06 [Operator]" << false;
        QTest::newRow("empty user") << QByteArray("[Reports]\r\nUser=\r\n")
                                    << "ORVEK Viewer wersja: 1.00.06" << false;
        QTest::newRow("missing reports path")
            << QByteArray("[Reports]\r\nPath=/nonexistent/orvek/reports\r\n")
            << "ORVEK Viewer wersja: 1.00.06" << true;
    }
    void titleAndReportsFolder()
    {
        QFETCH(QByteArray, reports);
        QFETCH(QString, title);
        QFETCH(bool, pathError);
        QTemporaryDir dir;
        // Written before FormCreate, which reads it.
        writeFile(dir.filePath(QStringLiteral("config.ini")), reports);
        test::RecordingPrompts prompts;
        TFMain main(dir.path());
        main.FormCreate();
        QCOMPARE(main.windowTitle(), title);
        // Expected in each case, the bad path included: after the error the program goes on with
        // its own Reports folder.
        QCOMPARE(main.ReportsFolder, dir.filePath(QStringLiteral("Reports")) + QLatin1Char('/'));
        if (pathError) {
            QCOMPARE(prompts.errors, QStringList{QStringLiteral("Błąd ścieżki do zapisu raportów!")});
            QCOMPARE(prompts.captions, QStringList{QStringLiteral("Zapis danych")});
        } else {
            QVERIFY(prompts.errors.isEmpty());
        }
    }

    void existingReportsPathGetsSeparator()
    {
        QTemporaryDir dir;
        QTemporaryDir reports;
        // The path is written without a closing slash; the window must add one, since the folder
        // is later used as a prefix.
        writeFile(dir.filePath(QStringLiteral("config.ini")),
                  "[Reports]\r\nPath=" + reports.path().toUtf8() + "\r\n");
        test::RecordingPrompts prompts;
        TFMain main(dir.path());
        main.FormCreate();
        QCOMPARE(main.ReportsFolder, reports.path() + QLatin1Char('/'));
    }

    // The minor number is padded to two digits but not cut: 5 becomes 05 and 123 stays 123.
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("text");
        QTest::newRow("shipped") << 1 << 0 << "wersja: 1.00.06";
        QTest::newRow("2.5") << 2 << 5 << "wersja: 2.05.06";
        QTest::newRow("minor 123") << 1 << 123 << "wersja: 1.123.06";
        QTest::newRow("none") << 0 << 0 << "wersja: 0.00.06";
    }
    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, text);
        // The last two numbers are passed as 0 and the text still ends in .06, so that ending does
        // not come from them.
        QCOMPARE(VersionText({major, minor, 0, 0}), text);
    }

    // The title's fixed ".06" is the release number: the title and --version name one version.
    void titleAndProgramVersionAgree()
    {
        const VersionNumbers v = GetVersionNumbers();
        QCOMPARE(v.release, 6);
        // Cuts off the leading word and splits "1.00.06" into 1, 00 and 06.
        const QStringList title = VersionText(v).mid(QStringLiteral("wersja: ").size()).split(u'.');
        const QStringList program = ProgramVersion().split(u'.');
        QCOMPARE(program.size(), 3);
        // Compared as numbers, so the padding does not count: 00 equals 0.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(title[i].toInt(), program[i].toInt());
    }

    void closingAsksAndSavesPlacement()
    {
        QTemporaryDir dir;
        test::RecordingPrompts prompts;
        TFMain main(dir.path());
        main.FormCreate();
        main.show();
        // Moved and resized away from the starting 0, 0 and 900 x 600, so that the saved values
        // can only come from this window's new place.
        main.move(40, 30);
        main.resize(1000, 700);
        // Taken after the move, to show that a refused close writes nothing.
        const QByteArray before = readAll(main.settingsIniPath);

        // The answer the next question will get: here "no", so close() must report failure and
        // leave the window open.
        prompts.answer = false;
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(readAll(main.settingsIniPath), before);
        QCOMPARE(prompts.questions, QStringList{QStringLiteral("Czy na pewno zakończyć działanie programu?")});
        QCOMPARE(prompts.captions.last(), QStringLiteral("Zakończ program"));

        // The same window is asked again, which shows that a refusal does not block a later close.
        prompts.answer = true;
        QVERIFY(main.close());
        const QByteArray after = readAll(main.settingsIniPath);
        QVERIFY2(after.contains("ScreenLeft=40"), after.constData());
        QVERIFY2(after.contains("ScreenTop=30"), after.constData());
        QVERIFY2(after.contains("ScreenWidth=1000"), after.constData());
        QVERIFY2(after.contains("ScreenHeight=700"), after.constData());
        QVERIFY2(after.contains("ScreenState=0"), after.constData());
    }

    void unwritableFolderEndsFormCreateEarly()
    {
        // The program's "folder" is a file: settings.ini cannot be created, whatever the rights.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        writeFile(notAFolder, "x");
        test::RecordingPrompts prompts;
        TFMain main(notAFolder);
        QVERIFY_THROWS_EXCEPTION(AppError, main.FormCreate());
        QVERIFY(main.database); // the steps before it ran
        QVERIFY(main.connectionIniPath.isEmpty()); // the later ones did not
        QVERIFY(main.windowTitle().isEmpty());
    }

    // The lock belongs to the object: a second one sees it even within one process, and it is free
    // again once both are destroyed.
    void secondInstanceIsRefused()
    {
        // The process id keeps test runs at the same time from meeting on one lock.
        const QString name = QStringLiteral("orvek-test-instance-%1").arg(QCoreApplication::applicationPid());
        {
            SingleInstance first(name);
            QVERIFY(!first.anotherIsRunning());
            SingleInstance second(name);
            QVERIFY(second.anotherIsRunning());
        }
        SingleInstance again(name);
        QVERIFY(!again.anotherIsRunning());
    }

    void killedInstanceDoesNotBlock()
    {
        const QString name = QStringLiteral("orvek-test-killed-%1").arg(QCoreApplication::applicationPid());
        // One process that takes the lock the way the program does and keeps it.
        QProcess holder;
        // "$0" is the lock path passed after the script. flock -n takes the lock on descriptor 9
        // or gives up at once. The final exec turns the shell itself into sleep, which inherits
        // the descriptor; a separate sleep process would keep the lock after the shell was killed.
        // The 30 seconds bound a holder left behind.
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9>\"$0\"; flock -n 9 || exit 1; echo locked; exec sleep 30"),
                      SingleInstance::lockPath(name)});
        // Waiting for the output makes sure the lock is held before it is tested.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        QVERIFY(SingleInstance(name).anotherIsRunning());
        holder.kill(); // SIGKILL
        // The system drops the lock when the process is gone, so its end is awaited before the
        // second look.
        holder.waitForFinished();
        QVERIFY(!SingleInstance(name).anotherIsRunning());
    }

    // What a worker's work throws reaches the window's thread and is shown, never dropped.
    void workErrorsAreShown_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << 0 << QString();
        QTest::newRow("out of memory") << 1 << QStringLiteral("Za mało pamięci, by dokończyć pracę.");
        QTest::newRow("runtime_error") << 2 << QStringLiteral("Nieoczekiwany błąd programu: zepsute dane");
        QTest::newRow("AppError") << 3 << QStringLiteral("Brak połączenia z bazą danych.");
        QTest::newRow("not an exception") << 4 << QStringLiteral("Nieoczekiwany błąd programu.");
    }
    void workErrorsAreShown()
    {
        QFETCH(int, thrown);
        QFETCH(QString, shown);
        test::RecordingPrompts prompts;
        BackgroundTask task;
        // Connected before the work starts, so the signal cannot be missed.
        QSignalSpy ended(&task, &BackgroundTask::ended);
        bool workEnded = false;
        std::exception_ptr failure;
        QVERIFY(task.start(
            [&] {
                // 0 matches no case and runs on to workEnded; the other values leave by throwing,
                // so no case needs a break.
                switch (thrown) {
                case 1: throw std::bad_alloc();
                case 2: throw std::runtime_error("zepsute dane");
                case 3: throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
                case 4: throw 4;
                }
                // Reached only when nothing was thrown; together with failure it shows which of
                // the two ways the work ended.
                workEnded = true;
            },
            [&](std::exception_ptr caught) {
                failure = caught;
                if (caught)
                    RunGuarded([&] { std::rethrow_exception(caught); });
            }));
        // The variables written by the work and the callback are read only after this signal.
        QVERIFY(ended.wait(10000));
        QCOMPARE(bool(failure), thrown != 0);
        QCOMPARE(workEnded, thrown == 0);
        // Exactly one message per error: a list with two entries would fail as well as an empty
        // one.
        QCOMPARE(prompts.errors, shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    // One that escapes a handler ends the program with the error on standard error.
    void uncaughtErrorIsReportedAndEndsTheProgram()
    {
        QProcess child;
        // Starts this test program again; main() recognises the argument and runs
        // throwInEventHandler in place of the tests.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ThrowInEventHandler)});
        QVERIFY(child.waitForFinished(30000));
        // CrashExit tells an aborted process from one that returned an error code.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("orvek-viewer: Nieoczekiwany błąd programu: zepsute dane")),
                 qPrintable(err));
    }

    void splashEndsOnEscOrAfter200Ticks()
    {
        // Counts the end callbacks of both splashes, so the second one is expected to raise it
        // from 1 to 2.
        int finished = 0;
        auto *splash = new TFIntro([&] { ++finished; });
        // The splash is not deleted here; the guard turns null when it has released itself.
        QPointer<TFIntro> guard(splash);
        splash->show();
        QTest::keyClick(splash, Qt::Key_A);
        // Another key must not end it.
        QCOMPARE(finished, 0);
        QTest::keyClick(splash, Qt::Key_Escape);
        QCOMPARE(finished, 1);
        // Fewer than 200 ticks proves that the key ended it and not the timer. The object can
        // still be read here, as it goes away only when later events are handled.
        QVERIFY(splash->ticks() < 200);
        QTRY_VERIFY(guard.isNull()); // released after the event

        auto *full = new TFIntro([&] { ++finished; });
        QCOMPARE(full->versionLabel()->text(), QStringLiteral("wersja: 1.00.06"));
        full->show();
        // No key is pressed this time, so the callback can come only from the ticks running out.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 10000);
    }

    // After the splash the window's frame is painted first; the connection (and the views
    // of every device it builds) follows once, after that paint.
    void frameIsPaintedBeforeTheConnection()
    {
        QTemporaryDir dir;
        test::RecordingPrompts prompts;
        TFMain main(dir.path());
        main.FormCreate();
        // Counts paint events of the main window that arrive while the status text is still empty,
        // that is before the attempt has shown a result.
        struct PaintWatch : QObject {
            const QLabel *status = nullptr;
            int paintsBeforeConnect = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && status->text().isEmpty())
                    ++paintsBeforeConnect;
                // False lets the event go on to the window, which must really paint.
                return false;
            }
        } watch;
        watch.status = main.LabelStatus;
        main.installEventFilter(&watch);
        main.ShowThenConnect();
        QVERIFY(main.isVisible());
        // ShowThenConnect has returned without a result in the label; the attempt ends later, from
        // the event loop that QTRY_COMPARE runs.
        QVERIFY(main.LabelStatus->text().isEmpty());
        QTRY_COMPARE(main.LabelStatus->text(), QStringLiteral("Błąd pliku konfiguracyjnego."));
        // Checked after the status text has appeared, when the count can no longer grow.
        QVERIFY(watch.paintsBeforeConnect > 0);
        main.removeEventFilter(&watch);
    }
};

int main(int argc, char *argv[])
{
    // Decided before a QApplication is made, since the child role creates its own and a process
    // may have only one. It also keeps the argument away from the Qt Test command line.
    if (argc == 2 && qstrcmp(argv[1], ThrowInEventHandler) == 0)
        return throwInEventHandler(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAppShell test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_shell.moc"
