/*
 * Checks how readings marked in ALARMI, ALARMII and ALARM become events, from the rows of a
 * PeriodStore to the exported CSV file. One path turns a compact text into rows, fetches them and
 * compares the events as text, then feeds the same rows one at a time and expects the same result.
 * Another fills a real table with random rows and compares the events' reading counts with the
 * summary's. The last exports two devices and reads the events file back. The device table is
 * filled once and shared, while each test builds its own store on it.
 */
#include "CsvReadBack.h"
#include "StoreFixture.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "common/FileTimeStamp.h"
#include "db/CDataBase.h"
#include "history/AlarmEvents.h"
#include "history/CsvExport.h"
#include "history/EventColumns.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"
#include "history/SensorSummary.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvek;
using namespace orvek::test;

namespace {

const QDateTime kBase = at(2024, 3, 1, 8, 0, 0);

std::optional<QByteArray> alarmText(QChar c)
{
    if (c == u'-')
        return std::nullopt;
    if (c == u'x')
        return QByteArray("X");
    if (c == u'h')
        return QByteArray("h");
    return QByteArray(1, char(c.unicode()));
}

// "T/V/abc ..." oldest first: seconds after kBase, the value ("n" NULL), and the ALARMI,
// ALARMII and ALARM texts ("-" NULL, "x" "X", "h" "h", else the letter). Returned newest
// first, as the store keeps them.
std::vector<RowSpec> rowsOf(const QString &text)
{
    std::vector<RowSpec> rows;
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u'/');
        RowSpec row{kBase.addSecs(parts[0].toLongLong())};
        if (parts[1] != u"n")
            row.value = parts[1].toFloat();
        row.alarmI = alarmText(parts[2][0]);
        row.alarmII = alarmText(parts[2][1]);
        row.alarm = alarmText(parts[2][2]);
        // Each token goes in front of the earlier ones, so among tokens of one DT the later token
        // is the newer row.
        rows.insert(rows.begin(), row);
    }
    return rows;
}

// "W+ 0..120 n2 x7": level (W, A, C), side (+, -), start..end in seconds after kBase ("*"
// after the end: ongoing), readings, extreme ("-" none).
QString eventsText(const std::vector<AlarmEvent> &events)
{
    QStringList out;
    const NaiveSeconds base = naiveToSeconds(kBase);
    for (const AlarmEvent &e : events) {
        const char *level = e.level == EventLevel::Warning ? "W" : e.level == EventLevel::Alarm ? "A" : "C";
        const char *side = e.side == AlarmMark::High ? "+" : e.side == AlarmMark::Low ? "-" : "";
        out << QStringLiteral("%1%2 %3..%4%5 n%6 x%7")
                   .arg(QLatin1StringView(level), QLatin1StringView(side))
                   .arg(e.start - base)
                   .arg(e.end - base)
                   .arg(e.ongoing ? QStringLiteral("*") : QString())
                   .arg(e.readings)
                   .arg(e.hasExtreme ? QString::number(e.extreme) : QStringLiteral("-"));
    }
    return out.join(u';');
}

// Joins the statistics into one text so that a single comparison covers them. The times of the
// minimum and maximum are included, as they tell which of several equal readings was taken.
QString summaryText(const SensorSummary &s)
{
    return QStringLiteral("n%1 min %2 @%3 max %4 @%5 avg %6 amp %7 counts %8 %9 %10 %11 %12 %13 %14")
        .arg(s.count)
        .arg(double(s.min))
        .arg(s.minDt)
        .arg(double(s.max))
        .arg(s.maxDt)
        .arg(double(s.avg))
        .arg(double(s.amp))
        .arg(s.exceed1Count)
        .arg(s.alarm1LowCount)
        .arg(s.alarm1HighCount)
        .arg(s.exceed2Count)
        .arg(s.alarm2LowCount)
        .arg(s.alarm2HighCount)
        .arg(s.commAlarmCount);
}

// A file that cannot be opened gives "<missing>", so a lost file cannot pass for an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The tests address the devices by their position in the table: 0 is T1 and 1 is T2.
class TestAlarmEvents : public QObject {
    Q_OBJECT

    DeviceTable m_devices;

private slots:
    // Runs once, before the tests. The decimal commas and dates expected in csvFile() depend on
    // the pinned locale.
    void initTestCase()
    {
        pinPolishLocale();
        for (DeviceRecord d : {device("HALA", "T1", "=Termometr", 1), device("HALA", "T2", "Drugi", 2)}) {
            d.dev_val_unit = QStringLiteral("°C");
            m_devices.append(d);
        }
    }

    // An event opens at the first reading with its mark and ends at the DT of the first later
    // reading without it. "0/5/H-- 60/6/H-- 120/1/---" gives 0..120 although the last marked
    // reading is at 60; the two marked readings are counted and 6 is the extreme, while the
    // closing 1 counts for nothing. With no closing reading, the end is the last marked reading
    // and the event is ongoing.
    void intervals_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("events");
        QTest::newRow("no rows") << "" << "";
        QTest::newRow("normal only") << "0/1/--- 60/2/---" << "";
        QTest::newRow("started before the period") << "0/5/H-- 60/6/H-- 120/1/---" << "W+ 0..120 n2 x6";
        QTest::newRow("lasts past the period") << "0/1/--- 60/7/H-- 120/5/H--" << "W+ 60..120* n2 x7";
        QTest::newRow("one reading, ongoing") << "0/5/-L-" << "A- 0..0* n1 x5";
        QTest::newRow("flickers") << "0/5/H-- 10/1/--- 20/6/H-- 30/1/---" << "W+ 0..10 n1 x5;W+ 20..30 n1 x6";
        // The reading at 10 ends the upper event and opens the lower one, so both share that
        // second. On the lower side the extreme is the smallest value, -12.
        QTest::newRow("upper then lower") << "0/9/H-- 10/-9/L-- 20/-12/L-- 30/0/---"
                                          << "W+ 0..10 n1 x9;W- 10..30 n2 x-12";
        QTest::newRow("a gap does not end it") << "0/5/H-- 86400/6/H-- 90000/0/---" << "W+ 0..90000 n2 x6";
        // The levels run independently, so the reading at 20 counts in all three events. The
        // communication event has no extreme although its reading has a value.
        QTest::newRow("levels overlap") << "0/5/H-- 10/8/HH- 20/9/HHC 30/1/---"
                                        << "W+ 0..30 n3 x9;A+ 10..30 n2 x9;C 20..30 n1 x-";
        // Three rows of one DT are told apart by their stored order alone: an event of zero
        // length, then a new one in the same second.
        QTest::newRow("same DT, stored order") << "0/5/H-- 0/1/--- 0/6/H--" << "W+ 0..0 n1 x5;W+ 0..0* n1 x6";
        QTest::newRow("other texts are no level") << "0/5/x-- 10/5/-xx 20/5/h-h 30/5/---" << "";
        // The reading without a value is counted in n2 but cannot be the extreme, so 4 comes from
        // the other one.
        QTest::newRow("NULL values") << "0/n/H-- 10/4/H-- 20/n/--C" << "W+ 0..20 n2 x4;C 20..20* n1 x-";
        QTest::newRow("no value at all") << "0/n/-L-" << "A- 0..0* n1 x-";
        // The values 1 and 9 occur twice each, so both ways of filling the store in intervals()
        // must pick the same DT for a tied minimum and maximum.
        QTest::newRow("equal extremes") << "0/5/--- 10/1/--- 20/9/H-- 30/1/H-- 40/9/---" << "W+ 20..40 n2 x9";
    }
    void intervals()
    {
        QFETCH(QString, rows);
        QFETCH(QString, events);
        PeriodStore store;
        store.reset(&m_devices, false);
        fetch(store, 0, rowsOf(rows));
        store.deviceSink(1); // a device without rows has no events
        QCOMPARE(eventsText(store.deviceRows(0).events), events);
        QVERIFY(store.deviceRows(1).events.empty());

        // The same rows followed from the live view, one by one after the oldest: the same
        // events and statistics as fetched at once (rows of one DT are fetched together).
        const std::vector<RowSpec> all = rowsOf(rows);
        // With no rows there is no oldest one to start from, and size() - 1 below would wrap
        // around to a huge index.
        if (all.empty())
            return;
        std::size_t fetched = all.size() - 1; // the oldest row, with those of its DT
        // Steps towards newer rows while the DT stays the same. For rows at 0, 10, 20 and 30 it
        // stays at index 3 and three rows are left to append; for three rows all at 0 it reaches
        // index 0 and none is left.
        while (fetched > 0 && all[fetched - 1].dt <= all[fetched].dt)
            --fetched;
        PeriodStore followed;
        followed.reset(&m_devices, false);
        fetch(followed, 0, std::vector<RowSpec>(all.begin() + qsizetype(fetched), all.end()));
        // Goes from fetched - 1 down to 0, oldest first, because each appended row has to be the
        // newest so far. Comparing before decrementing lets the unsigned index stop after 0.
        for (std::size_t i = fetched; i-- > 0;)
            QVERIFY(followed.appendNewest(0, all[i].fields()));
        QCOMPARE(eventsText(followed.deviceRows(0).events), events);
        QCOMPARE(summaryText(followed.summary(0)), summaryText(store.summary(0)));
        QCOMPARE(followed.gridRowCount(0), store.gridRowCount(0));
    }

    // The viewer's fetch from a real table: each device's events hold exactly the readings
    // the summary counts, side by side, whatever the texts and ties of DT.
    void readingsAgreeWithSummary()
    {
        if (!TestDatabase::serverAvailable())
            QSKIP("no private database server");
        TestDatabase db(QStringLiteral("events"));
        db.exec(QStringLiteral("CREATE TABLE ev (ID BIGINT AUTO_INCREMENT PRIMARY KEY, DT DATETIME NULL,"
                               " SENSOR VARCHAR(60) NULL, VALUE DOUBLE NULL, UNIT VARCHAR(32) NULL,"
                               " VALUETYPE VARCHAR(32) NULL, RSSI VARCHAR(32) NULL, EXCEEDI DOUBLE NULL,"
                               " ALARMI VARCHAR(8) NULL, EXCEEDII DOUBLE NULL, ALARMII VARCHAR(8) NULL,"
                               " ALARM VARCHAR(8) NULL, TYPE VARCHAR(64) NULL, KEY sensor_dt (SENSOR, DT))"));
        QRandomGenerator random(26);
        // These are SQL literals with their quotes, as they go into the VALUES list unchanged.
        // Three of the eight are NULL, and 'X' and 'h' belong to no level.
        const char *texts[] = {"NULL", "NULL", "NULL", "'H'", "'L'", "'C'", "'X'", "'h'"};
        QStringList values;
        for (int device = 0; device < m_devices.count(); ++device)
            for (int i = 0; i < 400; ++i) {
                auto text = [&] { return QString::fromLatin1(texts[random.bounded(8)]); };
                // The moments are even seconds from 0 to 5998, all inside the 6000 s fetched
                // below. With 400 draws from 3000 moments, ties of DT are practically certain.
                values << QStringLiteral("('%1', '%2', %3, %4, %5, %6)")
                              .arg(kBase.addSecs(random.bounded(3000) * 2).toString(u"yyyy-MM-dd HH:mm:ss"),
                                   SensorKey(m_devices.at(device)), QString::number(random.bounded(100) - 50),
                                   text(), text(), text());
            }
        db.exec(QStringLiteral("INSERT INTO ev (DT, SENSOR, VALUE, ALARMI, ALARMII, ALARM) VALUES ")
                + values.join(u','));
        CDataBase conn;
        const ConnectionSettings s = db.connectionSettings();
        conn.SetParameters(s.user, s.password, s.host, s.name);
        QCOMPARE(conn.Connect(), 0);
        PeriodStore store;
        store.reset(&m_devices, false);
        FetchPeriod(conn, QStringLiteral("ev"), store, kBase, kBase.addSecs(6000));

        for (int device = 0; device < m_devices.count(); ++device) {
            std::uint32_t counts[3][3] = {}; // level, side
            for (const AlarmEvent &e : store.deviceRows(device).events)
                counts[int(e.level)][int(e.side)] += e.readings;
            const SensorSummary &summary = store.summary(device);
            QCOMPARE(summary.count, 400u);
            // Without this, counts of zero on both sides would pass the comparisons below.
            QVERIFY(summary.alarm1HighCount > 0 && summary.commAlarmCount > 0);
            QCOMPARE(counts[int(EventLevel::Warning)][int(AlarmMark::High)], summary.alarm1HighCount);
            QCOMPARE(counts[int(EventLevel::Warning)][int(AlarmMark::Low)], summary.alarm1LowCount);
            QCOMPARE(counts[int(EventLevel::Alarm)][int(AlarmMark::High)], summary.alarm2HighCount);
            QCOMPARE(counts[int(EventLevel::Alarm)][int(AlarmMark::Low)], summary.alarm2LowCount);
            QCOMPARE(counts[int(EventLevel::Communication)][int(AlarmMark::None)], summary.commAlarmCount);
        }
    }

    // The events file comes after the summary file, by start across devices, an outside name
    // guarded against formulas, and "trwa" for an ongoing event.
    void csvFile()
    {
        PeriodStore store;
        store.reset(&m_devices, false);
        // Device 0 has events at 08:00:00 and 10:00:00 and device 1 has one at 08:01:00, so
        // ordering by start must put the second device's event between the two of the first.
        fetch(store, 0, rowsOf("0/5.3/H-- 3725/1/--- 7200/-3/-L-"));
        fetch(store, 1, rowsOf("60/2/--C 120/2/---"));
        QTemporaryDir dir;
        const QString stamp = FileTimeStamp(at(2024, 3, 5, 7, 15, 2));
        const QStringList written = exportAll(store, dir.path(), stamp, nullptr, {}, true);
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.last(), dir.filePath(QStringLiteral("events_20240305_071502.csv")));
        QCOMPARE(exportFileNames(m_devices, stamp, true).last(), QStringLiteral("events_20240305_071502.csv"));
        const QList<QStringList> csv = readCsvBack(readFile(written.last()), ';');
        QCOMPARE(csv.size(), 4);
        QCOMPARE(csv[0], QStringList({"Nazwa", "Poziom", "Próg", "Początek", "Koniec", "Czas trwania",
                                      "Liczba próbek", "Wartość skrajna", "Jednostka", ""}));
        QCOMPARE(csv[1], QStringList({"'=Termometr", "ostrzeżenie", "górny", "01.03.2024 08:00:00",
                                      "01.03.2024 09:02:05", "1:02:05", "1", "5,3", "°C", ""}));
        QCOMPARE(csv[2], QStringList({"Drugi", "alarm komunikacji", "", "01.03.2024 08:01:00",
                                      "01.03.2024 08:02:00", "0:01:00", "1", "", "°C", ""}));
        // The start is also the last reading, so the ongoing event lasts 0:00:00 here. The minus
        // sign of -3,0 gets no apostrophe, unlike the "=" of the name.
        QCOMPARE(csv[3], QStringList({"'=Termometr", "alarm", "dolny", "01.03.2024 10:00:00", "trwa", "0:00:00",
                                      "1", "-3,0", "°C", ""}));
        // Without the events the export is the device and summary files only.
        QCOMPARE(exportAll(store, dir.path(), stamp).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestAlarmEvents)
#include "tst_alarm_events.moc"
