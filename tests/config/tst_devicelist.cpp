/*
 * Checks how device list text becomes records in a DeviceTable. Whole-file rows go through
 * LoadDeviceList, from fixtures or from a temporary file, and compare the accepted keys; the field
 * tests hand bytes straight to parseDeviceList, with one column of a valid line replaced. Two
 * kinds of failure are kept apart: a refused file returns false, while a bad line is only dropped
 * and the call still returns true. The Polish locale pinned at the start is shared state, so a
 * test that changes it has to put it back.
 */
#include "config/DeviceList.h"
#include "config/DeviceTable.h"
#include "DeviceListLines.h"
#include "TestLocale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace orvek;

namespace {

const QByteArray &header = test::DeviceListHeader;
using test::deviceLine;

// Yields devices + 1 lines, the header being the first, with names from T0 up to T(devices - 1).
QByteArray deviceFile(int devices)
{
    QByteArray text = header + "\r\n";
    for (int i = 0; i < devices; ++i)
        text += deviceLine("T" + QByteArray::number(i)) + "\r\n";
    return text;
}

QStringList sensorKeys(const DeviceTable &table)
{
    QStringList keys;
    for (const DeviceRecord &device : table.records())
        keys << SensorKey(device);
    return keys;
}

// An empty name gives the fixture folder itself, which one row uses as a path that cannot be read.
QString fixture(const char *name)
{
    return QStringLiteral(ORVEK_TEST_DATA "/devicelist/") + QString::fromLatin1(name);
}

// QCOMPARE treats nearly equal floats as equal, so an exact value is compared by its bits.
quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

class TestDeviceList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    // Whole files: result and the SENSOR keys of the accepted devices, in table order.
    void load_data()
    {
        QTest::addColumn<QString>("path");       // fixture file, or empty to use `content`
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("keys");

        const QStringList three = {"HALA_T1", "HALA_T2", "HALA_T3"};
        // Fixture rows leave content empty; load() tells the two kinds of row apart by whether
        // path is empty.
        auto file = [&](const char *name, bool activeOnly, bool loaded, const QStringList &keys) {
            QTest::newRow(name) << fixture(name) << QByteArray() << activeOnly << loaded << keys;
        };
        auto text = [&](const char *name, const QByteArray &content, bool loaded, const QStringList &keys) {
            QTest::newRow(name) << QString() << content << true << loaded << keys;
        };

        // The line count rule wins: a header with nothing after it is one line.
        file("header_only.csv", true, false, {});
        file("devices_crlf_bom.csv", true, true, three);
        file("mixed_line_ends.csv", true, true, three);
        file("header_blank.csv", true, false, {});
        file("header_letter_case.csv", true, false, {});
        file("header_25_fields.csv", true, false, {});
        file("header_27_fields.csv", true, true, {"HALA_T1"});
        QTest::newRow("activeOnly on") << fixture("active_variants.csv") << QByteArray() << true << true << QStringList{"HALA_A1"};
        QTest::newRow("activeOnly off") << fixture("active_variants.csv") << QByteArray() << false << true
                                        << QStringList{"HALA_A1", "HALA_A2", "HALA_A3", "HALA_A4", "HALA_A5"};
        file("invalid_between.csv", true, true, {"HALA_OK1", "HALA_OK2", "HALA_OK3"});
        // The expected key contains the separator and quote marks, so the loader has to take them
        // as text here and not split the field on them.
        file("quoted.csv", true, true, {"HALA;1_T \"x\" 1"});
        file("bad_bytes.csv", true, true, {QString("HALA") + QChar(0xFFFD) + "_T1"});
        QTest::newRow("folder cannot be read") << fixture("") << QByteArray() << true << false << QStringList{};
        QTest::newRow("missing file") << fixture("no-such-file.csv") << QByteArray() << true << false << QStringList{};

        text("empty file", "", false, {});
        text("header and final break only", header + "\r\n", false, {});
        // The text between the two breaks is an empty second line: it meets the two-line minimum,
        // so the list loads with no devices, unlike the row above.
        text("empty second line counts", header + "\n\n", true, {});
        text("blank between header and device", header + "\r\n\r\n" + deviceLine("T1"), true, {"HALA_T1"});
        // The header counts toward the limit: 9997 devices make 9998 lines, the most accepted, and
        // one device more is refused. The word "more" as second key makes load() check only the
        // count and both ends.
        text("9998 lines", deviceFile(9997), true, {"HALA_T0", "more"});
        text("9999 lines", deviceFile(9998), false, {});
        text("only CR", header + "\r" + deviceLine("T1") + "\r", true, {"HALA_T1"});
        text("line of empty fields skipped", header + "\r\n;\r\n" + deviceLine("T1"), true, {"HALA_T1"});
    }
    void load()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(bool, activeOnly);
        QFETCH(bool, loaded);
        QFETCH(QStringList, keys);

        QTemporaryDir dir;
        if (path.isEmpty()) {
            path = dir.filePath("devices.csv");
            // The file must be closed by the end of this block, where the QFile is destroyed, so
            // that its buffered bytes are on disk before LoadDeviceList reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        DeviceTable table;
        table.append(DeviceRecord()); // the loader starts from an empty table
        QCOMPARE(LoadDeviceList(path, activeOnly, table), loaded);
        if (keys.value(1) == "more") { // generated: count and both ends
            QCOMPARE(table.count(), 9997);
            QCOMPARE(SensorKey(table.at(0)), keys.at(0));
            QCOMPARE(SensorKey(table.at(9996)), QString("HALA_T9996"));
            return;
        }
        // Refused files expect an empty list, so the record put in beforehand must be gone after a
        // failed load as well.
        QCOMPARE(sensorKeys(table), keys);
    }

    // Every stored column lands in its own field, texts exactly as written.
    void recordColumns()
    {
        // The eight limits all differ, so two swapped columns would show, and each is exact in
        // binary, so none depends on rounding. Commas and points are mixed within the line.
        const QByteArray line = "1; G ;n1;Hala \"A\";NULL;etap 2;ip;port;proto;id;fn;adr;typ;3;"
                                "1,5;2.5;3;-4;5,25;6;-10;110;temperatura;°C;#0A0B0C; opis ";
        DeviceTable table;
        QVERIFY(parseDeviceList(header + "\n" + line + "\n", true, table));
        QCOMPARE(table.count(), 1);
        const DeviceRecord &d = table.at(0);
        QCOMPARE(d.dev_group, " G ");
        QCOMPARE(d.dev_name, "n1");
        QCOMPARE(d.dev_name_ext, "Hala \"A\"");
        QCOMPARE(d.dev_project, "NULL");
        QCOMPARE(d.dev_stage, "etap 2");
        QCOMPARE(d.dev_decimal, 3);
        QCOMPARE(d.dev_alarm_low, 1.5f);
        QCOMPARE(d.dev_alarm_his, 2.5f);
        QCOMPARE(d.dev_alarm_high, 3.0f);
        QCOMPARE(d.dev_alarm_lowlow, -4.0f);
        QCOMPARE(d.dev_alarm_hishis, 5.25f);
        QCOMPARE(d.dev_alarm_highhigh, 6.0f);
        QCOMPARE(d.dev_min_val, -10.0f);
        QCOMPARE(d.dev_max_val, 110.0f);
        QCOMPARE(d.dev_val_type, "temperatura");
        QCOMPARE(d.dev_val_unit, "°C");
        // The first hex pair lands in the lowest byte: #0A0B0C is stored as 0x0C0B0A.
        QCOMPARE(d.dev_val_color, 0x0C0B0Au);
        QCOMPARE(d.dev_description, " opis ");
        QCOMPARE(SensorKey(d), " G _n1");
    }

    // One field of an otherwise valid line: accepted or not, and the value stored.
    void fields_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("accepted");
        // A double holds every 32-bit integer and every float exactly, so one column can serve all
        // three kinds.
        QTest::addColumn<double>("expected"); // limit, colour or dev_decimal

        // Zero-based positions in deviceLine(). fields() repeats these numbers and reads
        // dev_max_val for a limit it does not know, so a column added here needs a branch there.
        enum { Decimal = 13, Low = 14, High = 16, MaxVal = 21, Colour = 24 };
        QTest::newRow("limit dash") << int(Low) << QByteArray("-") << true << double(ValueNotSet);
        QTest::newRow("limit point") << int(Low) << QByteArray("12.5") << true << 12.5;
        QTest::newRow("limit comma") << int(High) << QByteArray("12,5") << true << 12.5;
        QTest::newRow("limit negative exponent") << int(MaxVal) << QByteArray("-1.5e2") << true << -150.0;
        QTest::newRow("limit empty") << int(Low) << QByteArray("") << false << 0.0;
        QTest::newRow("limit two marks") << int(Low) << QByteArray("1.2,5") << false << 0.0;
        QTest::newRow("limit blank") << int(Low) << QByteArray(" 12") << false << 0.0;
        QTest::newRow("limit double dash") << int(Low) << QByteArray("--") << false << 0.0;
        // Float ends near 3.4e38, so 1e39 must reject the line instead of storing infinity.
        QTest::newRow("limit beyond float") << int(Low) << QByteArray("1e39") << false << 0.0;
        QTest::newRow("colour #00FF00") << int(Colour) << QByteArray("#00FF00") << true << double(0x00FF00);
        QTest::newRow("colour FF8000") << int(Colour) << QByteArray("FF8000") << true << double(0x0080FF);
        QTest::newRow("colour lower case") << int(Colour) << QByteArray("#ff8000") << true << double(0x0080FF);
        // Short colours are filled with zeros on the right: F becomes F00000, whose first pair F0
        // goes to the lowest byte.
        QTest::newRow("colour F") << int(Colour) << QByteArray("F") << true << double(0x0000F0);
        QTest::newRow("colour empty") << int(Colour) << QByteArray("") << true << 0.0;
        // Digits after the sixth are ignored: 123456 gives the pairs 12, 34 and 56, and so
        // 0x563412.
        QTest::newRow("colour 12345678") << int(Colour) << QByteArray("12345678") << true << double(0x563412);
        // Without its hashes this is 00FF, filled up to 00FF00.
        QTest::newRow("colour hashes anywhere") << int(Colour) << QByteArray("#0#0#FF##") << true << double(0x00FF00);
        QTest::newRow("colour GG0000") << int(Colour) << QByteArray("GG0000") << false << 0.0;
        QTest::newRow("colour blank") << int(Colour) << QByteArray(" 00FF00") << false << 0.0;
        QTest::newRow("decimal 2") << int(Decimal) << QByteArray("2") << true << 2.0;
        QTest::newRow("decimal negative") << int(Decimal) << QByteArray("-1") << true << -1.0;
        QTest::newRow("decimal int max") << int(Decimal) << QByteArray("2147483647") << true << 2147483647.0;
        QTest::newRow("decimal beyond 32 bits") << int(Decimal) << QByteArray("2147483648") << false << 0.0;
        QTest::newRow("decimal fraction") << int(Decimal) << QByteArray("1,5") << false << 0.0;
        QTest::newRow("decimal empty") << int(Decimal) << QByteArray("") << false << 0.0;
    }
    void fields()
    {
        QFETCH(int, column);
        QFETCH(QByteArray, field);
        QFETCH(bool, accepted);
        QFETCH(double, expected);

        // The expected result is the same under each C library locale, so parsing must not depend
        // on that locale's decimal mark.
        for (const char *cLocale : test::CLibraryLocales) {
            const test::ScopedCLibraryLocale scoped(cLocale);
            QVERIFY2(scoped.ok(), cLocale);
            DeviceTable table;
            // Must be true even for a bad field: it costs the line, not the file.
            QVERIFY(parseDeviceList(header + "\n" + deviceLine("T1", column, field), true, table));
            QVERIFY2(table.count() == (accepted ? 1 : 0), cLocale);
            if (!accepted)
                continue;
            const DeviceRecord &d = table.at(0);
            if (column == 13)
                QCOMPARE(d.dev_decimal, std::int32_t(expected));
            else if (column == 24)
                QCOMPARE(d.dev_val_color, std::uint32_t(expected));
            else {
                const float stored = column == 14 ? d.dev_alarm_low : column == 16 ? d.dev_alarm_high : d.dev_max_val;
                // Plain == is exact where QCOMPARE on floats is not, and the message names the C
                // locale that failed.
                QVERIFY2(stored == float(expected), cLocale);
            }
        }
    }

    void valueNotSetIsTheAgreedFloat()
    {
        // As a float these bits are 4294969856; neighbouring floats are 512 apart there, too close
        // for QCOMPARE's tolerance to tell.
        QCOMPARE(floatBits(ValueNotSet), 0x4F800005u);
        DeviceTable table;
        QVERIFY(parseDeviceList(header + "\n" + deviceLine("T1", 17, "-"), true, table));
        QVERIFY(!isLimitSet(table.at(0).dev_alarm_lowlow));
        QVERIFY(isLimitSet(table.at(0).dev_alarm_low));
    }

    // Both decimal marks are read under a locale whose separator is the point, too.
    void limitsUnderPointLocale()
    {
        test::pinEnglishLocale();
        DeviceTable table;
        const bool loaded = parseDeviceList(header + "\n" + deviceLine("T1", 14, "12,5") + "\n"
                                                + deviceLine("T2", 14, "12.5"),
                                            true, table);
        // Restored before the checks, because a failing check returns at once and would leave the
        // English locale to later tests.
        test::pinPolishLocale();
        QVERIFY(loaded);
        QCOMPARE(table.count(), 2);
        QCOMPARE(table.at(0).dev_alarm_low, 12.5f);
        QCOMPARE(table.at(1).dev_alarm_low, 12.5f);
    }
};

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
