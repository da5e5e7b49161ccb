// Sensor and summary reports of 100 devices with 10,000 points each.
#include "BenchLine.h"
#include "TestLocale.h"

#include "config/DeviceColor.h"
#include "reports/ReportSnapshot.h"
#include "reports/ReportTexts.h"
#include "reports/TFReport001.h"
#include "reports/TFReport002.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using namespace orvek;

namespace {

// Builds one report snapshot in memory, without a database, and has both report classes write it
// to a PDF, timing each and taking the file sizes. The snapshot is complete before the first timer
// starts, so making the data is not part of any figure. Its values come from fixed formulas, so
// every run draws the same curves.
constexpr int Devices = 100;
constexpr int Points = 10000;

ReportSnapshot makeSnapshot()
{
    ReportSnapshot s;
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    const double x0 = double(start.toSecsSinceEpoch());
    for (int c = 0; c < kSummaryColumnCount; ++c)
        s.summaryHeader << QStringLiteral("Kolumna %1").arg(c);
    for (int i = 0; i < Devices; ++i) {
        ReportDevice d;
        d.record.dev_name = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        d.record.dev_group = QStringLiteral("G");
        d.record.dev_name_ext = QStringLiteral("Czujnik %1").arg(i + 1);
        d.record.dev_project = QStringLiteral("Most A");
        d.record.dev_stage = QStringLiteral("Etap 2");
        d.record.dev_val_unit = QStringLiteral("mm");
        d.record.dev_decimal = 2;
        d.record.dev_alarm_low = -8.0f;
        d.record.dev_alarm_high = 8.0f;
        d.record.dev_alarm_lowlow = -9.5f;
        d.record.dev_alarm_highhigh = 9.5f;
        // Gives each device a different colour value; device 1, for example, gets 0x00432517.
        d.record.dev_val_color = 0x00402010u + std::uint32_t(i) * 0x00030507u;
        d.displayName = DeviceDisplayName(d.record, true);
        d.summary.count = Points;
        // Needs displayName, set just above. The other cells hold numbers that do not repeat
        // between devices or columns, and the row has as many cells as the header.
        for (int c = 0; c < kSummaryColumnCount; ++c)
            d.summaryRow << (c == int(SummaryColumn::Name) ? d.displayName : QString::number(i * kSummaryColumnCount + c));
        d.line.title = d.displayName;
        d.line.color = DeviceColor(d.record);
        d.line.points.reserve(Points);
        std::uint32_t noise = 12345u + std::uint32_t(i);
        for (int k = 0; k < Points; ++k) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The seed
            // depends on the device, so neighbouring curves get different noise.
            noise = noise * 1664525u + 1013904223u;
            // Drops the weak low bits; the remaining 24 give a jitter from -0.5 to just under 0.5.
            // With the sine's 7.0 the values stay within 7.5 of zero, inside the alarm limits of
            // -8 and 8.
            const double jitter = double(noise >> 8) / double(1u << 24) - 0.5;
            d.line.points.push_back({x0 + k * 60.0, 7.0 * std::sin(k / 700.0 + i) + jitter});
        }
        // Moves the device in, so its 10,000 points are not copied; d must not be read after this.
        s.devices.push_back(std::move(d));
    }
    s.settings.reportsUser = QStringLiteral("Bench");
    s.exportTime = start.addDays(8);
    s.periodStart = start;
    // 10,000 minutes after the start, 7 March 22:40; the last point lies one minute earlier.
    s.periodEnd = start.addSecs(qint64(Points) * 60);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::pinPolishLocale();
    // An optional folder argument keeps the files for a look.
    QTemporaryDir temporary;
    // Without an argument the files go to the temporary folder, which is removed when main
    // returns, so the sizes must be read before then.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    const ReportSnapshot snapshot = makeSnapshot();

    const QString sensorFile = dir.filePath(QStringLiteral("report001.pdf"));
    QElapsedTimer timer;
    timer.start();
    TFReport001().BuildReport(snapshot, sensorFile);
    // Taken before the file size is looked up, so only BuildReport is timed.
    const double sensorMs = double(timer.nsecsElapsed()) / 1e6;
    const double sensorKb = double(QFileInfo(sensorFile).size()) / 1024.0;

    const QString summaryFile = dir.filePath(QStringLiteral("report002.pdf"));
    timer.restart();
    TFReport002().BuildReport(snapshot, summaryFile);
    const double summaryMs = double(timer.nsecsElapsed()) / 1e6;

    // Divides by the devices, so the per-page figures count one page for each device.
    printBench("pdf_sensor_ms_per_page", sensorMs / Devices, 2);
    printBench("pdf_sensor_kb_per_page", sensorKb / Devices, 2);
    printBench("pdf_summary_ms", summaryMs, 1);
    printBench("pdf_summary_kb", double(QFileInfo(summaryFile).size()) / 1024.0, 1);
    return 0;
}
