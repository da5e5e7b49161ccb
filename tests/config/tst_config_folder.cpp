/*
 * Checks how the folder for the INI files is chosen and created. The tests share one temporary
 * tree holding a package folder, an unpacked folder, a home and an XDG folder, and hand the home
 * and XDG values in as inputs. The path helpers anchor names in that tree, which initTestCase has
 * to build before the other slots run.
 */
#include "config/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvek;

// Which folder holds the INI files, for a program in a package folder or anywhere else.
class TestConfigFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        for (const char *folder : {"usr/bin", "unpacked/orvek", "home", "xdg"})
            QVERIFY(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
        // A folder reached through a symbolic link is still the package's.
        QVERIFY(QFile::link(path("usr/bin"), path("bin")));
    }

    void chosenFolder_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("expected");

        QTest::newRow("unpacked folder") << "" << "unpacked/orvek" << "xdg" << "unpacked/orvek";
        QTest::newRow("package, XDG_CONFIG_HOME") << "" << "usr/bin" << "xdg" << "xdg/orvek-viewer";
        QTest::newRow("package through a link") << "" << "bin" << "xdg" << "xdg/orvek-viewer";
        QTest::newRow("package, no XDG_CONFIG_HOME")
            << "" << "usr/bin" << "" << "home/.config/orvek-viewer";
        // The XDG specification calls for absolute paths, so this value counts as unset and the
        // home folder's .config is used.
        QTest::newRow("package, relative XDG_CONFIG_HOME is ignored")
            << "" << "usr/bin" << "relative/xdg" << "home/.config/orvek-viewer";
        QTest::newRow("option wins over the package rule") << "site" << "usr/bin" << "xdg" << "site";
        QTest::newRow("option wins over the executable's folder")
            << "site" << "unpacked/orvek" << "xdg" << "site";
    }

    void chosenFolder()
    {
        QFETCH(QString, option);
        QFETCH(QString, executable);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);

        // An empty option must stay a null string, since path("") would name the temporary root
        // and look like a chosen folder. The relative XDG value also goes in unanchored, or its
        // row would test an absolute path.
        const ConfigFolderInputs inputs{
            option.isEmpty() ? QString() : path(option), path(executable), path("usr/bin"),
            xdg.isEmpty() || xdg.startsWith(QLatin1String("relative")) ? xdg : path(xdg), path("home")};
        QCOMPARE(ChooseConfigFolder(inputs), path(expected));
    }

    void relativeOptionIsTakenFromTheWorkingFolder()
    {
        const ConfigFolderInputs inputs{QStringLiteral("conf"), path("usr/bin"), path("usr/bin"),
                                        {}, path("home")};
        QCOMPARE(ChooseConfigFolder(inputs), QDir::current().absoluteFilePath(QStringLiteral("conf")));
    }

    void missingUserFolderIsCreatedForItsOwnerOnly()
    {
        // The parent .config is absent too, so the call has to create a chain of folders.
        const QString folder = path("fresh/.config/orvek-viewer");
        QVERIFY(EnsureConfigFolder(folder));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QVERIFY(EnsureConfigFolder(folder)); // already there

        // A regular file in the parent's place makes creation fail whatever the user's rights are.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!EnsureConfigFolder(path("blocker/orvek-viewer")));
    }

private:
    QString path(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }
    QString path(const char *relative) const { return path(QString::fromLatin1(relative)); }

    // Lives as long as the test object and removes the tree with it.
    QTemporaryDir m_root;
};

QTEST_GUILESS_MAIN(TestConfigFolder)
#include "tst_config_folder.moc"
