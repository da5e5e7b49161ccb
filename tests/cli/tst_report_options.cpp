/*
 * Table-driven checks of how ParseReportOptions turns a command line into report options or an
 * error, run against a fixed clock so that relative ranges have exact answers. Qt Test calls each
 * _data slot to fill a table, then runs the slot of the same base name once per row. Rows in the
 * accepted table must yield options with the listed range, outputs and folders; rows in the
 * rejected table must yield no options and a one-line message. Help is tested apart, because it
 * has to win over otherwise bad arguments.
 */
#include "reportcli/ReportOptions.h"
#include "common/NaiveDateTime.h"

#include <QtTest>

using namespace orvek;

namespace {

// Appending Z makes Qt read the text as UTC, so the wall-clock digits stay as written and the
// machine's time zone or daylight saving cannot shift an expected value.
QDateTime naive(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso) + QLatin1Char('Z'), Qt::ISODate);
}

// Every expected end or start that is relative derives from this instant: 24h before it is
// 2024-03-09T06:00:00, and 7d before it is 2024-03-03T06:00:00.
const QDateTime Now = naive("2024-03-10T06:00:00");

} // namespace

class ReportOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
    void helpIgnoresTheRest();
};

void ReportOptionsTest::accepted_data()
{
    // Each row must stream its values in the order and with the types of these columns.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QDateTime>("from"); // invalid: no start given (the oldest reading)
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("outputs"); // c: csv, s: sensor report, m: summary report
    QTest::addColumn<QString>("configDir");
    QTest::addColumn<QString>("outDir");

    const QString def = QStringLiteral("/opt/orvek");
    QTest::newRow("nothing: whole history, all outputs")
        << QStringList{} << QDateTime() << Now << "csm" << def << QString();
    QTest::newRow("from and to")
        << QStringList{"--from", "2024-03-01 00:00:00", "--to", "2024-03-02 23:59:59"}
        << naive("2024-03-01T00:00:00") << naive("2024-03-02T23:59:59") << "csm" << def << QString();
    QTest::newRow("from only ends now")
        << QStringList{"--from", "2024-03-01 00:00:00"} << naive("2024-03-01T00:00:00") << Now
        << "csm" << def << QString();
    QTest::newRow("to only starts at the oldest reading")
        << QStringList{"--to", "2024-03-01 00:00:00"} << QDateTime() << naive("2024-03-01T00:00:00")
        << "csm" << def << QString();
    // Both ends may coincide; the rejected table holds the other side of this boundary, where the
    // start is later than the end.
    QTest::newRow("from equal to to") << QStringList{"--from=2024-03-01 12:00:00", "--to=2024-03-01 12:00:00"}
        << naive("2024-03-01T12:00:00") << naive("2024-03-01T12:00:00") << "csm" << def << QString();
    QTest::newRow("leap day") << QStringList{"--from", "2024-02-29 23:59:59"}
        << naive("2024-02-29T23:59:59") << Now << "csm" << def << QString();
    QTest::newRow("last 24h") << QStringList{"--last", "24h"} << naive("2024-03-09T06:00:00") << Now
        << "csm" << def << QString();
    QTest::newRow("last 7d") << QStringList{"--last", "7d"} << naive("2024-03-03T06:00:00") << Now
        << "csm" << def << QString();
    // US clocks skip an hour on this date, but plain subtraction is expected: 06:00 minus 1h gives
    // 05:00.
    QTest::newRow("last 1h, dst night is naive") << QStringList{"--last=1h"} << naive("2024-03-10T05:00:00")
        << Now << "csm" << def << QString();
    QTest::newRow("csv only") << QStringList{"--csv"} << QDateTime() << Now << "c" << def << QString();
    QTest::newRow("sensor report only") << QStringList{"--sensor-report"} << QDateTime() << Now << "s"
        << def << QString();
    QTest::newRow("summary report only") << QStringList{"--summary-report"} << QDateTime() << Now << "m"
        << def << QString();
    // A repeated switch is harmless, and naming any output turns off those not named, here the
    // sensor report.
    QTest::newRow("two of three, repeated") << QStringList{"--summary-report", "--csv", "--csv"}
        << QDateTime() << Now << "cm" << def << QString();
    QTest::newRow("folders") << QStringList{"--config-dir", "/etc/orvek", "--out", "/srv/raporty"}
        << QDateTime() << Now << "csm" << "/etc/orvek" << "/srv/raporty";
}

void ReportOptionsTest::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, outputs);
    QFETCH(QString, configDir);
    QFETCH(QString, outDir);

    const ReportOptionsResult result = ParseReportOptions(arguments, Now, QStringLiteral("/opt/orvek"));
    // On failure this macro leaves the function, so the dereference below never touches an empty
    // optional.
    QVERIFY2(result.options, qPrintable(result.error));
    const ReportOptions &o = *result.options;
    // Presence is compared first; the value is read only for rows that expect a start, since an
    // open start holds nothing to dereference.
    QCOMPARE(o.from.has_value(), from.isValid());
    if (from.isValid())
        QCOMPARE(*o.from, from);
    // Unlike the start, the end is filled in for every accepted row, with Now when --to is absent.
    QVERIFY(o.to);
    QCOMPARE(*o.to, to);
    QCOMPARE(o.csv, outputs.contains('c'));
    QCOMPARE(o.sensorReport, outputs.contains('s'));
    QCOMPARE(o.summaryReport, outputs.contains('m'));
    QCOMPARE(o.configDir, configDir);
    QCOMPARE(o.outDir, outDir);
    QVERIFY(!o.help);
}

void ReportOptionsTest::rejected_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Matching a fragment ties each failure to its cause without fixing the full wording.
    QTest::addColumn<QString>("named"); // a piece of the one-line message

    QTest::newRow("unknown option") << QStringList{"--pdf"} << "pdf";
    QTest::newRow("stray argument") << QStringList{"raport"} << "raport";
    QTest::newRow("missing value") << QStringList{"--from"} << "from";
    QTest::newRow("empty out") << QStringList{"--out", ""} << "--out";
    QTest::newRow("empty temp") << QStringList{"--temp="} << "--temp";
    QTest::newRow("empty config dir") << QStringList{"--config-dir="} << "--config-dir";
    QTest::newRow("date only") << QStringList{"--from", "2024-03-01"} << "2024-03-01";
    QTest::newRow("local date form") << QStringList{"--to", "01.03.2024 10:00:00"} << "--to";
    QTest::newRow("month 13") << QStringList{"--from", "2024-13-01 00:00:00"} << "2024-13-01";
    QTest::newRow("30 February") << QStringList{"--from", "2024-02-30 00:00:00"} << "2024-02-30";
    QTest::newRow("hour 24") << QStringList{"--to", "2024-03-01 24:00:00"} << "24:00:00";
    QTest::newRow("from after to") << QStringList{"--from", "2024-03-02 00:00:00", "--to", "2024-03-01 00:00:00"}
                                   << "after";
    // Without --to the end is Now, 2024-03-10 06:00, so a start on 11 March falls after it and
    // gets the same message as an explicit reversed range.
    QTest::newRow("from in the future") << QStringList{"--from", "2024-03-11 00:00:00"} << "after";
    QTest::newRow("last without unit") << QStringList{"--last", "24"} << "--last";
    QTest::newRow("last in minutes") << QStringList{"--last", "30m"} << "30m";
    QTest::newRow("last zero") << QStringList{"--last", "0d"} << "0d";
    QTest::newRow("last negative") << QStringList{"--last", "-2d"} << "-2d";
    QTest::newRow("last with from") << QStringList{"--last", "1d", "--from", "2024-03-01 00:00:00"} << "--last";
}

void ReportOptionsTest::rejected()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const ReportOptionsResult result = ParseReportOptions(arguments, Now, QStringLiteral("/opt/orvek"));
    QVERIFY(!result.options);
    QVERIFY2(result.error.contains(named), qPrintable(result.error));
    QVERIFY(!result.error.contains('\n'));
}

void ReportOptionsTest::helpIgnoresTheRest()
{
    // The value junk would fail as a --last range, yet parsing must still succeed with help set.
    const ReportOptionsResult result =
        ParseReportOptions({"--last", "junk", "--help"}, Now, QStringLiteral("/opt/orvek"));
    QVERIFY(result.options);
    QVERIFY(result.options->help);
    const QString usage = ReportUsageText();
    for (const char *option : {"--config-dir", "--from", "--to", "--last", "--csv", "--sensor-report",
                               "--summary-report", "--out", "--help"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // The two spaces after each code are part of the match, so realigning the status list in the
    // usage text breaks this check.
    for (const char *status : {"0  done", "2  wrong", "3  no connection", "4  a query", "5  an output"})
        QVERIFY2(usage.contains(QLatin1String(status)), status);
}

// Runs the tests without a GUI application; the moc file is included after it because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(ReportOptionsTest)
#include "tst_report_options.moc"
