/*
 * Checks how the settings, connection and config INI files are read, created, updated and checked
 * for mistakes, comparing whole files byte by byte. Each test writes its input into a temporary
 * folder of its own, calls the load, save or read function, then looks at the returned record and
 * at the bytes on disk. Fields of AppSettings are reached by "Section/Key" through AppKeys(), the
 * table that the findings test also hands to CheckIniFile. The pinned Polish locale is shared by
 * all tests and decides that decimals are written with a comma.
 */
#include "common/AppError.h"
#include "common/Windows1250.h"
#include "config/IniCheck.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "TestLocale.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace orvek;

namespace {

// Opened without the Text flag, so CR and LF arrive as stored and line ends can be compared. A
// file that can't be opened gives "<missing>", which no expected content equals.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Replaces any earlier content and writes the bytes untranslated; the file is flushed and closed
// when the QFile goes out of scope. QVERIFY works here because the function returns void.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A record's value of the INI key "Section/Key", through the key table.
template <class Record>
QVariant keyValue(const Record &record, std::span<const IniKey<Record>> keys, const QString &name)
{
    for (const IniKey<Record> &k : keys) {
        // The name must match the table's spelling exactly, unlike names inside an INI file, where
        // case is ignored. The field is a variant of member pointers, and the QVariant gets the
        // type of the member it points to.
        if (name == QStringLiteral("%1/%2").arg(QLatin1String(k.section), QLatin1String(k.key)))
            return std::visit([&](auto member) { return QVariant::fromValue(record.*member); }, k.field);
    }
    // A key missing from the table gives a text that names it, so a mistyped row fails with a
    // readable value.
    return QStringLiteral("<no key %1>").arg(name);
}

QVariant appField(const AppSettings &s, const QString &key)
{
    return keyValue(s, AppKeys(), key);
}

// The exact bytes of a new settings.ini, CRLF included. AlarmList is left out on purpose of the
// comparison: it is written only once it has a value.
const QByteArray defaultSettingsIni = "[Application]\r\n"
                                      "ScreenTop=0\r\n"
                                      "ScreenLeft=0\r\n"
                                      "ScreenWidth=900\r\n"
                                      "ScreenHeight=600\r\n"
                                      "ScreenState=0\r\n";

const QByteArray defaultConnectionIni = "[DataBase]\r\n"
                                        "Name=\r\n"
                                        "Password=\r\n"
                                        "User=\r\n"
                                        "Host=\r\n"
                                        "Table=\r\n"
                                        "\r\n"
                                        "[Config]\r\n"
                                        "Path=\r\n";

// StaleAfter and the Alarms section are not here although AppKeys() knows them: they are read when
// present but not put into a new file.
const QByteArray defaultConfigIni = "[View]\r\n"
                                    "Refresh=5\r\n"
                                    "ActiveOnly=1\r\n"
                                    "FullName=1\r\n"
                                    "\r\n"
                                    "[Chart]\r\n"
                                    "Min=0\r\n"
                                    "Max=0\r\n"
                                    "Scale=0\r\n"
                                    "Zoom=0\r\n"
                                    "\r\n"
                                    "[Reports]\r\n"
                                    "Path=\r\n"
                                    "User=\r\n"
                                    "AllCharts=0\r\n";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void missingFilesAreCreatedWithDefaults()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath("settings.ini");
        const QString connection = dir.filePath("connection.ini");
        const QString config = dir.filePath("config.ini");

        // Loading a missing file does two things, both checked below: it returns the defaults and
        // writes them to the path.
        const WindowPlacement placement = LoadWindowPlacement(settings);
        const ConnectionSettings conn = LoadConnectionSettings(connection);
        const AppSettings app = LoadAppSettings(config);

        QCOMPARE(readBytes(settings), defaultSettingsIni);
        QCOMPARE(readBytes(connection), defaultConnectionIni);
        QCOMPARE(readBytes(config), defaultConfigIni);

        QCOMPARE(placement.top, 0);
        QCOMPARE(placement.left, 0);
        QCOMPARE(placement.width, 900);
        QCOMPARE(placement.height, 600);
        QCOMPARE(placement.state, 0);
        QVERIFY(conn.configPath.isEmpty() && conn.password.isEmpty() && conn.host.isEmpty());
        const AppSettings defaults;
        // Goes through the key table instead of naming fields, so a key added to AppKeys() is
        // compared with its default without a change here.
        for (const IniKey<AppSettings> &k : AppKeys()) {
            const QString key = QStringLiteral("%1/%2").arg(QLatin1String(k.section), QLatin1String(k.key));
            QCOMPARE(appField(app, key), appField(defaults, key));
        }

        // The password file is its owner's only.
        QCOMPARE(QFile::permissions(connection) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // config.ini as written by hand: every row is read, and the file stays as it was.
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key"); // "Section/Key"
        // Must hold the type of the member: bool for ActiveOnly, float for Min, int for Refresh.
        QTest::addColumn<QVariant>("expected");

        // Switches are read as integers, 0 for false and any other for true. A word is no integer,
        // so the default true stays, even for "false".
        QTest::newRow("word false gives default true") << QByteArray("[View]\r\nActiveOnly=false\r\n") << "View/ActiveOnly" << QVariant(true);
        QTest::newRow("0 is false") << QByteArray("[View]\r\nActiveOnly=0\r\n") << "View/ActiveOnly" << QVariant(false);
        QTest::newRow("other integer is true") << QByteArray("[View]\r\nFullName=-7\r\n") << "View/FullName" << QVariant(true);
        QTest::newRow("point under Polish gives default") << QByteArray("[Chart]\r\nMin=0.5\r\n") << "Chart/Min" << QVariant(0.0f);
        QTest::newRow("comma under Polish") << QByteArray("[Chart]\r\nMin=0,5\r\n") << "Chart/Min" << QVariant(0.5f);
        QTest::newRow("negative decimal") << QByteArray("[Chart]\r\nMax=-12,25\r\n") << "Chart/Max" << QVariant(-12.25f);
        // 1e39 is a valid double but above the float limit of about 3.4e38; the default is used,
        // not infinity.
        QTest::newRow("decimal too large for float") << QByteArray("[Chart]\r\nMax=1e39\r\n") << "Chart/Max" << QVariant(0.0f);
        QTest::newRow("hex 0xA") << QByteArray("[View]\r\nRefresh=0xA\r\n") << "View/Refresh" << QVariant(10);
        QTest::newRow("hex upper 0X1f") << QByteArray("[Reports]\r\nAllCharts=0X1f\r\n") << "Reports/AllCharts" << QVariant(31);
        QTest::newRow("bare 0x is no integer") << QByteArray("[View]\r\nRefresh=0x\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("StaleAfter when present") << QByteArray("[View]\r\nStaleAfter=900\r\n") << "View/StaleAfter" << QVariant(900);
        // A negative limit is read as 0 rather than replaced like an unreadable one.
        QTest::newRow("StaleAfter negative is off") << QByteArray("[View]\r\nStaleAfter=-5\r\n") << "View/StaleAfter" << QVariant(0);
        QTest::newRow("Alarms Sound when present") << QByteArray("[Alarms]\r\nSound=1\r\n") << "Alarms/Sound" << QVariant(1);
        QTest::newRow("bad hex digit") << QByteArray("[View]\r\nRefresh=0xG\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("trailing text") << QByteArray("[View]\r\nRefresh=12s\r\n") << "View/Refresh" << QVariant(5);
        // One more than the largest int. The value is refused as a whole, not wrapped or cut to
        // the limit.
        QTest::newRow("integer overflow") << QByteArray("[View]\r\nRefresh=2147483648\r\n") << "View/Refresh" << QVariant(5);
        // Written as -2147483647 - 1 because 2147483648 alone does not fit an int, and the minus
        // sign is applied only after the literal.
        QTest::newRow("negative integer") << QByteArray("[Chart]\r\nScale=-2147483648\r\n") << "Chart/Scale" << QVariant(int(-2147483647 - 1));
        QTest::newRow("empty value") << QByteArray("[View]\r\nRefresh=\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("names ignore case") << QByteArray("[VIEW]\r\nrefresh=7\r\n") << "View/Refresh" << QVariant(7);
        QTest::newRow("blanks around key and value") << QByteArray("  [View]  \r\n  Refresh \t=  8 \t\r\n") << "View/Refresh" << QVariant(8);
        // Blanks outside the quotes go first, then one matching pair of quotes; what stood between
        // them is kept as it is.
        QTest::newRow("double quotes removed") << QByteArray("[Reports]\r\nUser= \"Jan Nowak\" \r\n") << "Reports/User" << QVariant("Jan Nowak");
        QTest::newRow("single quotes removed") << QByteArray("[Reports]\r\nUser='x'\r\n") << "Reports/User" << QVariant("x");
        // Only the outer pair goes, so ""x"" leaves "x" with its quotes.
        QTest::newRow("one pair only") << QByteArray("[Reports]\r\nUser=\"\"x\"\"\r\n") << "Reports/User" << QVariant("\"x\"");
        QTest::newRow("unmatched quotes kept") << QByteArray("[Reports]\r\nUser=\"x'\r\n") << "Reports/User" << QVariant("\"x'");
        QTest::newRow("quoted integer") << QByteArray("[View]\r\nRefresh=\"3\"\r\n") << "View/Refresh" << QVariant(3);
        QTest::newRow("equals sign in value") << QByteArray("[Reports]\r\nPath=a=b\r\n") << "Reports/Path" << QVariant("a=b");
        QTest::newRow("first key wins") << QByteArray("[View]\r\nRefresh=3\r\nRefresh=4\r\n") << "View/Refresh" << QVariant(3);
        // The second [View] is not merged into the first: its Refresh=4 is ignored and the default
        // 5 stays, although the first section has no Refresh at all.
        QTest::newRow("first section wins") << QByteArray("[View]\r\nFullName=0\r\n[View]\r\nRefresh=4\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("comment line") << QByteArray("[View]\r\n;Refresh=9\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("key of another section") << QByteArray("[Chart]\r\nRefresh=9\r\n") << "View/Refresh" << QVariant(5);
        QTest::newRow("LF line ends") << QByteArray("[View]\nRefresh=6\n") << "View/Refresh" << QVariant(6);
        QTest::newRow("CR line ends") << QByteArray("[View]\rRefresh=6\r") << "View/Refresh" << QVariant(6);
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[Reports]\r\nUser=Łódź\r\n") << "Reports/User" << QVariant("Łódź");
        // There is no byte order mark here, and these bytes are not valid UTF-8, so the reader has
        // to fall back to Windows-1250 by itself.
        QTest::newRow("Windows-1250") << encodeWindows1250(u"[Reports]\r\nUser=Zażółć gęślą jaźń\r\nPath=C:\\Raporty\r\n") << "Reports/User" << QVariant("Zażółć gęślą jaźń");
        QTest::newRow("Windows-1250 other key") << encodeWindows1250(u"[Reports]\r\nUser=Łukasz\r\nPath=C:\\Raporty\r\n") << "Reports/Path" << QVariant("C:\\Raporty");
        QTest::newRow("only Refresh 2: value") << QByteArray("[View]\r\nRefresh=2\r\n") << "View/Refresh" << QVariant(2);
        QTest::newRow("only Refresh 2: others default") << QByteArray("[View]\r\nRefresh=2\r\n") << "View/ActiveOnly" << QVariant(true);
    }
    void readRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        writeBytes(path, content);

        // The values must not depend on the decimal separator of the C library, so each row is
        // loaded again under every locale in the list.
        for (const char *cLocale : test::CLibraryLocales) {
            const test::ScopedCLibraryLocale scoped(cLocale);
            QVERIFY2(scoped.ok(), cLocale);
            QVERIFY2(appField(LoadAppSettings(path), key) == expected, cLocale);
        }
        QCOMPARE(readBytes(path), content); // never completed or rewritten
        // The Read variant has to agree with the Load variant on the same file; its return value
        // tells that the file was there.
        AppSettings readOnly;
        QVERIFY(ReadAppSettings(path, readOnly));
        QCOMPARE(appField(readOnly, key), expected);
    }

    void connectionValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("connection.ini");
        // Section names in another case still match. The quotes keep the blanks at both ends of
        // the password, and the semicolon inside it starts no comment. The text is UTF-8 without a
        // byte order mark.
        const QByteArray content = "[database]\r\nName=pomiary\r\nPassword=\" tajne; hasło \"\r\n"
                                   "User=odczyt\r\nHost=10.0.0.5:3307\r\nTable=dane\r\n"
                                   "[CONFIG]\r\nPath=C:\\ORVEK\\devices.csv\r\n";
        writeBytes(path, content);
        const ConnectionSettings s = LoadConnectionSettings(path);
        QCOMPARE(s.name, "pomiary");
        QCOMPARE(s.password, " tajne; hasło ");
        QCOMPARE(s.user, "odczyt");
        QCOMPARE(s.host, "10.0.0.5:3307");
        QCOMPARE(s.table, "dane");
        QCOMPARE(s.configPath, "C:\\ORVEK\\devices.csv");
        QCOMPARE(readBytes(path), content);
    }

    void readPlacement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The width is unreadable and the height is missing; both fall back to their own default
        // while the good keys around them are kept.
        writeBytes(path, "[Application]\nScreenTop=-8\nScreenLeft=1930\nScreenWidth=abc\nScreenState=1\n");
        const WindowPlacement p = LoadWindowPlacement(path);
        QCOMPARE(p.top, -8);
        QCOMPARE(p.left, 1930);
        QCOMPARE(p.width, 900);
        QCOMPARE(p.height, 600);
        QCOMPARE(p.state, 1);
    }

    void savePlacement_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<missing>": no file
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("no file") << QByteArray("<missing>")
                                 << QByteArray("[Application]\r\nScreenTop=10\r\nScreenLeft=20\r\nScreenWidth=1280\r\nScreenHeight=1024\r\nScreenState=2\r\n");
        // ScreenTop under [Other] stays 5, as only keys of the right section are touched. A
        // changed line keeps the spelling of its key but loses the blanks around the equals sign:
        // "screenstate = 0" becomes "screenstate=2".
        QTest::newRow("keys updated in place, other lines kept")
            << QByteArray("; placement\n[Other]\nScreenTop=5\n\n[application]\nscreenstate = 0\nX=1\nScreenTop=0\nScreenLeft=0\nScreenWidth=900\nScreenHeight=600\n; end\n")
            << QByteArray("; placement\n[Other]\nScreenTop=5\n\n[application]\nscreenstate=2\nX=1\nScreenTop=10\nScreenLeft=20\nScreenWidth=1280\nScreenHeight=1024\n; end\n");
        // The new keys go right after the last key of the section, before the blank line that sets
        // off the next one. The last line of the file had no line end and gets none.
        QTest::newRow("missing keys go to the end of the section")
            << QByteArray("[Application]\r\nScreenTop=0\r\n\r\n[Other]\r\nA=1")
            << QByteArray("[Application]\r\nScreenTop=10\r\nScreenLeft=20\r\nScreenWidth=1280\r\nScreenHeight=1024\r\nScreenState=2\r\n\r\n[Other]\r\nA=1");
        // A section added at the end is set off from the text before it by one blank line.
        QTest::newRow("missing section appended")
            << QByteArray("[Other]\r\nA=1\r\n")
            << QByteArray("[Other]\r\nA=1\r\n\r\n[Application]\r\nScreenTop=10\r\nScreenLeft=20\r\nScreenWidth=1280\r\nScreenHeight=1024\r\nScreenState=2\r\n");
        QTest::newRow("Windows-1250 lines kept")
            << encodeWindows1250(u"; Ustawienia okna: Łódź\r\n[Application]\r\nScreenTop=1\r\n")
            << encodeWindows1250(u"; Ustawienia okna: Łódź\r\n[Application]\r\nScreenTop=10\r\nScreenLeft=20\r\nScreenWidth=1280\r\nScreenHeight=1024\r\nScreenState=2\r\n");
        // Bytes without a Windows-1250 character and each line's own line end survive.
        QTest::newRow("undefined bytes and mixed line ends kept")
            << QByteArray("; \x81\x98 uwaga\n[Application]\r\nScreenTop=1\rX=\xb9\n")
            << QByteArray("; \x81\x98 uwaga\n[Application]\r\nScreenTop=10\rX=\xb9\nScreenLeft=20\nScreenWidth=1280\n"
                          "ScreenHeight=1024\nScreenState=2\n");
        // The mark announces UTF-8 but the comment's bytes are not valid UTF-8; both must survive
        // the save. The new keys go after the last key, ahead of the comment. The literal is split
        // because d is a hex digit and would extend the escape before it.
        QTest::newRow("byte order mark before Windows-1250 kept")
            << QByteArray("\xef\xbb\xbf[Application]\r\nScreenTop=1\r\n; \xb3\xf3" "d\x9f\r\n")
            << QByteArray("\xef\xbb\xbf[Application]\r\nScreenTop=10\r\nScreenLeft=20\r\nScreenWidth=1280\r\n"
                          "ScreenHeight=1024\r\nScreenState=2\r\n; \xb3\xf3" "d\x9f\r\n");
    }
    void savePlacement()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The marker row leaves the path empty, so the save has to create the file.
        if (before != "<missing>")
            writeBytes(path, before);

        WindowPlacement maximised;
        maximised.top = 10;
        maximised.left = 20;
        maximised.width = 1280;
        maximised.height = 1024;
        maximised.state = 2;
        SaveWindowPlacement(path, maximised);
        QCOMPARE(readBytes(path), after);

        // Reading the result back shows that the saved lines are also the ones the reader picks,
        // whatever else the file holds.
        const WindowPlacement back = LoadWindowPlacement(path);
        QCOMPARE(back.top, 10);
        QCOMPARE(back.left, 20);
        QCOMPARE(back.width, 1280);
        QCOMPARE(back.height, 1024);
        QCOMPARE(back.state, 2);
    }

    // The alarm list's key: read when present, written only once it holds a value.
    void alarmListKeyOnlyOnceOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // A placement without an alarm list must not leave an empty AlarmList line behind.
        SaveWindowPlacement(path, WindowPlacement());
        QCOMPARE(readBytes(path), defaultSettingsIni);
        WindowPlacement opened;
        // The value ends in an equals sign and must come back whole, so a line is split at its
        // first equals sign only.
        opened.alarmList = QStringLiteral("AAAA/+8=");
        SaveWindowPlacement(path, opened);
        QCOMPARE(readBytes(path), defaultSettingsIni + "AlarmList=AAAA/+8=\r\n");
        QCOMPARE(LoadWindowPlacement(path).alarmList, opened.alarmList);
    }

    void unwritableFileThrows()
    {
        QTemporaryDir dir;
        // A path below a plain file can't be opened or created whatever rights the user has, so
        // the failure does not depend on file permissions, which an administrator account may pass
        // over.
        const QString notAFolder = dir.filePath("plain-file");
        writeBytes(notAFolder, "x");
        const QString inside = notAFolder + "/settings.ini";

        const std::function<void()> operations[] = {
            [&] { LoadWindowPlacement(inside); },
            [&] { LoadConnectionSettings(inside); },
            [&] { LoadAppSettings(inside); },
            [&] { SaveWindowPlacement(inside, WindowPlacement()); },
        };
        for (const auto &operation : operations) {
            try {
                operation();
                // Reached only when the operation did not throw. QFAIL returns from the whole
                // test, so the remaining operations are not tried.
                QFAIL("no AppError");
            } catch (const AppError &error) {
                // The message has to open with the Polish for "Cannot" and end with the full path,
                // so that the user sees which file is meant.
                QVERIFY2(error.message().startsWith("Nie można ") && error.message().endsWith(inside),
                         qPrintable(error.message()));
            }
        }
    }

    void readOnlyVariantsCreateNothing()
    {
        QTemporaryDir dir;
        ConnectionSettings conn;
        AppSettings app;
        // On a missing file the Read variants return false and, unlike the Load ones, write no
        // defaults; the empty folder proves it.
        QVERIFY(!ReadConnectionSettings(dir.filePath("connection.ini"), conn));
        QVERIFY(!ReadAppSettings(dir.filePath("config.ini"), app));
        QVERIFY(QDir(dir.path()).isEmpty());

        // With only one key in the file the read still succeeds, and the fields without a line
        // stay empty.
        writeBytes(dir.filePath("connection.ini"), "[Config]\r\nPath=/srv/devices.csv\r\n");
        QVERIFY(ReadConnectionSettings(dir.filePath("connection.ini"), conn));
        QCOMPARE(conn.configPath, "/srv/devices.csv");
        QCOMPARE(conn.name, QString());
    }

    // What the profile rules pass over in silence, each with its line: "kind line first key".
    void findings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("clean file") << QByteArray("[View]\nRefresh=0xA\nActiveOnly=0\n[Chart]\nMin=-0,5\n") << QStringList{};
        QTest::newRow("unreadable numbers")
            << QByteArray("[View]\nRefresh=2s\nActiveOnly=false\n[Chart]\nMin=0.5\nMax=1e39\nScale=\n")
            << QStringList{"unreadable 2 Refresh 5", "unreadable 3 ActiveOnly 1", "unreadable 5 Min 0",
                           "unreadable 6 Max 0", "unreadable 7 Scale 0"};
        QTest::newRow("repeated key, any case: the first counts")
            << QByteArray("[View]\nRefresh=3\nrefresh=4s\n") << QStringList{"key 3 2 refresh"};
        // One finding covers the whole repeated section. Its unreadable and repeated Refresh lines
        // are not listed, since nothing reads them.
        QTest::newRow("repeated section: its keys unread")
            << QByteArray("[View]\nRefresh=3\n[Chart]\nScale=1\n[view]\nRefresh=x\nRefresh=y\n")
            << QStringList{"section 5 1 view"};
        QTest::newRow("unknown keys and texts are not judged")
            << QByteArray("[Reports]\nUser=2s\nPath=;\n[Other]\nRefresh=x\n") << QStringList{};
    }
    void findings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QStringList found;
        // Each finding is turned into one line of text with the fields that matter for its kind,
        // so the whole list, order included, can be compared at once.
        for (const IniFinding &f : CheckIniFile(IniFile::fromBytes(content), AppKeys())) {
            switch (f.kind) {
            case IniFinding::Kind::Unreadable:
                // The two texts are filled in by a single arg call, so a percent sign in the key
                // can't be taken for the next placeholder.
                found << QStringLiteral("unreadable %1 %2 %3").arg(f.line).arg(f.key, f.fallback);
                break;
            case IniFinding::Kind::RepeatedKey:
                found << QStringLiteral("key %1 %2 %3").arg(f.line).arg(f.firstLine).arg(f.key);
                break;
            case IniFinding::Kind::RepeatedSection:
                found << QStringLiteral("section %1 %2 %3").arg(f.line).arg(f.firstLine).arg(f.section);
                break;
            }
        }
        QCOMPARE(found, expected);
    }

    // The INI examples of the README read as they are meant when copied: no comment after a
    // value (the profile rules take it as part of the value).
    void readmeExamplesHaveNoCommentAfterAValue()
    {
        QFile readme(QStringLiteral(ORVEK_TEST_DATA "/../../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
        int examples = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // An example starts with a section header indented by exactly four spaces, the
            // Markdown form of a code block.
            if (!QRegularExpression(QStringLiteral("^    \\[\\w+\\]$")).match(lines[i]).hasMatch())
                continue;
            QString block;
            // Collects the block without its indent and moves i on to the first line after it. The
            // outer loop then skips that line, which loses nothing: it lacks the four spaces a
            // header needs.
            for (; i < lines.size() && lines[i].startsWith(QLatin1String("    ")); ++i)
                block += lines[i].mid(4) + u'\n';
            ++examples;
            // The lines go through the real parser, so a comment put after a value shows up inside
            // the value, semicolon included.
            for (const IniFile::Line &line : IniFile::fromBytes(block.toUtf8()).sectionsAndKeys())
                QVERIFY2(!line.value.contains(u';'), qPrintable(line.key + u'=' + line.value));
        }
        // Without this the test would pass with nothing checked if the README changed its layout
        // and no header matched any more.
        QVERIFY(examples >= 4);
    }
};

// No GUI application is started; the settings are tested on files alone.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
