/*
 * Builds both PDF reports from made-up snapshots and reads the files back as text, page facts, raw
 * bytes and rendered pixels. The helpers at the top make devices whose cells can be recognised in
 * print, and the tests change the few fields they are about before calling BuildReport. Headings
 * and row labels come from the reports' own lists, while page counts, limits and many texts are
 * written out by hand. The files go into one temporary folder. Where two ways of drawing are
 * compared, the same data is printed twice and the pages are compared pixel by pixel.
 */
#include "PdfProbe.h"
#include "TestLocale.h"

#include "common/AppError.h"
#include "config/DeviceColor.h"
#include "history/ChartPointReduction.h"
#include "history/LineGaps.h"
#include "history/SummaryColumns.h"
#include "reports/CoverBitmap.h"
#include "reports/ReportPageLayout.h"
#include "reports/PdfOneColumn.h"
#include "reports/ReportChartDrawer.h"
#include "common/StopRequest.h"
#include "reports/ReportSnapshot.h"
#include "reports/ReportTexts.h"
#include "reports/TFReport001.h"
#include "reports/TFReport002.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <thread>

using namespace orvek;
namespace Probe = orvek::test::PdfProbe;

namespace {

// The period lasts three and a half days, 302,400 seconds. It starts at midnight and ends at noon,
// so both forms of a date turn up in the pages: 01.03.2024 alone and 04.03.2024 12:00:00 with its
// time.
const QDateTime PeriodStart(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
const QDateTime PeriodEnd(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC);
const QDateTime ExportTime(QDate(2024, 3, 5), QTime(7, 15, 2), Qt::UTC);

// The titles as the grid has them (tst_period_store checks them against the required ones).
QStringList summaryHeader()
{
    QStringList titles;
    for (const SummaryColumnSpec &column : SummaryColumns())
        titles << SummaryColumnHeader(column.column);
    return titles;
}

// The summary cell of device i in a column: a text that names both.
QString summaryMark(int device, SummaryColumn column)
{
    // Device 2 in column 5 gives "r2c5", so a cell printed in the wrong row or column shows which
    // one it is.
    return QStringLiteral("r%1c%2").arg(device).arg(int(column));
}

// Device i (1-based in its name): limits of set 1 only, 200 points over the period.
ReportDevice makeDevice(int i)
{
    // Device 1 becomes S001 and is displayed as "Czujnik 1 [G_S001]". Fields not set here, the
    // second limit set among them, keep the defaults of their types; the limit test relies on
    // that.
    ReportDevice d;
    d.record.dev_name = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
    d.record.dev_group = QStringLiteral("G");
    d.record.dev_name_ext = QStringLiteral("Czujnik %1").arg(i);
    d.record.dev_project = QStringLiteral("Most A");
    d.record.dev_stage = QStringLiteral("Etap 2");
    d.record.dev_val_unit = QStringLiteral("mm");
    d.record.dev_val_type = QStringLiteral("T");
    d.record.dev_decimal = 2;
    d.record.dev_alarm_low = 42.0f;
    d.record.dev_alarm_high = 58.0f;
    d.record.dev_alarm_his = 1.5f;
    // Each step of i moves all three colour channels, so neighbouring lines can be told apart.
    // Device 1 gets 0x00AB3715.
    d.record.dev_val_color = 0x00A03010u + std::uint32_t(i) * 0x000B0705u;
    d.displayName = DeviceDisplayName(d.record, true);
    d.summary.count = 200;
    // The summary is set by hand and not worked out from the points, so a test can change one
    // without the other.
    d.summary.min = 40.5f;
    d.summary.max = 59.25f;
    d.summary.avg = 50.0f;
    d.summary.amp = 18.75f;
    d.summary.minDt = QStringLiteral("02.03.2024 10:00:00");
    d.summary.maxDt = QStringLiteral("03.03.2024 11:30:00");
    d.summary.exceed1Count = 7;
    d.summary.alarm1HighCount = 3;
    d.summary.alarm1LowCount = 4;
    d.summary.commAlarmCount = 1;
    // The cells follow the order of SummaryColumns(). longNamesKeepTheirEnds writes to the Name
    // cell by its enum number, so that order and the enum values must agree.
    for (const SummaryColumnSpec &column : SummaryColumns())
        d.summaryRow << (column.column == SummaryColumn::Name ? d.displayName : summaryMark(i, column.column));
    d.line.title = d.displayName;
    d.line.color = DeviceColor(d.record);
    // The points are 1,500 seconds apart, so the last of the 200 lies 298,500 seconds in, at 10:55
    // on 4 March. The wave swings between 41 and 59 and so crosses both limits of set 1, 42 and
    // 58.
    const double x0 = double(PeriodStart.toSecsSinceEpoch());
    for (int k = 0; k < 200; ++k)
        d.line.points.push_back({x0 + k * 1500.0, 50.0 + 9.0 * std::sin(k / 9.0)});
    return d;
}

// Devices are numbered from 1 and stored from index 0, so devices[1] is "Czujnik 2" and, with all
// lines shown, page 2 of the sensor report. The result depends on nothing but the count, so a
// second call gives equal data to compare a printed file with.
ReportSnapshot makeSnapshot(int devices)
{
    ReportSnapshot s;
    for (int i = 1; i <= devices; ++i)
        s.devices.push_back(makeDevice(i));
    s.summaryHeader = summaryHeader();
    s.settings.reportsUser = QStringLiteral("Jan Kowalski");
    s.settings.fullName = true;
    s.exportTime = ExportTime;
    s.periodStart = PeriodStart;
    s.periodEnd = PeriodEnd;
    return s;
}

// The table prints fewer columns than the grid has, so its headings come from
// TFReport002::columns() and not from summaryHeader().
QStringList summaryTableHeader()
{
    QStringList titles;
    for (SummaryColumn c : TFReport002::columns())
        titles << SummaryColumnHeader(c);
    return titles;
}

// The value the sensor report's table prints beside a label.
QString sensorValue(const ReportSnapshot &snapshot, const ReportDevice &device, const QString &label)
{
    // An unknown label gives a visible marker and not an empty text. Section rows such as OPIS are
    // expected to be empty, and a missing row would otherwise pass for one.
    const qsizetype row = TFReport001::rowLabels().indexOf(label);
    return row < 0 ? QStringLiteral("<no row %1>").arg(label) : TFReport001::rowValues(snapshot, device).value(row);
}

// Each expected piece occurs in text after the one before it.
bool inOrder(const QString &text, const QStringList &pieces, QString *missing)
{
    // The search goes on after the end of the last hit, so a piece listed twice must occur twice,
    // as the web address does on the summary report's chart page. An empty list succeeds at once.
    // The caller's missing is written only on failure.
    qsizetype at = 0;
    for (const QString &piece : pieces) {
        const qsizetype found = text.indexOf(piece, at);
        if (found < 0) {
            *missing = piece;
            return false;
        }
        at = found + piece.size();
    }
    return true;
}

int count(const QByteArray &haystack, const QByteArray &needle)
{
    return int(haystack.count(needle));
}

// Every line of the snapshot replaced by a noisy wave around its own level.
struct NoisyLines {
    // Tests fill these fields by position, so changing their order changes what each number means.
    int points;
    double secondsApart;
    double pointsPerRadian; // of the wave
    double levelStep;       // from one line to the next
    bool spikes;            // a lone peak every 37,813 points
};
// Everything is computed from the point and device numbers, with no random source, so two
// snapshots filled alike are equal and a pixel comparison can be repeated. The old points are
// dropped first; colour, title and visibility stay.
void fillNoisyLines(ReportSnapshot &snapshot, const NoisyLines &shape)
{
    const double x0 = double(PeriodStart.toSecsSinceEpoch());
    for (std::size_t d = 0; d < snapshot.devices.size(); ++d) {
        std::vector<ReportPoint> &points = snapshot.devices[d].line.points;
        points.clear();
        for (int k = 0; k < shape.points; ++k) {
            // The multiplication wraps in 32 bits and scrambles the point number; the remainder
            // modulo 1000, divided by 250, gives 0 to 3.996. On the first line, point 1 gives
            // 2654435761 >> 8 = 10368889, then 889 and a noise of 3.556. The 7919 shifts the
            // sequence from line to line.
            const double noise = double(((std::uint32_t(k) + 7919u * std::uint32_t(d)) * 2654435761u >> 8) % 1000) / 250.0;
            // Point 0 counts as a multiple too, so a line of 150,000 points has four peaks: at 0,
            // 37,813, 75,626 and 113,439.
            const double spike = shape.spikes && k % 37813 == 0 ? 40.0 : 0.0;
            points.push_back({x0 + shape.secondsApart * k,
                              40.0 + shape.levelStep * d + 8.0 * std::sin(k / shape.pointsPerRadian + d) + noise + spike});
        }
    }
}

// Page `page` of a PDF rendered by pdftoppm at 300 dpi.
QImage pageAt300Dpi(const QString &pdf, int page)
{
    // With -singlefile pdftoppm writes prefix.png without a page number, so each call for the same
    // PDF overwrites the picture before it. That does no harm, since the image is loaded before
    // the function returns. If there is no picture to load, the result is a null image.
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                   QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    // RGB32 holds one 32-bit value a pixel, which differingShare relies on when it reads scan
    // lines as QRgb.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Share of the pixels that differ between two pictures of the same size.
double differingShare(const QImage &a, const QImage &b)
{
    // A page that was not rendered, or came out in another size, counts as wholly different. Two
    // null images have equal sizes, so without the second test they would go on to divide zero by
    // zero.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    // A pixel counts once however small its difference, so slightly shifted text edges add up. The
    // limits in the tests have to leave room for that.
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += ra[x] != rb[x];
    }
    return double(differing) / (double(a.width()) * a.height());
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stroke colours of the stroked lines drawn with a dash pattern of width 2.
QStringList dashedStrokes(const QByteArray &contents, const QByteArray &pattern)
{
    QStringList colours;
    // The expression follows the PDF operators in the order they are written: stroke colour (SCN),
    // width, cap, join, dash pattern, then a path of exactly one segment and its stroke. The
    // closing bracket after the pattern keeps "8 4" from matching "8 4 2 4". If the operators came
    // in another order nothing would match, and the rows that expect a limit line would fail.
    const QRegularExpression stroke(
        QStringLiteral("([-\\d. ]+) SCN\\n2 w \\d J \\d j \\[%1 \\]0\\s*d\\n[-\\d. ]+ m\\n[-\\d. ]+ l\\nS\\n")
            .arg(QString::fromLatin1(pattern)));
    auto it = stroke.globalMatch(QString::fromLatin1(contents));
    while (it.hasNext())
        colours << it.next().captured(1).trimmed();
    return colours;
}

} // namespace

// The tests share nothing but the temporary folder. Rows of one data-driven test often write to
// the same name, and each build then replaces the file of the row before.
class TestReports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // The expected texts hold Polish forms such as 58,00, so the locale is fixed before a
        // report formats anything.
        test::pinPolishLocale();
        // A skip in initTestCase skips the whole class, since nearly all of its tests read their
        // result through these tools.
        if (!Probe::toolsAvailable())
            QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are needed");
        QVERIFY(m_dir.isValid());
        // Setting ORVEK_KEEP_PDF to any value, even an empty one, keeps the folder after the run,
        // so the pages can be looked at.
        m_dir.setAutoRemove(!qEnvironmentVariableIsSet("ORVEK_KEEP_PDF"));
        if (!m_dir.autoRemove())
            qInfo("PDF files kept in %s", qPrintable(m_dir.path()));
    }

    // Only an exact midnight drops the time; one second later it prints in full, zeros included.
    void dateTimeText_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight: date only")
            << QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC) << "01.03.2024";
        QTest::newRow("one second past")
            << QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1), Qt::UTC) << "01.03.2024 00:00:01";
        QTest::newRow("afternoon")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC) << "31.12.2024 23:59:59";
    }
    void dateTimeText()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        QCOMPARE(ReportDateTimeText(instant), expected);
    }

    // A snapshot that gives each page its line from the store prints the same pages as one
    // that holds every line.
    void sensorReportWithLinesFromStore()
    {
        const ReportSnapshot copied = makeSnapshot(3);
        ReportSnapshot deferred = copied;
        std::vector<std::vector<ReportPoint>> lines;
        // std::exchange moves each line out and leaves the device an empty one, so the deferred
        // report has no points of its own and can only print what linePoints hands it.
        for (ReportDevice &device : deferred.devices)
            lines.push_back(std::exchange(device.line.points, {}));
        // The function holds lines by reference and is needed while the report is built, so lines
        // must outlive the BuildReport call below. It takes the device's index from 0.
        deferred.linePoints = [&lines](int device) { return lines[std::size_t(device)]; };
        const QString a = path(QStringLiteral("report001_copied.pdf"));
        const QString b = path(QStringLiteral("report001_deferred.pdf"));
        TFReport001().BuildReport(copied, a);
        TFReport001().BuildReport(deferred, b);
        // No margin is given here: a single differing pixel on one of the three pages fails the
        // test.
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(differingShare(pageAt300Dpi(a, page), pageAt300Dpi(b, page)), 0.0);
    }

    void sensorReportDocument()
    {
        const QString file = path(QStringLiteral("report001_layout.pdf"));
        TFReport001().BuildReport(makeSnapshot(5), file);

        QCOMPARE(Probe::info(file, QStringLiteral("Pages")), QStringLiteral("5"));
        QVERIFY(Probe::info(file, QStringLiteral("Page size")).startsWith("842 x 596 pts"));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // The last revision of the catalog asks for one column, chained to the first xref.
        const QByteArray update = pdf.mid(pdf.indexOf("%%EOF") + 5);
        // Everything behind the first end marker is an incremental update that brings a new
        // catalog object. Its dictionary may be written with or without a space after /Type.
        QVERIFY(update.contains("/Type /Catalog") || update.contains("/Type/Catalog"));
        QVERIFY(update.contains("/PageLayout /OneColumn"));
        QVERIFY(update.contains("/Prev "));
        QVERIFY(pdf.endsWith("%%EOF\n"));
        // Its offsets are exact (viewers would otherwise rebuild the table and may ignore it).
        const QRegularExpressionMatch tail =
            QRegularExpression(QStringLiteral("xref\\n(\\d+) 1\\n(\\d{10}) 00000 n\\r\\ntrailer\\n.*/Prev (\\d+).*startxref\\n(\\d+)\\n%%EOF\\n$"),
                               QRegularExpression::DotMatchesEverythingOption)
                .match(QString::fromLatin1(update));
        // The groups are, in order: the number of the one object in the new table, its ten-digit
        // offset, the offset of the earlier table (/Prev) and that of the new table (startxref).
        // Offsets count bytes from the start of the file, so they are checked in pdf and not in
        // update.
        QVERIFY2(tail.hasMatch(), update.constData());
        // If the table names object 12, the bytes at its offset must begin with "12 0 obj"; a
        // shift by one byte fails.
        QVERIFY(pdf.mid(tail.captured(2).toLongLong()).startsWith((tail.captured(1) + " 0 obj").toLatin1()));
        QVERIFY(pdf.mid(tail.captured(4).toLongLong()).startsWith("xref\n"));
        QVERIFY(pdf.mid(tail.captured(3).toLongLong()).startsWith("xref\n"));
        QVERIFY(!pdf.contains("/Outlines"));
        QCOMPARE(count(pdf, "/Subtype /Image"), 1); // the logo, stored once for 5 pages

        const QString page = Probe::text(file, 2);
        QString missing;
        QVERIFY2(inOrder(page,
                         {"RAPORT", "05.03.2024 07:15:02", "Most A :: Etap 2 :: Czujnik 2 [G_S002]",
                          "Jan Kowalski"},
                         &missing),
                 qPrintable(missing + "\n" + page));
        // This search starts again from the top of the page, so its pieces are in order among
        // themselves but are not checked against the ones above.
        QVERIFY2(inOrder(page,
                         {"01.03.2024 - 04.03.2024 12:00:00", "www.orvek.pl", "Strona 2/5"},
                         &missing),
                 qPrintable(missing + "\n" + page));

        // The table: every row's label and value on one line, rows in order.
        const ReportSnapshot snapshot = makeSnapshot(5);
        const QStringList labels = TFReport001::rowLabels();
        const QStringList values = TFReport001::rowValues(snapshot, snapshot.devices[1]);
        QStringList rows;
        for (int r = 0; r < TFReport001::gridRows(); ++r)
            rows << labels[r];
        QVERIFY2(inOrder(page, rows, &missing), qPrintable(missing + "\n" + page));
        // Labels and values are escaped because they hold characters with a meaning in
        // expressions, as in "Amp (Max - Min)" and "Histereza 1 +/-". Rows without a value, such
        // as the section titles, are checked by the label order alone.
        for (int r = 0; r < TFReport001::gridRows(); ++r) {
            const QRegularExpression line(QRegularExpression::escape(labels[r]) + "\\s+"
                                          + QRegularExpression::escape(values[r]));
            QVERIFY2(values[r].isEmpty() || page.contains(line),
                     qPrintable(labels[r] + " / " + values[r] + "\n" + page));
        }
    }

    // [Reports] Events=1: a short table under the chart with the count and the longest
    // events by start; without the key the page has none.
    void sensorReportEvents_data()
    {
        // The pieces in shown must appear in the given order, and those in absent must not appear
        // at all.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("events");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("key unused") << 0 << 8 << QStringList() << QStringList{"Zdarzenia alarmowe", "0:03:00"};
        QTest::newRow("none") << 1 << 0 << QStringList{"Zdarzenia alarmowe: brak"} << QStringList{"Czas trwania"};
        // The second event is still going on, so its row has "trwa" where the end would be, while
        // its length so far is printed all the same.
        QTest::newRow("two") << 1 << 2
                             << QStringList{"Zdarzenia alarmowe: 2", "Poziom", "Czas trwania",
                                            "ostrzeżenie górny 01.03.2024 00:00:00 01.03.2024 00:01:00 0:01:00 5,0",
                                            "alarm dolny 01.03.2024 01:00:00 trwa 0:02:00 -5,0"}
                             << QStringList{"najdłuższych"};
        // The eight events last one to eight minutes and six are kept, so 0:03:00 is the shortest
        // one printed and 0:01:00 and 0:02:00 must be missing.
        QTest::newRow("more than fit") << 1 << 8
                                       << QStringList{"Zdarzenia alarmowe: 8 (6 najdłuższych)", "0:03:00", "0:05:00",
                                                      "0:08:00"}
                                       << QStringList{"0:01:00", "0:02:00"};
    }
    void sensorReportEvents()
    {
        QFETCH(int, setting);
        QFETCH(int, events);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        ReportSnapshot snapshot = makeSnapshot(1);
        snapshot.settings.reportEvents = setting;
        // Event i starts i hours into the period and lasts i + 1 minutes, so the order by start is
        // also the order by length. Even ones are warnings on the high side, odd ones alarms on
        // the low side, and only the last is ongoing.
        for (int i = 0; i < events; ++i) {
            AlarmEvent e;
            e.start = PeriodStart.toSecsSinceEpoch() + i * 3600;
            e.end = e.start + (i + 1) * 60;
            e.readings = 1;
            e.level = i % 2 ? EventLevel::Alarm : EventLevel::Warning;
            e.side = i % 2 ? AlarmMark::Low : AlarmMark::High;
            e.extreme = i % 2 ? -5.0f : 5.0f;
            e.hasExtreme = true;
            e.ongoing = i == events - 1;
            snapshot.devices[0].events.push_back(e);
        }
        const QString file = path(QStringLiteral("report001_events_%1.pdf").arg(QTest::currentDataTag()));
        TFReport001().BuildReport(snapshot, file);
        // The layout text pads columns with runs of spaces. simplified() turns each run and line
        // break into one space, so a table row can be searched for as one plain string.
        const QString page = Probe::text(file, 1).simplified();
        QString missing;
        QVERIFY2(inOrder(page, shown, &missing), qPrintable(missing + "\n" + page));
        for (const QString &text : absent)
            QVERIFY2(!page.contains(text), qPrintable(text + "\n" + page));
        QVERIFY(page.contains(QStringLiteral("Liczba próbek"))); // the statistics stay
    }

    void sensorTableTexts()
    {
        ReportSnapshot snapshot = makeSnapshot(1);
        ReportDevice &d = snapshot.devices[0];
        // A project stored as the text NULL counts as none: the table prints "-" and the subtitle
        // leaves it out.
        d.record.dev_project = QStringLiteral("NULL");
        d.record.dev_stage = QStringLiteral("Etap 1");
        d.record.dev_alarm_low = 12.5f;
        d.record.dev_alarm_lowlow = ValueNotSet;
        d.displayName = QStringLiteral("Czujnik nr 123 abcd"); // 19 characters
        d.summary.max = 7.25f;
        // This is above 2,147,483,647, the largest signed 32-bit number, so a signed conversion on
        // the way to the table would print it wrong.
        d.summary.count = 4000000000u;

        QCOMPARE(TFReport001::rowValues(snapshot, d).size(), TFReport001::rowLabels().size());
        QCOMPARE(TFReport001::subtitle(d), QStringLiteral("Etap 1 :: Czujnik nr 123 abcd"));
        const auto value = [&](const QString &label) { return sensorValue(snapshot, d, label); };
        QCOMPARE(value("Nazwa"), QStringLiteral("Czujnik nr 123 abcd")); // fitted to its cell when printed
        QCOMPARE(value("Projekt"), QStringLiteral("-"));
        QCOMPARE(value("Etap"), QStringLiteral("Etap 1"));
        // The device has two decimals, so its limits and extremes print with both, even where they
        // are zeros.
        QCOMPARE(value("Próg górny 1"), QStringLiteral("58,00"));
        QCOMPARE(value("Histereza 1 +/-"), QStringLiteral("1,50"));
        QCOMPARE(value("Próg dolny 1"), QStringLiteral("12,50"));
        QCOMPARE(value("Próg dolny 2"), QStringLiteral("-"));
        QCOMPARE(value("Liczba próbek"), QStringLiteral("4000000000"));
        QCOMPARE(value("Start"), QStringLiteral("01.03.2024"));
        QCOMPARE(value("Stop"), QStringLiteral("04.03.2024 12:00:00"));
        QCOMPARE(value("Max"), QStringLiteral("7,25 (03.03.2024 11:30:00)"));
        QCOMPARE(value("Min"), QStringLiteral("40,50 (02.03.2024 10:00:00)"));
        QCOMPARE(value("AL :: próg górny 1"), QStringLiteral("3"));
        QCOMPARE(value("AL :: próg dolny 1"), QStringLiteral("4"));
        for (const char *section : {"OPIS", "USTAWIENIA", "STATYSTYKA"})
            QVERIFY(value(QString::fromUtf8(section)).isEmpty());

        // An empty user prints "-".
        snapshot.settings.reportsUser.clear();
        const QString file = path(QStringLiteral("report001_user.pdf"));
        TFReport001().BuildReport(snapshot, file);
        const QString page = Probe::text(file, 1);
        // The user's dash may be read back on the line after the export time or at the end of the
        // subtitle's line, so either place is accepted.
        QVERIFY2(QRegularExpression("07:15:02\\s*\\n.*\\s-\\s*\\n").match(page).hasMatch()
                     || page.contains(QRegularExpression("Etap 1 :: Czujnik nr 123 abcd\\s+-\\s*\\n")),
                 qPrintable(page));
    }

    void sensorPageSelection_data()
    {
        // pageNames lists the devices in print order, and its length is the expected page count. A
        // hidden line has no page unless allCharts is 1.
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<int>("allCharts");
        QTest::addColumn<QStringList>("pageNames");
        QTest::newRow("second hidden") << QList<bool>{true, false, true} << 0
                                       << QStringList{"Czujnik 1 [", "Czujnik 3 ["};
        QTest::newRow("allCharts prints hidden lines too")
            << QList<bool>{true, false, true} << 1
            << QStringList{"Czujnik 1 [", "Czujnik 2 [", "Czujnik 3 ["};
        QTest::newRow("only the last shown") << QList<bool>{false, false, true} << 0
                                             << QStringList{"Czujnik 3 ["};
    }
    void sensorPageSelection()
    {
        QFETCH(QList<bool>, shown);
        QFETCH(int, allCharts);
        QFETCH(QStringList, pageNames);
        ReportSnapshot snapshot = makeSnapshot(int(shown.size()));
        for (int i = 0; i < shown.size(); ++i)
            snapshot.devices[std::size_t(i)].line.visible = shown[i];
        snapshot.settings.allCharts = allCharts;
        const QString file = path(QStringLiteral("report001_selection.pdf"));
        TFReport001 report;
        report.BuildReport(snapshot, file);

        QCOMPARE(Probe::info(file, QStringLiteral("Pages")), QString::number(pageNames.size()));
        for (int k = 0; k < pageNames.size(); ++k) {
            const QString page = Probe::text(file, k + 1);
            QVERIFY2(page.contains(pageNames[k]), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("Strona %1/%2").arg(k + 1).arg(pageNames.size())),
                     qPrintable(page));
        }
        // currentDevice counts devices in the snapshot and not pages. Each row of the data prints
        // its last device, so the index 2 is left behind even where the report has one page.
        QCOMPARE(report.currentDevice, int(shown.size()) - 1);
    }

    void sensorLimitLines_data()
    {
        // low belongs to limit set 1, drawn in the pattern 8 4 2 4, and lowlow to set 2, drawn in
        // 8 4. Hiding the device's line must leave both limits on the chart.
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("lowlow");
        QTest::addColumn<bool>("lineShown");
        QTest::addColumn<bool>("dashDot");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("set 1 only") << 42.0f << ValueNotSet << true << true << false;
        QTest::newRow("both sets") << 42.0f << 38.0f << true << true << true;
        QTest::newRow("set 2 only") << ValueNotSet << 38.0f << true << false << true;
        QTest::newRow("none set") << ValueNotSet << ValueNotSet << true << false << false;
        QTest::newRow("hidden line keeps its limits") << 42.0f << 38.0f << false << true << true;
    }
    void sensorLimitLines()
    {
        QFETCH(float, low);
        QFETCH(float, lowlow);
        QFETCH(bool, lineShown);
        QFETCH(bool, dashDot);
        QFETCH(bool, dashed);
        ReportSnapshot snapshot = makeSnapshot(1);
        ReportDevice &d = snapshot.devices[0];
        d.record.dev_alarm_low = low;
        // With the high limit cleared, each set has at most its low line, so a pattern is found
        // once or not at all.
        d.record.dev_alarm_high = ValueNotSet;
        d.record.dev_alarm_lowlow = lowlow;
        d.line.visible = lineShown;
        // Without allCharts the hidden device would have no page, and BuildReport throws when no
        // device is left to print.
        snapshot.settings.allCharts = 1;
        const QString file = path(QStringLiteral("report001_limits.pdf"));
        TFReport001().BuildReport(snapshot, file);

        const QByteArray contents = Probe::inflatedStreams(readFile(file));
        const QStringList dashDotColours = dashedStrokes(contents, "8 4 2 4");
        const QStringList dashedColours = dashedStrokes(contents, "8 4");
        QCOMPARE(dashDotColours.size(), dashDot ? 1 : 0);
        QCOMPARE(dashedColours.size(), dashed ? 1 : 0);
        // In the device line's colour.
        const QColor c = d.line.color;
        for (const QString &colour : dashDotColours + dashedColours) {
            // The colour is written as three parts from 0 to 1. One step of an 8-bit channel is
            // about 0.004, so 0.01 allows for rounding in the file and little more.
            const QStringList rgb = colour.split(QLatin1Char(' '));
            QCOMPARE(rgb.size(), 3);
            QVERIFY(qAbs(rgb[0].toDouble() - c.redF()) < 0.01);
            QVERIFY(qAbs(rgb[1].toDouble() - c.greenF()) < 0.01);
            QVERIFY(qAbs(rgb[2].toDouble() - c.blueF()) < 0.01);
        }
    }

    void sensorLeftAxis_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<float>("chartMin");
        QTest::addColumn<float>("chartMax");
        QTest::addColumn<float>("deviceMin");
        QTest::addColumn<float>("deviceMax");
        QTest::addColumn<double>("lower"); // NaN: automatic (ticks within the data)
        QTest::addColumn<double>("upper");
        // Scale 1 takes the chart's range, 2 the device's, and 0 and 3 follow the data. Scale 1
        // turns automatic when the minimum is above the maximum or both are zero. Scale 2 falls
        // back to the chart's range when the device's minimum is not set or both its ends are
        // zero, and to automatic when the chart's range is zero as well.
        const double automatic = std::nan("");
        QTest::newRow("0 automatic") << 0 << -50.f << 150.f << -300.f << 300.f << automatic << automatic;
        QTest::newRow("1 global") << 1 << -50.f << 150.f << -300.f << 300.f << -50.0 << 150.0;
        QTest::newRow("1 min above max") << 1 << 150.f << -50.f << -300.f << 300.f << automatic << automatic;
        QTest::newRow("1 both zero") << 1 << 0.f << 0.f << -300.f << 300.f << automatic << automatic;
        QTest::newRow("2 device range") << 2 << -50.f << 150.f << -300.f << 300.f << -300.0 << 300.0;
        QTest::newRow("2 device min not set") << 2 << -50.f << 150.f << ValueNotSet << 300.f << -50.0 << 150.0;
        QTest::newRow("2 device both zero") << 2 << -50.f << 150.f << 0.f << 0.f << -50.0 << 150.0;
        QTest::newRow("2 nothing usable") << 2 << 0.f << 0.f << ValueNotSet << ValueNotSet << automatic << automatic;
        QTest::newRow("3 automatic") << 3 << -50.f << 150.f << -300.f << 300.f << automatic << automatic;
    }
    void sensorLeftAxis()
    {
        QFETCH(int, scale);
        QFETCH(float, chartMin);
        QFETCH(float, chartMax);
        QFETCH(float, deviceMin);
        QFETCH(float, deviceMax);
        QFETCH(double, lower);
        QFETCH(double, upper);
        ReportSnapshot snapshot = makeSnapshot(1);
        snapshot.settings.chartScale = scale;
        snapshot.settings.chartMin = chartMin;
        snapshot.settings.chartMax = chartMax;
        snapshot.devices[0].record.dev_min_val = deviceMin;
        snapshot.devices[0].record.dev_max_val = deviceMax;
        const QString file = path(QStringLiteral("report001_axis.pdf"));
        TFReport001().BuildReport(snapshot, file);

        const QList<double> ticks = Probe::sensorAxisTicks(file, 1);
        // With fewer than three ticks the first and last would say little about the range. On
        // failure the text of the axis strip is printed to show what was read.
        QVERIFY2(ticks.size() >= 3, qPrintable(Probe::textIn(file, 1, 37, 79, 60, 449)));
        if (std::isnan(lower)) {
            // The data and limit lines span 41 .. 59.
            QVERIFY2(ticks.first() >= 40 && ticks.last() <= 60, qPrintable(QString::number(ticks.first())));
        } else {
            // Ticks need not sit on the ends of the axis, so the first and last only have to lie
            // in the outer thirds. For -50 to 150 a third is 66.7: the first tick must be from -50
            // to below 16.7, the last above 83.3 and up to 150.
            const double third = (upper - lower) / 3;
            QVERIFY(ticks.first() >= lower && ticks.first() < lower + third);
            QVERIFY(ticks.last() <= upper && ticks.last() > upper - third);
        }
    }

    void summaryReportPages_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageRows");
        // Page 1 is the chart and a table page holds 31 rows, so 31 devices need two pages, and 32
        // need three, the last with a single row.
        QTest::newRow("1") << 1 << 2 << 1;
        QTest::newRow("31") << 31 << 2 << 31;
        QTest::newRow("32") << 32 << 3 << 1;
        QTest::newRow("62") << 62 << 3 << 31;
    }
    void summaryReportPages()
    {
        QFETCH(int, devices);
        QFETCH(int, pages);
        QFETCH(int, lastPageRows);
        ReportSnapshot snapshot = makeSnapshot(devices);
        // The hidden first device must be missing from the legend and still have its table row,
        // which is why the count below starts at 1.
        snapshot.devices[0].line.visible = false;
        const QString file = path(QStringLiteral("report002_pages.pdf"));
        TFReport002 report;
        report.BuildReport(snapshot, file);

        QCOMPARE(Probe::info(file, QStringLiteral("Pages")), QString::number(pages));
        QVERIFY(Probe::info(file, QStringLiteral("Page size")).startsWith("842 x 596 pts"));
        QVERIFY(readFile(file).contains("/PageLayout /OneColumn"));
        // firstRow is left at the index of the first device on the last page: 0 with two pages, 31
        // with three.
        QCOMPARE(report.firstRow, 31 * (pages - 2));

        const QString chartPage = Probe::text(file, 1);
        QString missing;
        QVERIFY2(inOrder(chartPage, {"RAPORT", "www.orvek.pl", "01.03.2024 - 04.03.2024 12:00:00",
                                     "www.orvek.pl", QStringLiteral("Strona 1/%1").arg(pages)},
                         &missing),
                 qPrintable(missing + "\n" + chartPage));
        QVERIFY2(!chartPage.contains("Czujnik 1 [G_S001]"), qPrintable(chartPage)); // the legend: drawn lines only
        // A single device is the hidden one, so there is no other title to look for.
        if (devices > 1)
            QVERIFY2(chartPage.contains("Czujnik 2 [G_S002]"), qPrintable(chartPage));

        // Every device once, in order, on the table pages; the last page holds the rest.
        const QRegularExpression deviceRow(QStringLiteral("^\\s*Czujnik (\\d+) \\[G_S\\d+\\]\\s+r\\1c3\\s+r\\1c4"),
                                           QRegularExpression::MultilineOption);
        // The number runs on over the pages, so a row that is lost, repeated or out of order
        // fails. The back-references in the expression tie the cells to the name: device 2 counts
        // only if r2c3 and r2c4 follow it.
        int expected = 1;
        for (int p = 2; p <= pages; ++p) {
            const QString page = Probe::text(file, p);
            QVERIFY2(inOrder(page, summaryTableHeader(), &missing), qPrintable(missing + "\n" + page));
            QVERIFY(page.contains(QStringLiteral("Strona %1/%2").arg(p).arg(pages)));
            int rows = 0;
            for (auto it = deviceRow.globalMatch(page); it.hasNext(); ++rows)
                QCOMPARE(it.next().captured(1).toInt(), expected++);
            QCOMPARE(rows, p == pages ? lastPageRows : 31);
        }
        QCOMPARE(expected, devices + 1);
    }

    // Three lines ticked of forty: the legend names those three and no other.
    void summaryLegendListsDrawnLines()
    {
        ReportSnapshot snapshot = makeSnapshot(40);
        for (ReportDevice &device : snapshot.devices)
            device.line.visible = false;
        // Indices count from 0, so these are the devices 5, 17 and 33.
        for (int shown : {4, 16, 32})
            snapshot.devices[std::size_t(shown)].line.visible = true;
        const QString file = path(QStringLiteral("report002_legend.pdf"));
        TFReport002().BuildReport(snapshot, file);
        const QString chartPage = Probe::text(file, 1);
        QStringList titles;
        const QRegularExpression title(QStringLiteral("Czujnik \\d+ \\[G_S\\d+\\]"));
        for (auto it = title.globalMatch(chartPage); it.hasNext();)
            titles << it.next().captured();
        // Sorting as text puts 5 after 17 and 33. It also makes the check independent of the order
        // in which the legend lists its lines.
        titles.sort();
        QCOMPARE(titles, QStringList({"Czujnik 17 [G_S017]", "Czujnik 33 [G_S033]", "Czujnik 5 [G_S005]"}));
    }

    // Names that start alike and do not fit their cell: both reports print them cut in the
    // middle, so the device keys at their ends stay and the two rows differ; a short name
    // prints whole.
    void longNamesKeepTheirEnds()
    {
        ReportSnapshot snapshot = makeSnapshot(3);
        const QStringList names{QStringLiteral("Temperatura hali – strefa północna [HALA_T1]"),
                                QStringLiteral("Temperatura hali – strefa południowa [HALA_T2]")};
        for (int i = 0; i < 2; ++i) {
            ReportDevice &d = snapshot.devices[std::size_t(i)];
            // A device's name is kept both as displayName and in the summary row's Name cell. Both
            // are replaced, so that either report meets the long name.
            d.displayName = names[i];
            d.summaryRow[int(SummaryColumn::Name)] = names[i];
        }
        const QString summary = path(QStringLiteral("report002_names.pdf"));
        TFReport002().BuildReport(snapshot, summary);
        const QString table = Probe::text(summary, 2);
        // The expression takes a name that starts with "Te", holds an ellipsis and ends in its
        // key, and captures the key's digit. Hits in the order 1, 2 show that the two rows can
        // still be told apart.
        const QRegularExpression row(QStringLiteral("^\\s*(Te\\S*….*?\\[HALA_T(\\d)\\])"), QRegularExpression::MultilineOption);
        QStringList printed;
        for (auto it = row.globalMatch(table); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY2(m.captured(1).contains(u'…'), qPrintable(m.captured(1)));
            printed << m.captured(2);
        }
        QCOMPARE(printed, QStringList({"1", "2"}));
        QVERIFY2(table.contains(QRegularExpression("^\\s*Czujnik 3 \\[G_S003\\]", QRegularExpression::MultilineOption)),
                 qPrintable(table));

        const QString sensor = path(QStringLiteral("report001_names.pdf"));
        snapshot.settings.allCharts = 1;
        TFReport001().BuildReport(snapshot, sensor);
        for (int page = 1; page <= 2; ++page) {
            const QString text = Probe::text(sensor, page);
            const QRegularExpressionMatch name =
                QRegularExpression(QStringLiteral("Nazwa +(\\S.*\\S)\\s*$"), QRegularExpression::MultilineOption).match(text);
            QVERIFY2(name.hasMatch(), qPrintable(text));
            // The cell must keep at least the first eight characters and the whole key in
            // brackets; on page 1 the name has to end in [HALA_T1].
            QVERIFY2(name.captured(1).startsWith(QStringLiteral("Temperat")) && name.captured(1).contains(u'…')
                         && name.captured(1).endsWith(QStringLiteral("[HALA_T%1]").arg(page)),
                     qPrintable(name.captured(1)));
        }
    }

    void summaryTableColumns()
    {
        const QString file = path(QStringLiteral("report002_columns.pdf"));
        TFReport002().BuildReport(makeSnapshot(2), file);
        const QString page = Probe::text(file, 2);
        QString missing;
        using S = SummaryColumn;
        // The printed order is written out here and not asked of TFReport002, so moving a column
        // in the report fails this test until the list is changed too.
        QStringList printed{"Czujnik 2 [G_S002]"};
        for (S column : {S::UnitType, S::Count, S::Min, S::Max, S::Avg, S::Amp, S::Exceed1Count, S::Alarm1LowCount,
                         S::Alarm1HighCount, S::Exceed2Count, S::Alarm2LowCount, S::Alarm2HighCount,
                         S::CommAlarmCount})
            printed << summaryMark(2, column);
        QVERIFY2(inOrder(page, printed, &missing), qPrintable(missing + "\n" + page));
        // A mark is looked for together with the space or line end behind it, because r2c1 alone
        // would also be found in r2c10.
        for (S hidden : {S::Project, S::Stage, S::Low1, S::Hysteresis1, S::High1, S::Low2, S::Hysteresis2, S::High2})
            QVERIFY(!page.contains(summaryMark(2, hidden) + ' ') && !page.contains(summaryMark(2, hidden) + '\n'));
    }

    void reportsBeforeAnyFetch()
    {
        ReportSnapshot snapshot = makeSnapshot(2);
        for (ReportDevice &d : snapshot.devices) {
            // A fresh summary has a count of 0 and empty times, so Max prints as "0,00 ()". Points
            // and limits go as well, which leaves the chart no line to draw.
            d.summary = SensorSummary();
            d.line.points.clear();
            d.record.dev_alarm_low = ValueNotSet;
            d.record.dev_alarm_high = ValueNotSet;
        }
        const QString sensor = path(QStringLiteral("report001_empty.pdf"));
        TFReport001().BuildReport(snapshot, sensor);
        QCOMPARE(Probe::info(sensor, QStringLiteral("Pages")), QStringLiteral("2"));
        const QString page = Probe::text(sensor, 1);
        QVERIFY2(page.contains(QRegularExpression("Liczba próbek\\s+0\\n")), qPrintable(page));
        QVERIFY2(page.contains(QRegularExpression("Max\\s+0,00 \\(\\)")), qPrintable(page));
        // With no points the time axis spans the report period.
        const QString axis = Probe::textIn(sensor, 1, 37, 440, 537, 90);
        QVERIFY2(axis.contains("01-03-2024") && axis.contains("04-03-2024"), qPrintable(axis));

        const QString summary = path(QStringLiteral("report002_empty.pdf"));
        TFReport002().BuildReport(snapshot, summary);
        QCOMPARE(Probe::info(summary, QStringLiteral("Pages")), QStringLiteral("2"));
    }

    void errorsLeaveNoFile()
    {
        // No device selected.
        ReportSnapshot none = makeSnapshot(2);
        for (ReportDevice &d : none.devices)
            d.line.visible = false;
        const QString target = path(QStringLiteral("errors/report001.pdf"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("errors")));
        // With every line hidden the sensor report has no page to print and must throw. QFAIL ends
        // the test if it returns normally.
        try {
            TFReport001().BuildReport(none, target);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Brak urządzeń do raportu")));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, TFReport002().BuildReport(ReportSnapshot(), target));
        // The empty folder shows that the two failed builds left neither a report nor a partly
        // written file.
        QVERIFY(QDir(path(QStringLiteral("errors"))).isEmpty());

        // A folder that does not exist, and a "folder" that is a file.
        QFile blocker(path(QStringLiteral("errors/blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // One path has no folder, the other has a plain file where its folder should be. In both
        // cases the message must name the whole path, written with the platform's own separators.
        for (const QString &bad : {path(QStringLiteral("missing/report001.pdf")),
                                   path(QStringLiteral("errors/blocker/report001.pdf"))}) {
            try {
                TFReport001().BuildReport(makeSnapshot(1), bad);
                QFAIL("no error");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(bad)), qPrintable(e.message()));
            }
            QVERIFY(!QFile::exists(bad));
        }
        // Hidden entries are listed too, so a left-over file with a dot name would also show up.
        QCOMPARE(QDir(path(QStringLiteral("errors"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"blocker"});
        // The missing folder must not be created along the way.
        QVERIFY(!QDir(path(QStringLiteral("missing"))).exists());

        // An existing file is replaced.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        TFReport002().BuildReport(makeSnapshot(1), target);
        QVERIFY(readFile(target).startsWith("%PDF-"));
        // Two files remain, the blocker and the report, so replacing the old file leaves nothing
        // beside it.
        QCOMPARE(QDir(path(QStringLiteral("errors"))).entryList(QDir::Files | QDir::Hidden).size(), 2);

        QVERIFY_THROWS_EXCEPTION(AppError, AppendOneColumnLayout("not a pdf"));
    }

    // Built on a worker, whose charts are recorded on this thread (the summary's in steps)
    // and played into its pages, a report prints as one built here; a stop while the worker waits for a chart ends it
    // without a file.
    void reportOnWorkerPrintsAsHere_data()
    {
        QTest::addColumn<bool>("summaryReport");
        QTest::newRow("sensor report") << false;
        QTest::newRow("summary report") << true;
    }
    void reportOnWorkerPrintsAsHere()
    {
        QFETCH(bool, summaryReport);
        // The summary's chart: 30 overlapping noisy lines of 2,000 points, more than one
        // step of the window's thread.
        ReportSnapshot snapshot = makeSnapshot(summaryReport ? 30 : 3);
        // The 2,000 points, 120 seconds apart, cover 240,000 seconds of the period. Levels a third
        // of a unit apart under a wave of 8 make the lines overlap.
        if (summaryReport)
            fillNoisyLines(snapshot, {2000, 120.0, 80.0, 1.0 / 3.0, false});
        const auto build = [&](const QString &file) {
            if (summaryReport)
                TFReport002().BuildReport(snapshot, file);
            else
                TFReport001().BuildReport(snapshot, file);
        };
        // Returns whether the report stopped.
        const auto onWorker = [&](const QString &file, const StopRequest &stop) {
            // Both flags are written by the worker and read by this thread, so they are atomic.
            std::atomic_bool stopped = false;
            std::atomic_bool finished = false;
            std::thread worker([&] {
                // The hand-off is made on the worker itself before the build and stays alive until
                // the build has ended or stopped.
                ReportChartHandOff handOff(stop);
                // An exception that leaves a thread's function ends the program, so the stop is
                // caught here and passed on as a flag.
                try {
                    build(file);
                } catch (const WorkStopped &) {
                    stopped = true;
                }
                finished = true;
            });
            // This thread draws the worker's charts until it ends.
            while (!finished)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Joining any earlier would block this thread while the worker waits for it to draw a
            // chart, and neither would go on. The join also has to come before the return, because
            // the worker uses the locals by reference.
            worker.join();
            return bool(stopped);
        };
        const QString here = path(QStringLiteral("here_%1.pdf").arg(summaryReport));
        const QString there = path(QStringLiteral("worker_%1.pdf").arg(summaryReport));
        build(here);
        StopRequest noStop;
        QVERIFY(!onWorker(there, noStop));
        // Page count and text must agree exactly; only the pixels get a margin.
        QCOMPARE(Probe::info(there, QStringLiteral("Pages")), Probe::info(here, QStringLiteral("Pages")));
        QCOMPARE(Probe::text(there), Probe::text(here));
        // The lines are the same; the chart's texts may sit a fraction of a point apart (a
        // played recording places a text by its whole-pixel ascent), which shows in the
        // edges of every tick label and legend title.
        for (int page = 1; page <= (summaryReport ? 1 : 3); ++page) {
            const double share = differingShare(pageAt300Dpi(there, page), pageAt300Dpi(here, page));
            qInfo("page %d: differing pixels %.4f %%", page, share * 100);
            // A page at 300 dpi has about 8.7 million pixels, so the limit of 1.5 % is some
            // 130,000 of them.
            QVERIFY2(share <= 0.015, qPrintable(QString::number(share * 100) + QStringLiteral(" %")));
        }

        const QString stoppedFile = path(QStringLiteral("stopped_%1.pdf").arg(summaryReport));
        // The stop is requested before the worker starts, so the result does not hang on timing:
        // the build must end with WorkStopped.
        StopRequest stop;
        stop.request();
        QVERIFY(onWorker(stoppedFile, stop));
        QVERIFY(!QFileInfo::exists(stoppedFile));
    }

    // Lines reduced to the first, lowest, highest and last point of each printed pixel
    // column and written as printed lines (per point column, on a grid, stretches buried by
    // later lines left out) print as the whole lines through the chart's own sampling, in a
    // smaller file.
    // A pause in the readings, with the line's breaks put in as the snapshot puts them for
    // [Chart] Gaps: the printed line stops at the pause and starts again after it.
    void chartBreaksAtAGap_data()
    {
        QTest::addColumn<bool>("gaps");
        QTest::addColumn<int>("points");
        QTest::newRow("drawn across") << false << 200;
        QTest::newRow("broken") << true << 200;
        QTest::newRow("broken, reduced dense line") << true << 60000;
    }
    void chartBreaksAtAGap()
    {
        QFETCH(bool, gaps);
        QFETCH(int, points);
        ReportSnapshot snapshot = makeSnapshot(1);
        ReportDevice &d = snapshot.devices[0];
        const double x0 = double(PeriodStart.toSecsSinceEpoch());
        // The readings span 300,000 seconds whatever their number: 200 are 1,500 seconds apart,
        // 60,000 are 5.
        const double step = 300000.0 / points;
        std::vector<PeriodStore::Point> line;
        // For 200 points k takes the values 0 to 79 and 120 to 199. Each part holds 80 readings,
        // with a pause of 61,500 seconds between them.
        for (int k = 0; k < points; ++k)
            if (k < points * 2 / 5 || k >= points * 3 / 5) // nothing in the middle fifth
                line.push_back({x0 + step * k, 50.0});
        // The breaks go in before the reduction, so the dense row also checks that
        // ReduceChartPoints keeps them.
        if (gaps)
            line = WithGapBreaks(line);
        line = ReduceChartPoints(line, ReportPageLayout::ChartColumns);
        d.line.points.clear();
        for (const PeriodStore::Point &p : line)
            d.line.points.push_back({p.x, p.y});
        const QString file = path(QStringLiteral("report002_gap.pdf"));
        TFReport002().BuildReport(snapshot, file);
        const QImage page = pageAt300Dpi(file, 1);
        QVERIFY(!page.isNull());

        // The row of the page with the most pixels of the line's colour is the line.
        const QColor c = d.line.color;
        // The channel differences are added up, and a sum below 60 still counts, so slightly
        // blended pixels of the line are included.
        const auto isLine = [&](int x, int y) {
            const QColor p = page.pixelColor(x, y);
            return qAbs(p.red() - c.red()) + qAbs(p.green() - c.green()) + qAbs(p.blue() - c.blue()) < 60;
        };
        // All readings are 50.0, so the line is level and can be found as a single row of pixels.
        int lineRow = -1, most = 0;
        for (int y = 0; y < page.height(); ++y) {
            int n = 0;
            for (int x = 0; x < page.width(); ++x)
                n += isLine(x, y);
            if (n > most)
                most = n, lineRow = y;
        }
        // The page is about 3,500 pixels wide, so more than 1,000 matches in one row mean a long
        // line and not a few stray pixels.
        QVERIFY(most > 1000);
        // Runs of columns along that row: one line, or two parts with the pause between.
        QList<int> runs;
        // Each change from off to on opens a new run, so even one blank column would split the
        // line.
        bool inRun = false;
        for (int x = 0; x < page.width(); ++x) {
            const bool on = isLine(x, lineRow);
            if (on && !inRun)
                runs << 0;
            if (on)
                ++runs.back();
            inRun = on;
        }
        QCOMPARE(runs.size(), gaps ? 2 : 1);
        // Both parts cover the same length of time, so their printed lengths must agree to within
        // 20 pixels.
        if (gaps)
            QVERIFY2(qAbs(runs[0] - runs[1]) < 20, qPrintable(QString::number(runs[0]) + " " + QString::number(runs[1])));
    }

    void printedLinesPrintAsWholeLines_data()
    {
        QTest::addColumn<bool>("summaryReport");
        QTest::addColumn<bool>("longLines");
        QTest::newRow("sensor report") << false << true;
        QTest::newRow("summary report") << true << true;
        // The other tests' 40 lines of 200 points, one on another: a point or more apart,
        // so nothing is sampled, only moved to the grid.
        QTest::newRow("summary report, short equal lines") << true << false;
    }
    void printedLinesPrintAsWholeLines()
    {
        QFETCH(bool, summaryReport);
        QFETCH(bool, longLines);
        ReportSnapshot whole = makeSnapshot(longLines ? 6 : 40);
        // Slow drift with noise and a few lone spikes, 150,000 points; neighbouring lines
        // overlap.
        if (longLines)
            fillNoisyLines(whole, {150000, 10.0, 4000.0, 3.0, true});
        ReportSnapshot reduced = whole;
        for (ReportDevice &device : reduced.devices) {
            // ReduceChartPoints works on the store's point type, so each line is converted,
            // reduced and converted back. The copy must be complete before the device's own points
            // are cleared.
            std::vector<PeriodStore::Point> points;
            for (const ReportPoint &p : device.line.points)
                points.push_back({p.x, p.y});
            device.line.points.clear();
            for (const PeriodStore::Point &p : ReduceChartPoints(points, ReportPageLayout::ChartColumns))
                device.line.points.push_back({p.x, p.y});
        }
        // Fewer than 30,000 of the 150,000 points may be left, or the comparison would say little
        // about the reduction.
        if (longLines)
            QVERIFY(reduced.devices[0].line.points.size() < whole.devices[0].line.points.size() / 5);

        const QString wholeFile = path(QStringLiteral("whole_%1_%2.pdf").arg(summaryReport).arg(longLines));
        const QString reducedFile = path(QStringLiteral("reduced_%1_%2.pdf").arg(summaryReport).arg(longLines));
        if (summaryReport) {
            TFReport002 plain;
            // Plain is set for the whole lines only; the reduced ones use the report's default
            // drawing and are measured against it.
            plain.lineDrawing = LineDrawing::Plain;
            plain.BuildReport(whole, wholeFile);
            TFReport002().BuildReport(reduced, reducedFile);
        } else {
            TFReport001 plain;
            plain.lineDrawing = LineDrawing::Plain;
            plain.BuildReport(whole, wholeFile);
            TFReport001().BuildReport(reduced, reducedFile);
        }
        const double share = differingShare(pageAt300Dpi(wholeFile, 1), pageAt300Dpi(reducedFile, 1));
        const qint64 wholeBytes = QFileInfo(wholeFile).size();
        // For long lines the reduced summary report must be smaller than three quarters of the
        // whole one, the sensor report just smaller. The sizes of the short lines' files are not
        // compared.
        const qint64 reducedBytes = QFileInfo(reducedFile).size();
        qInfo("differing pixels: %.4f %%, %lld bytes against %lld", share * 100, reducedBytes, wholeBytes);
        // Half a percent of the page is about 43,500 pixels.
        QVERIFY2(share <= 0.005, qPrintable(QString::number(share * 100) + QStringLiteral(" %")));
        // One line a chart buries nothing: the sensor report gains only the shorter numbers.
        if (longLines)
            QVERIFY(reducedBytes < (summaryReport ? wholeBytes * 3 / 4 : wholeBytes));
    }

    // The cover bitmap of one bit a pixel sets and finds set exactly the pixels a byte a
    // pixel would: spans within a word, across words and at the row's ends.
    void coverBitmapMatchesOneBytePerPixel()
    {
        // The width of 203 is no multiple of 8, so the last word of a row is only partly used
        // whatever the word's size.
        const QSize size(203, 7);
        CoverBitmap bits(size);
        std::vector<std::vector<bool>> bytes(std::size_t(size.height()), std::vector<bool>(std::size_t(size.width())));
        // The fixed seed gives the same 3,000 steps in each run, so a failure can be repeated.
        QRandomGenerator random(29);
        for (int step = 0; step < 3000; ++step) {
            const int y = random.bounded(size.height());
            int x0 = random.bounded(size.width());
            // Spans include both ends and are cut at the last column, 202. Every third one is up
            // to 140 pixels long, the others up to 12.
            int x1 = std::min(size.width() - 1, x0 + random.bounded(step % 3 == 0 ? 140 : 12));
            const auto &row = bytes[std::size_t(y)];
            // The end iterator lies one past x1 because x1 itself belongs to the span. The
            // expected answer is taken before this step sets anything, as is the bitmap's.
            const bool expected = std::all_of(row.begin() + x0, row.begin() + x1 + 1, [](bool set) { return set; });
            QVERIFY2(bits.allSet(y, x0, x1) == expected, qPrintable(QStringLiteral("row %1, %2..%3").arg(y).arg(x0).arg(x1)));
            // Every fourth step sets a span, so the queries meet rows that fill up bit by bit.
            // Both copies must get the same span, or their later answers would drift apart.
            if (step % 4 == 0) {
                x0 = random.bounded(size.width());
                x1 = std::min(size.width() - 1, x0 + random.bounded(70));
                bits.set(y, x0, x1);
                std::fill(bytes[std::size_t(y)].begin() + x0, bytes[std::size_t(y)].begin() + x1 + 1, true);
            }
        }
        // A block: set in every row it spans, and not once one pixel of it is missing.
        CoverBitmap block(size);
        // Row 3 ends at column 129, the other two at 140. Columns 60 to 129 are therefore set in
        // all three rows, and taking in column 130 fails through row 3 alone.
        for (int y = 2; y <= 4; ++y)
            block.set(y, 60, y == 3 ? 129 : 140);
        QVERIFY(block.allSet(2, 4, 60, 129));
        QVERIFY(!block.allSet(2, 4, 60, 130));
        // Row 0 is set from end to end and row 1 not at all, so a block over both must fail even
        // when it is one column wide.
        block.set(0, 0, size.width() - 1);
        QVERIFY(block.allSet(0, 0, 0, size.width() - 1));
        QVERIFY(!block.allSet(0, 1, 0, 0));
    }
};

// Charts and texts are drawn here and reportOnWorkerPrintsAsHere processes events, so the tests
// run with a full application object. The moc output is included below because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
