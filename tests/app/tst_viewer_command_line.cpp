/*
 * Starts the built viewer as a separate process and judges it from outside, by its exit status,
 * its two output streams and the files it leaves. The data-driven test feeds it arguments that end
 * it at once, either with an answer (status 0) or with a refusal (status 2). The other test gives
 * it a configuration folder, waits until config.ini appears there, kills it and then looks at what
 * was created and where. Each run gets its own copy of the environment, so this process's
 * variables stay unchanged.
 */
#include "TestRuntimeFolder.h"
#include "common/VersionInfo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built orvek-viewer with its command-line options.
class TestViewerCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { orvek::test::isolateRuntimeFolder(); }

    // Answers and refusals come before any window and need no display.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");

        // The text ends with a newline, which makes the check below compare the whole output. The
        // help row has no newline and is compared by its beginning only.
        const QString version = QStringLiteral("orvek-viewer ") + orvek::ProgramVersion() + '\n';
        QTest::newRow("version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("version, short") << QStringList{"-v"} << 0 << version << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: orvek-viewer" << "";
        QTest::newRow("unknown option") << QStringList{"--config-dri", "/tmp"} << 2 << ""
                                        << "Unknown option 'config-dri'";
        QTest::newRow("missing folder") << QStringList{"--config-dir", "/nonexistent/orvek"} << 2
                                        << "" << "folder does not exist: \"/nonexistent/orvek\"";
        QTest::newRow("stray argument") << QStringList{"file.csv"} << 2 << ""
                                        << "unexpected argument: file.csv";
    }

    void answersWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the offscreen platform, so a refusal cannot be a display failure.
        environment.remove(QStringLiteral("DISPLAY"));
        // With both display variables gone, an answer with status 0 also loses QT_QPA_PLATFORM, so
        // it has to come without any platform being named.
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (exitCode == 0)
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(ORVEK_VIEWER_PROGRAM), arguments);
        QVERIFY(viewer.waitForFinished(20000));
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer.exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(viewer.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(viewer.readAllStandardError());
        // An answer is looked for on stdout. A refusal must leave stdout empty and name its reason
        // on stderr.
        if (exitCode == 0)
            QVERIFY2(output.endsWith('\n') ? out == output : out.startsWith(output), qPrintable(out));
        else
            QVERIFY2(out.isEmpty() && err.contains(error), qPrintable(err));
    }

    // The INI files and the reports folder are made in the given folder, nowhere else.
    void configDirHoldsTheSettings()
    {
        QTemporaryDir config;
        QTemporaryDir home;
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // HOME and XDG_CONFIG_HOME point into a second empty folder, so settings written to the
        // usual place would land where the last two checks look.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("xdg")));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(ORVEK_VIEWER_PROGRAM),
                     {QStringLiteral("--config-dir"), config.path()});
        QVERIFY(viewer.waitForStarted());

        const QDir folder(config.path());
        QTRY_VERIFY_WITH_TIMEOUT(folder.exists(QStringLiteral("config.ini")), 20000);
        // The viewer does not end by itself here. It is killed as soon as config.ini exists, so
        // the other three names must be there by then too.
        viewer.kill();
        viewer.waitForFinished();
        for (const char *name : {"settings.ini", "connection.ini", "config.ini", "Reports"})
            QVERIFY2(folder.exists(QString::fromLatin1(name)), name);
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("xdg/orvek-viewer"))));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".config/orvek-viewer"))));
    }
};

QTEST_GUILESS_MAIN(TestViewerCommandLine)
#include "tst_viewer_command_line.moc"
