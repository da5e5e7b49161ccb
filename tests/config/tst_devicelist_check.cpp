/*
 * Checks the report on a device list: which lines it names as skipped or repeated, how many it
 * counts as inactive, and why it refuses a whole file. Each row's bytes go through both
 * checkDeviceList and parseDeviceList, and the two must agree on refusal and on the number of
 * accepted devices, so a rule changed in one has to change in the other. A second test covers the
 * recognition of encodings that cannot be read.
 */
#include "config/DeviceList.h"
#include "config/DeviceListCheck.h"
#include "config/TextFileEncoding.h"
#include "DeviceListLines.h"
#include "TestLocale.h"

#include <QStringEncoder>
#include <QtTest>

using namespace orvek;

namespace {

const QByteArray &header = test::DeviceListHeader;
using test::deviceLine;

QByteArray listOf(const QList<QByteArray> &lines)
{
    return header + "\n" + lines.join('\n') + "\n";
}

// "line: reason piece" for each finding.
QStringList describe(const std::vector<DeviceListFinding> &findings)
{
    QStringList out;
    // The reason goes in last, so a percent sign in it is not taken for a place marker.
    for (const DeviceListFinding &f : findings)
        out << QStringLiteral("%1: %2").arg(f.line).arg(f.reason);
    return out;
}

} // namespace

class TestDeviceListCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rejected"); // a piece of the reason; empty: accepted
        QTest::addColumn<QStringList>("skipped"); // "line: piece of the reason"
        QTest::addColumn<QStringList>("duplicates");
        QTest::addColumn<int>("inactive");

        QTest::newRow("each invalid line named with its reason")
            << listOf({deviceLine("A"), deviceLine("B").split(';').mid(0, 9).join(';'), deviceLine("C", 13, "1.5"),
                       deviceLine("D", 16, ""), deviceLine("E", 24, "GG0000"), deviceLine("F")})
            << QString()
            << QStringList{"3: has 9 fields, 26 needed", "4: dev_decimal is not a whole number: \"1.5\"",
                           "5: dev_alarm_high is neither \"-\" nor a number: \"\"",
                           "6: dev_val_color is not a hexadecimal colour: \"GG0000\""}
            << QStringList{} << 0;
        QTest::newRow("repeated device named with its first line")
            << listOf({deviceLine("A"), deviceLine("B"), "", deviceLine("A")}) << QString() << QStringList{}
            << QStringList{"5: device \"HALA_A\" is already on line 2"} << 0;
        // 01 counts as inactive, so the flag is not read as a number.
        QTest::newRow("inactive lines are counted, not reported")
            << listOf({deviceLine("A", 0, "0"), deviceLine("B", 0, "01"), deviceLine("C")}) << QString()
            << QStringList{} << QStringList{} << 2;
        // Only the start of the 100001-character field is expected back; check() also holds every
        // skipped reason under 200 characters.
        QTest::newRow("huge field cut in the reason")
            << listOf({deviceLine("A", 13, QByteArray(100000, '9') + "x")}) << QString()
            << QStringList{"2: dev_decimal is not a whole number: \"999"} << QStringList{} << 0;

        QByteArray overLimit = header + "\n";
        for (int i = 0; i < 9998; ++i)
            overLimit += deviceLine("D" + QByteArray::number(i)) + "\n";
        QTest::newRow("over 9997 devices names the limit")
            << overLimit << "9998 device lines: more than the limit of 9997 devices" << QStringList{}
            << QStringList{} << 0;
        // Header names are compared with their blanks, and the reported column number starts at
        // one.
        QTest::newRow("header with a blank")
            << listOf({deviceLine("A")}).replace("dev_enable;", "dev_enable ;")
            << "header column 1 is \"dev_enable \"" << QStringList{} << QStringList{} << 0;
        QTest::newRow("header only") << header + "\n" << "1 line(s)" << QStringList{} << QStringList{} << 0;
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // Decoded from UTF-8 first, since the lines hold a two-byte degree sign that must become
        // one UTF-16 unit.
        const QByteArray utf16Bytes = utf16(QString::fromUtf8(listOf({deviceLine("A")})));
        QTest::newRow("UTF-16 file") << utf16Bytes << "encoding UTF-16 LE is not supported" << QStringList{}
                                     << QStringList{} << 0;
        // Dropping the two bytes of the mark leaves UTF-16 text that must be recognised by its
        // content.
        QTest::newRow("UTF-16 without a mark") << utf16Bytes.mid(2) << "UTF-16 LE (no byte-order mark)"
                                               << QStringList{} << QStringList{} << 0;
    }

    void check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rejected);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, duplicates);
        QFETCH(int, inactive);

        const DeviceListCheck check = checkDeviceList(bytes, true);
        DeviceTable table;
        const bool loaded = parseDeviceList(bytes, true, table);
        if (rejected.isEmpty()) {
            QVERIFY2(!check.rejected, qPrintable(check.rejected.value_or(QString())));
            QVERIFY(loaded);
        } else {
            QVERIFY(check.rejected);
            QVERIFY2(check.rejected->contains(rejected), qPrintable(*check.rejected));
            QVERIFY(!loaded);
        }
        // The check and the loader agree on what is accepted.
        QCOMPARE(check.accepted, table.count());
        const QStringList gotSkipped = describe(check.skipped);
        // A size mismatch ends the test here, which keeps the indexing below in range. The
        // expected texts are only the beginnings of the reasons.
        QCOMPARE(gotSkipped.size(), skipped.size());
        for (int i = 0; i < skipped.size(); ++i) {
            QVERIFY2(gotSkipped[i].startsWith(skipped[i]), qPrintable(gotSkipped[i]));
            QVERIFY2(gotSkipped[i].size() < 200, qPrintable(gotSkipped[i].left(300)));
        }
        const QStringList gotDuplicates = describe(check.duplicates);
        QCOMPARE(gotDuplicates.size(), duplicates.size());
        for (int i = 0; i < duplicates.size(); ++i)
            QVERIFY2(gotDuplicates[i].startsWith(duplicates[i]), qPrintable(gotDuplicates[i]));
        QCOMPARE(check.inactive, inactive);
    }

    void unsupportedEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding"); // empty: readable
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[DataBase]\r\nName=\xC5\xBC") << QString();
        // Not valid UTF-8, but still readable, so no encoding is named.
        QTest::newRow("Windows-1250") << QByteArray("[DataBase]\nName=\xBF\xF3\xB3w") << QString();
        // The length is given because the text contains zero bytes, at which a plain literal would
        // be cut.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE[\0D\0", 6) << "UTF-16 LE";
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0[\0D", 6) << "UTF-16 BE";
        // Starts with FF FE, the whole UTF-16 LE mark, so the four-byte mark has to take
        // precedence over the two-byte one.
        QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0[\0\0\0", 8) << "UTF-32";
    }

    void unsupportedEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QCOMPARE(unsupportedTextEncoding(bytes).value_or(QString()), encoding);
    }
};

QTEST_GUILESS_MAIN(TestDeviceListCheck)
#include "tst_devicelist_check.moc"
