/*
 * Tests how passes over live sensor rows become a list of active alarms, and how acknowledgements
 * of those alarms survive in a file. Scripted steps go through Site, which sets row values, ends
 * the pass and records the devices signalled as worse; the tests then compare the final list and
 * the signals with short text forms. Further tests cover the table model's texts, restarts on the
 * same file, missing, corrupt and unwritable files, and the wording of notifications. The last one
 * sends notifications over a private D-Bus daemon to a local service object. File writes and bus
 * replies finish later than the call that starts them, so the tests wait in the event loop before
 * checking the results.
 */
#include "LiveFixtures.h"
#include "TestLocale.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "live/AcknowledgementFile.h"
#include "live/AlarmList.h"
#include "live/AlarmListModel.h"
#include "live/AlarmSignal.h"
#include "live/LiveAlarms.h"
#include "live/LiveViewModel.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvek;

namespace {

// Base for the test's clock: "O@200" becomes a reading at 1'700'000'200, and listed() subtracts
// the base again, so expected values stay small offsets.
constexpr qint64 kNow = 1'700'000'000;

// Letters without a case, such as the "N" used for a row not read yet, give Indicator::None.
Indicator indicatorOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'O': return Indicator::Orange;
    case 'R': return Indicator::Red;
    case 'B': return Indicator::Blue;
    case 'G': return Indicator::Green;
    default: return Indicator::None;
    }
}

// Follows the letters of indicatorOf(), so expected lists read like the steps. Green has no
// counterpart because a green row has no alarm level.
QChar letterOf(AlarmLevel level)
{
    switch (level) {
    case AlarmLevel::Warning: return u'O';
    case AlarmLevel::Alarm: return u'R';
    case AlarmLevel::Communication: return u'B';
    }
    // Reached only if a level has no case above; the "?" then shows up in the compared text.
    return u'?';
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with non-empty bytes only.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the old contents. The QFile closes when the function returns, so a Site built
// afterwards reads the complete bytes. QVERIFY leaves only this helper on failure; the calling
// test records the failure but runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Live rows and their alarm list, driven pass by pass as the window drives them.
class Site {
public:
    Site(int devices, const QString &acknowledgementPath)
        : table(test::liveDevices(devices)), alarms(rows, acknowledgementPath)
    {
        // The rows are built and the saved acknowledgements read before the first pass, so that
        // pass can already match them to alarms.
        rows.build(table, true);
        warning = alarms.readAcknowledgements();
        alarms.setDevices(table);
    }

    // "O@100 G R@300": device 0 orange with a reading at kNow + 100, device 1 green, ...;
    // "fail": a pass that could not read the server; "ack 0,2": the user acknowledges.
    void step(const QString &step)
    {
        // A failed pass still ends with passEnded(), but no row gets new values. The empty entry
        // keeps one place per pass in worse, so G, O@200, fail, B@400 gives "|0||0".
        if (step == u"fail") {
            rows.setNotCurrent(30);
            alarms.passEnded(kNow);
            worse << QString();
            return;
        }
        // Acknowledging is not a pass: it adds nothing to worse, so it must not be counted when
        // writing the expected "|" separators.
        if (step.startsWith(u"ack ")) {
            std::vector<int> devices;
            for (const QString &d : step.mid(4).split(u','))
                devices.push_back(d.toInt());
            alarms.acknowledge(devices);
            return;
        }
        // The position of a token is the device index, so a step names the devices from 0 on
        // without gaps. Device 1 gets the text "1,0 °C".
        const QStringList seen = step.split(u' ');
        for (int i = 0; i < seen.size(); ++i) {
            LiveRowValues values;
            values.value = QStringLiteral("%1,0 °C").arg(i);
            values.indicator = indicatorOf(seen[i][0]);
            // indexOf() returns -1 without an "@", which leaves readingSeconds as LiveRowValues
            // sets it up; this is how a reading without a time is made.
            if (const qsizetype at = seen[i].indexOf(u'@'); at > 0)
                values.readingSeconds = kNow + seen[i].mid(at + 1).toLongLong();
            rows.setValues(i, values);
        }
        // Undoes an earlier "fail" before the pass ends, so the alarms are judged on current rows.
        rows.setNotCurrent(std::nullopt);
        // The spy lives for this one pass, so signals of earlier passes cannot be mistaken for
        // this one's.
        QSignalSpy spy(&alarms, &LiveAlarms::enteredWorse);
        alarms.passEnded(kNow);
        QStringList devices;
        // Reads the device list from the first emission. Without an emission the list stays empty
        // and the pass adds an empty string.
        if (!spy.isEmpty())
            for (int d : spy.first().first().value<std::vector<int>>())
                devices << QString::number(d);
        worse << devices.join(u',');
    }

    // "2 R 300; 0 O 100 ack": device, level, "od" after kNow, acknowledged, newest first.
    QString listed() const
    {
        // Keeps the order of entries(), so a comparison with this text checks the sorting as well
        // as the contents.
        QStringList entries;
        for (const ActiveAlarm &a : alarms.list().entries())
            entries << QStringLiteral("%1 %2 %3%4")
                           .arg(a.device)
                           .arg(letterOf(a.level))
                           .arg(a.since - kNow)
                           .arg(a.acknowledged ? QStringLiteral(" ack") : QString());
        return entries.join(QStringLiteral("; "));
    }

    DeviceTable table;
    LiveViewModel rows;
    // Constructed from rows and therefore declared after it: members are built in this order and
    // destroyed in reverse.
    LiveAlarms alarms;
    // What readAcknowledgements() returned at start-up; the tests expect it empty for a missing
    // file and filled for a corrupt one.
    QString warning;
    QStringList worse; // per pass: the devices signalled
};

// Runs the event loop until no write is in progress, for at most 5 s. It returns true at once if
// no write was started, so it also serves before checks that a file was left alone.
bool waitForWrites(LiveAlarms &alarms)
{
    return QTest::qWaitFor([&] { return !alarms.file().writing(); }, 5000);
}

// Stands in for the desktop's notification service on a private bus.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The three lists grow together, one entry per call, so the same index in each describes the
    // same notification.
    QStringList summaries;
    QStringList bodies;
    QList<uint> replaced;

public slots:
    // D-Bus finds the slot by its name and argument types, so the unused parameters must stay, in
    // this order.
    uint Notify(const QString &, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        summaries << summary;
        bodies << body;
        replaced << replacesId;
        // The summary is already appended here, so the first call returns 41 + 1 = 42 and the
        // second 43. The bus test expects 42 to come back as replacesId.
        return 41 + uint(summaries.size());
    }
};

} // namespace

// Lets a QVariant hold the vector that Site::step() takes from the signal spy. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<int>)

class AlarmListTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. The locale is pinned because dates are
    // compared as formatted text, and the vector type is registered before a spy has to record it.
    void initTestCase()
    {
        test::pinPolishLocale();
        qRegisterMetaType<std::vector<int>>();
    }

    // Each row gives the steps, the list after the last step and the devices signalled per pass. N
    // passes need N - 1 separators, and "ack" steps do not count: G, O@200, ack 0, G@250, O@300 is
    // four passes, hence "|0||0".
    void passes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("worse"); // per pass, "|" between passes

        QTest::newRow("already in alarm at start-up: listed at its reading, no signal")
            << QStringList{"O@100 G R@50"} << "0 O 100; 2 R 50" << "";
        // The first pass only sets the starting point and signals nothing; device 1 turns orange
        // in the second, giving "" and "1", joined as "|1".
        QTest::newRow("enters a level") << QStringList{"G G", "G O@200"} << "1 O 200" << "|1";
        QTest::newRow("worse: listed anew") << QStringList{"G G", "O@200 G", "R@300 G", "B@400 G"} << "0 B 400"
                                            << "|0|0|0";
        QTest::newRow("better: new od, no signal") << QStringList{"G", "B@200", "O@300"} << "0 O 300" << "|0|";
        // The reading time moves from 200 to 400, but "od" stays at 200, when the level was
        // entered.
        QTest::newRow("same level, newer readings: unchanged") << QStringList{"G", "R@200", "R@300", "R@400"}
                                                               << "0 R 200" << "|0||";
        QTest::newRow("back to green ends it") << QStringList{"O@100 R@100", "G@200 R@200"} << "1 R 100" << "|";
        QTest::newRow("green then again: a new alarm") << QStringList{"G", "O@200", "ack 0", "G@250", "O@300"}
                                                       << "0 O 300" << "|0||0";
        QTest::newRow("acknowledged then worse: not acknowledged")
            << QStringList{"G", "O@200", "ack 0", "R@300"} << "0 R 300" << "|0|0";
        // Easing from red to orange moves "od" to 300 but keeps the acknowledgement, unlike the
        // worsening in the row before.
        QTest::newRow("acknowledged then better: still acknowledged")
            << QStringList{"G", "R@200", "ack 0", "O@300"} << "0 O 300 ack" << "|0|";
        // The two failed passes neither end the alarm nor move its "od": red at 400 after the gap
        // is still the alarm of 200, acknowledged and not signalled again.
        QTest::newRow("brak odczytu and back at the same level: nothing new")
            << QStringList{"G G", "R@200 G", "ack 0", "fail", "fail", "R@400 G"} << "0 R 200 ack" << "|0|||";
        QTest::newRow("brak odczytu and back worse") << QStringList{"G", "O@200", "fail", "B@400"} << "0 B 400"
                                                     << "|0||0";
        QTest::newRow("brak odczytu and back to green") << QStringList{"G", "O@200", "fail", "G@400"} << "" << "|0||";
        // A failed pass does not use up the silent start: the first pass with readings lists both
        // alarms without a signal.
        QTest::newRow("server lost before the first pass: it still counts as start-up")
            << QStringList{"fail", "O@100 R@100"} << "0 O 100; 1 R 100" << "|";
        // The list is sorted by time, so device 2 comes first, while the signal names the devices
        // in device order: "0,2,3".
        QTest::newRow("newest first, ties in device order")
            << QStringList{"G G G G", "O@200 G R@300 B@200"} << "2 R 300; 0 O 200; 3 B 200" << "|0,2,3";
        QTest::newRow("a row not read yet is not listed") << QStringList{"N O@100"} << "1 O 100" << "";
        // Without a reading time, "od" is the time given to passEnded(), which is kNow and so
        // prints as 0.
        QTest::newRow("a reading without a time: od is now") << QStringList{"G", "R"} << "0 R 0" << "|0";
    }

    void passes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, listed);
        QFETCH(QString, worse);
        QTemporaryDir dir;
        // The number of devices is taken from the last step, so each script has to end with a pass
        // of readings, not with "ack" or "fail".
        Site site(int(steps.back().split(u' ').size()), dir.filePath("ack.json"));
        for (const QString &step : steps)
            site.step(step);
        QCOMPARE(site.listed(), listed);
        QCOMPARE(site.worse.join(u'|'), worse);
        // Counts the entries by hand to check that the list's own counter agrees with them after
        // the whole script.
        int unacknowledged = 0;
        for (const ActiveAlarm &a : site.alarms.list().entries())
            unacknowledged += a.acknowledged ? 0 : 1;
        QCOMPARE(site.alarms.list().unacknowledgedCount(), unacknowledged);
    }

    // The list shows what the rows show: their texts, and "brak odczytu" while no row is current.
    void rowsReadAsTheLiveView()
    {
        QTemporaryDir dir;
        Site site(3, dir.filePath("ack.json"));
        // Device 0 is green and left out; device 1 (100) is newer than device 2 (50), so model row
        // 0 is device 1 and row 1 is device 2.
        site.step("G R@100 O@50");
        AlarmListModel &model = site.alarms.model();
        QCOMPARE(model.rowCount(), 2);
        const auto cell = [&](int row, AlarmColumn column) {
            return model.data(model.index(row, int(column))).toString();
        };
        QCOMPARE(cell(0, AlarmColumn::Name), site.rows.text(1, LivePart::Name));
        QCOMPARE(cell(0, AlarmColumn::Level), QStringLiteral("alarm"));
        QCOMPARE(cell(1, AlarmColumn::Level), QStringLiteral("ostrzeżenie"));
        QCOMPARE(cell(0, AlarmColumn::Value), QStringLiteral("1,0 °C"));
        QCOMPARE(cell(0, AlarmColumn::Since), LocaleRules::current().formatDateTime(naiveFromSeconds(kNow + 100)));
        QCOMPARE(cell(0, AlarmColumn::Acknowledged), QStringLiteral("nie"));

        // The spies start after the first pass, so they count only what the failed pass causes:
        // one dataChanged and no reset. A model reset would make an attached view lose its
        // selection.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        site.step("fail");
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(cell(0, AlarmColumn::Level), QStringLiteral("brak odczytu"));
        QCOMPARE(cell(1, AlarmColumn::Level), QStringLiteral("brak odczytu"));
        QVERIFY(model.data(model.index(0, 0), Qt::ToolTipRole).toString().contains(u"Brak odczytu z bazy danych od 30 s"));
        site.step("G R@100 O@50");
        QCOMPARE(cell(0, AlarmColumn::Level), QStringLiteral("alarm"));

        // A stale reading keeps its level, with the live row's tooltip.
        site.rows.setStaleness(kNow + 1000, 600);
        QVERIFY(model.data(model.index(1, 0), Qt::ToolTipRole).toString().contains(u"Brak nowych odczytów od"));
        QCOMPARE(cell(1, AlarmColumn::Level), QStringLiteral("ostrzeżenie"));
    }

    // Each block is one run of the program: its Site is gone at the closing brace, and the next
    // one knows the past only through the file.
    void restartKeepsAcknowledgements()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ack.json");
        {
            Site site(3, path);
            site.step("G G G");
            site.step("R@200 O@210 G");
            site.step("ack 0,1");
            QVERIFY(waitForWrites(site.alarms));
        }
        {
            // Device 0 still at its level: the same alarm; device 1 went worse meanwhile.
            Site site(3, path);
            QVERIFY(site.warning.isEmpty());
            // Device 0 is red as when acknowledged, so it keeps "od" 200 and its acknowledgement
            // despite the reading at 900. Device 1 was acknowledged as orange and is now red, so
            // it counts as a new alarm from 900. Being the first pass of the run, it signals
            // nothing.
            site.step("R@900 R@900 O@900");
            QCOMPARE(site.listed(), QStringLiteral("1 R 900; 2 O 900; 0 R 200 ack"));
            QCOMPARE(site.worse.join(u'|'), QString());
            QVERIFY(waitForWrites(site.alarms));
            site.step("G@950 R@950 O@950");
        }
        {
            // Device 0 was green at the last run: its acknowledgement went with it.
            Site site(3, path);
            site.step("R@990 G G");
            QCOMPARE(site.listed(), QStringLiteral("0 R 990"));
        }
        {
            // An acknowledgement of an alarm that began after the reading silences nothing.
            writeBytes(path, AcknowledgementsJson({{QStringLiteral("G1_D00"), AlarmLevel::Alarm, kNow + 5000}}));
            Site site(1, path);
            site.step("R@990");
            QCOMPARE(site.listed(), QStringLiteral("0 R 990"));
        }
    }

    void missingFileAcknowledgesNothingAndIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ack.json");
        Site site(2, path);
        QVERIFY(site.warning.isEmpty());
        // Alarms come and go here without being acknowledged, which must not create the file; only
        // "ack 1" does. The saved entry then holds the sensor, its level and the alarm's start,
        // kNow + 200.
        site.step("R@100 G");
        site.step("G@200 O@200");
        QVERIFY(waitForWrites(site.alarms));
        QVERIFY(!QFile::exists(path));
        site.step("ack 1");
        QVERIFY(waitForWrites(site.alarms));
        QCOMPARE(ReadAcknowledgements(path).alarms,
                 (std::vector<AcknowledgedAlarm>{{QStringLiteral("G1_D01"), AlarmLevel::Warning, kNow + 200}}));
    }

    // The inputs fail at different depths: broken JSON, valid JSON of the wrong shape, an unknown
    // level, 30 February, and raw bytes.
    void corruptFileIsIgnoredUntilAcknowledging_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"ack");
        QTest::newRow("another layout") << QByteArray("[1, 2, 3]");
        QTest::newRow("an entry of unknown level")
            << QByteArray(R"({"version":1,"acknowledged":[{"sensor":"G1_D00","level":"loud","since":"2023-11-14T22:13:20"}]})");
        QTest::newRow("a date that does not exist")
            << QByteArray(R"({"version":1,"acknowledged":[{"sensor":"G1_D00","level":"alarm","since":"2023-02-30T22:13:20"}]})");
        // The length is given because the first byte is zero, where a plain C string would end.
        // The 12 bytes include the literal's closing zero.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
    }

    void corruptFileIsIgnoredUntilAcknowledging()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("ack.json");
        writeBytes(path, bytes);
        Site site(2, path);
        QVERIFY2(site.warning.startsWith(QStringLiteral("Plik potwierdzeń alarmów ")), qPrintable(site.warning));
        QVERIFY(site.warning.contains(QDir::toNativeSeparators(path)));
        // The alarm is listed as unacknowledged and then ends, and the corrupt file must still
        // hold its original bytes. Only the later "ack 1" replaces it, with a readable file of one
        // entry.
        site.step("R@100 G");
        QCOMPARE(site.listed(), QStringLiteral("0 R 100"));
        site.step("G@200 G");
        QVERIFY(waitForWrites(site.alarms));
        QCOMPARE(fileBytes(path), bytes);
        site.step("G@300 O@300");
        site.step("ack 1");
        QVERIFY(waitForWrites(site.alarms));
        QCOMPARE(ReadAcknowledgements(path).state, AcknowledgementsRead::State::Read);
        QCOMPARE(ReadAcknowledgements(path).alarms.size(), std::size_t(1));
    }

    // The file cannot be written (its folder is a plain file, which stops root too): one
    // error naming the file and the cause, and the acknowledgements hold for the run.
    void unwritableFolderReportsOnceAndKeepsTheSession()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath("plain");
        writeBytes(notAFolder, "x");
        const QString path = notAFolder + "/ack.json";
        Site site(3, path);
        // Reading below a plain file is treated like a missing file: no warning at start-up, the
        // error comes only with the first save.
        QVERIFY(site.warning.isEmpty());
        QSignalSpy failures(&site.alarms, &LiveAlarms::acknowledgementsNotSaved);
        site.step("G G G");
        site.step("R@100 O@100 B@100");
        site.step("ack 0");
        QVERIFY(failures.wait(5000));
        const QString message = failures.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Nie można zapisać potwierdzeń alarmów w pliku ")), qPrintable(message));
        QVERIFY(message.contains(QDir::toNativeSeparators(path)));
        // The cause is compared with the system's own text for ENOTDIR, so the check does not
        // depend on the language of that text.
        QVERIFY2(message.contains(qt_error_string(ENOTDIR)), qPrintable(message));
        // The second acknowledgement and the end of device 0's alarm both change what would be
        // saved, yet the failure must not be reported again.
        site.step("ack 1");
        site.step("G@200 O@200 B@200");
        QVERIFY(waitForWrites(site.alarms));
        // Leaves time for a late second signal to arrive; without it the count of 1 could be
        // checked too early.
        QTest::qWait(50);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(site.listed(), QStringLiteral("1 O 100 ack; 2 B 100"));
    }

    // A single alarm has its level in the summary and only the sensor in the body. Several have
    // their number in the summary and the level on each line, with at most three lines: five
    // alarms show three and "… i jeszcze 2".
    void notificationText_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::newRow("one") << 1 << "ORVEK Viewer: alarm" << "Czujnik D00 [G1_D00]";
        QTest::newRow("two") << 2 << "ORVEK Viewer: nowe alarmy (2)"
                             << "Czujnik D00 [G1_D00]: alarm\nCzujnik D01 [G1_D01]: alarm";
        QTest::newRow("five") << 5 << "ORVEK Viewer: nowe alarmy (5)"
                              << "Czujnik D00 [G1_D00]: alarm\nCzujnik D01 [G1_D01]: alarm\n"
                                 "Czujnik D02 [G1_D02]: alarm\n… i jeszcze 2";
    }

    void notificationText()
    {
        QFETCH(int, devices);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        std::vector<std::pair<QString, AlarmLevel>> named;
        // One arg() call fills both places marked %1, padded to two digits: i = 2 gives "Czujnik
        // D02 [G1_D02]".
        for (int i = 0; i < devices; ++i)
            named.emplace_back(QStringLiteral("Czujnik D%1 [G1_D%1]").arg(i, 2, 10, QLatin1Char('0')), AlarmLevel::Alarm);
        const NotificationText text = AlarmNotificationText(named);
        QCOMPARE(text.summary, summary);
        QCOMPARE(text.body, body);
    }

    // A private bus with a stand-in for the desktop's notification service.
    void desktopNotificationOnTheBus()
    {
        QTemporaryDir dir;
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=unix:path=") + dir.filePath("bus")});
        // The daemon prints its address on standard output once it is set up, so waiting for that
        // line also ensures there is a bus to connect to.
        QVERIFY2(daemon.waitForReadyRead(10000), qPrintable(daemon.errorString()));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Two separate named connections let the test play both sides, service and viewer, within
        // one process.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        QDBusConnection viewer = QDBusConnection::connectToBus(address, QStringLiteral("viewer"));
        QVERIFY(service.isConnected() && viewer.isConnected());
        NotificationService notifications;
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));

        // The notifier is given only a connection's name, so connectToBus() must have opened
        // "viewer" before this.
        DesktopNotifier notifier(nullptr, QStringLiteral("viewer"));
        QSignalSpy answered(&notifier, &DesktopNotifier::answered);
        QVERIFY(notifier.notify({QStringLiteral("ORVEK Viewer: alarm"), QStringLiteral("Czujnik D00 [G1_D00]")}));
        // The wait runs the event loop in which the service object handles the call. It also has
        // to come before the second notify(), which needs the returned id 42 to replace the first
        // notification; the first call passes 0, meaning nothing to replace.
        QVERIFY(answered.wait(5000));
        QVERIFY(notifier.notify({QStringLiteral("ORVEK Viewer: ostrzeżenie"), QStringLiteral("Czujnik D01 [G1_D01]")}));
        QVERIFY(answered.wait(5000));
        QCOMPARE(notifications.summaries, (QStringList{"ORVEK Viewer: alarm", "ORVEK Viewer: ostrzeżenie"}));
        QCOMPARE(notifications.bodies, (QStringList{"Czujnik D00 [G1_D00]", "Czujnik D01 [G1_D01]"}));
        QCOMPARE(notifications.replaced, (QList<uint>{0, 42})); // the second replaces the first

        // Qt keeps named connections until they are disconnected by name, so both are dropped
        // before the daemon stops.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("viewer"));
        daemon.terminate();
        daemon.waitForFinished();

        // No bus: nothing is sent, nothing fails.
        QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir.filePath("none"), QStringLiteral("gone"));
        // No socket exists at that path, so the connection named "gone" is not connected and
        // notify() has to return false.
        DesktopNotifier without(nullptr, QStringLiteral("gone"));
        QVERIFY(!without.notify({QStringLiteral("x"), QStringLiteral("y")}));
        QDBusConnection::disconnectFromBus(QStringLiteral("gone"));
    }
};

// Supplies main() and runs the private slots as tests. The moc output is included below because
// classes with Q_OBJECT are defined in this .cpp file itself.
QTEST_MAIN(AlarmListTest)
#include "tst_alarm_list.moc"
