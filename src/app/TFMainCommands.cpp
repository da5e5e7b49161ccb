#include "app/TFMain.h"

#include "app/ErrorGuard.h"
#include "app/Prompts.h"
#include "common/FileTimeStamp.h"
#include "common/NaiveDateTime.h"
#include "history/CsvExport.h"
#include "historyview/ReportsTab.h"
#include "historyview/TrendChart.h"
#include "reports/ReportSnapshot.h"

namespace orvek {

void TFMain::SpeedButton1Click()
{
    RunGuarded([&] {
        if (devices.count() > 0) {
            exportTime = naiveNow();
            exportAll(store, ReportsFolder, FileTimeStamp(exportTime), &lastOutputFile);
        }
        if (Prompts::current().askYesNo(
                QStringLiteral("Dane zostały zapisane.\nCzy chcesz otworzyć folder z danymi?"),
                QStringLiteral("Zapis danych"), true))
            OpenFolderButtonClick();
    });
}

template <typename Report>
void TFMain::runReportCommand(Report &report, const QString &prefix)
{
    RunGuarded([&] {
        if (devices.count() == 0)
            return;
        periodStart = reportsTab->periodStart();
        periodEnd = reportsTab->periodEnd();
        exportTime = naiveNow();
        lastOutputFile = ReportsFolder + prefix + FileTimeStamp(exportTime) + QStringLiteral(".pdf");
        const ReportSnapshot snapshot =
            BuildReportSnapshot(devices, store, reportsTab->trendChart()->lineVisibility(),
                                appSettings, exportTime, periodStart, periodEnd);
        report.BuildReport(snapshot, lastOutputFile);
        if (Prompts::current().askYesNo(
                QStringLiteral("Raport został wygenerowany.\nCzy chcesz podejrzeć raport?"),
                QStringLiteral("Generowanie raportu"), true))
            Prompts::current().open(lastOutputFile);
    });
}

void TFMain::PfdButtonClick()
{
    runReportCommand(FReport001, QStringLiteral("report001_"));
}

void TFMain::SpeedButton2Click()
{
    runReportCommand(FReport002, QStringLiteral("report002_"));
}

void TFMain::OpenFolderButtonClick()
{
    Prompts::current().open(ReportsFolder);
}

} // namespace orvek
