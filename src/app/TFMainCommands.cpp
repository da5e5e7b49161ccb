/*
 * Runs the CSV export and the PDF reports of the reports tab. Each command refuses to start while
 * other work runs, asks about incomplete data, and then shares one run record between the worker,
 * the stop control and the completion callback. The worker turns an AppError into text in that
 * record; the callback, back on the window's thread, throws it again for startWork's guard, or
 * reports a stop, or asks what to open.
 */
#include "app/TFMain.h"

#include "app/ErrorGuard.h"
#include "common/AppError.h"
#include "common/CountText.h"
#include "common/WorkControl.h"
#include "app/Prompts.h"
#include "common/OutputStamp.h"
#include "common/NaiveDateTime.h"
#include "history/CsvExport.h"
#include "historyview/ReportsTab.h"
#include "historyview/TrendChart.h"
#include "reports/PdfReportDocument.h"
#include "reports/ReportChartDrawer.h"
#include "reports/ReportSnapshot.h"

#include <QFileInfo>
#include <memory>
#include <optional>

namespace orvek {

namespace {

// What a stopped export says in the progress area: how many files of all, which ones.
QString stoppedExportText(const QStringList &written, int total)
{
    if (written.isEmpty())
        return QStringLiteral("Przerwano: nie zapisano żadnego pliku.");
    // "z" takes the genitive: "z 1 pliku", "z 5 plików".
    QString text = QStringLiteral("Przerwano: zapisano ") + GroupedCount(written.size()) + QStringLiteral(" z ")
        + GroupedCount(total) + (total == 1 ? QStringLiteral(" pliku: ") : QStringLiteral(" plików: "))
        + QFileInfo(written.first()).fileName();
    // One file is named alone, several by the first and last: three files of seven give
    // "Przerwano: zapisano 3 z 7 plików: " followed by both names with "…" between them.
    if (written.size() > 1)
        text += QStringLiteral(" … ") + QFileInfo(written.last()).fileName();
    return text + QLatin1Char('.');
}

// Held by shared_ptr in the stop, work and done callables, so the progress shown by the tab
// outlives the worker. The plain fields are written by the worker and read only after it has
// ended; while it runs, the window's thread touches just `stop` and `progress`.
struct ReportRun {
    StopRequest stop;
    WorkProgress progress;
    QString file; // decided by the worker: the stamp is the run's own
    bool stopped = false;
    std::optional<QString> error;
};

// Has no stopped flag: a stopped export shows as fewer written files than expected.
struct CsvExportRun {
    StopRequest stop;
    WorkProgress progress;
    QStringList written;
    QString lastOutputFile;
    std::optional<QString> error;
};

// A period that a fetch error cut short is written only when the user agrees.
bool writeIncompleteAgreed(const ReportsTab &tab)
{
    // An empty reason means that the period is complete, so no question is asked.
    if (tab.incompleteReason().isEmpty())
        return true;
    return Prompts::current().askYesNo(QStringLiteral("Dane okresu są niepełne: pobieranie zakończył błąd (")
                                           + tab.incompleteReason()
                                           + QStringLiteral(").\nCzy mimo to zapisać niepełne dane?"),
                                       QStringLiteral("Zapis danych"), false);
}

} // namespace

void TFMain::SpeedButton1Click()
{
    if (workRunning())
        return;
    if (!writeIncompleteAgreed(*reportsTab))
        return;
    // Captures only `this`, so it can be copied into the completion callback and still work after
    // this method has returned.
    auto askToOpenFolder = [this] {
        if (Prompts::current().askYesNo(
                QStringLiteral("Dane zostały zapisane.\nCzy chcesz otworzyć folder z danymi?"),
                QStringLiteral("Zapis danych"), true))
            OpenFolderButtonClick();
    };
    if (devices.count() == 0 || store.deviceCount() == 0) {
        RunGuarded(askToOpenFolder);
        return;
    }
    exportTime = naiveNow();
    auto run = std::make_shared<CsvExportRun>();
    // With five devices in the store this is 7. The callback compares the number of written files
    // with it, so it must match what exportAll writes.
    const int total = store.deviceCount() + 2; // the device files, the summary and the events
    // The store does not change while the export runs: the fetch waits for it.
    startWork(
        run->progress, [run] { run->stop.request(); },
        [run, this, folder = ReportsFolder, start = exportTime] {
            // Only AppError is caught here; any other exception reaches startWork's callback as a
            // failure, and then the callback below does not run.
            try {
                // One stamp serves the whole export. The lambda lists the names that a candidate
                // stamp would give, for the same devices that exportAll writes.
                const OutputStamp stamp = OutputStamp::reserve(
                    folder, start, [this](const QString &s) { return exportFileNames(*store.devices(), s, true); });
                run->written = exportAll(store, folder, stamp.text(), &run->lastOutputFile,
                                         WorkControl{&run->progress, &run->stop}, true);
            } catch (const AppError &e) {
                run->error = e.message();
            }
        },
        [this, run, total, askToOpenFolder] {
            // Set before the error is thrown, so the member is updated for a failed or stopped
            // export too.
            lastOutputFile = run->lastOutputFile;
            if (run->error)
                throw AppError(*run->error);
            // No error but too few files means that the user stopped the export; the tab then says
            // what was kept, and no question follows.
            if (run->written.size() < total) {
                reportsTab->setWorkStatus(stoppedExportText(run->written, total));
                return;
            }
            askToOpenFolder();
        });
}

// `report` is a member of the window captured by reference, which holds because endWork waits for
// the worker before the members go. Devices, settings, line visibility, times and folder are
// copied into the worker, so changes made in the window meanwhile do not reach the report.
template <typename Report>
void TFMain::runReportCommand(Report &report, const QString &prefix)
{
    if (workRunning() || devices.count() == 0)
        return;
    if (!writeIncompleteAgreed(*reportsTab))
        return;
    // Kept in members for the rest of the window and copied into the worker's lambda from there.
    periodStart = reportsTab->periodStart();
    periodEnd = reportsTab->periodEnd();
    exportTime = naiveNow();
    auto run = std::make_shared<ReportRun>();
    // The store does not change while the report runs: the fetch waits for it. The charts
    // are widgets: the worker hands them to this thread (ReportChartHandOff).
    startWork(
        run->progress, [run] { run->stop.request(); },
        [run, &report, this, devices = devices, visibility = reportsTab->trendChart()->lineVisibility(),
         settings = appSettings, exportTime = exportTime, periodStart = periodStart, periodEnd = periodEnd,
         folder = ReportsFolder, prefix] {
            try {
                auto fileName = [&prefix](const QString &s) { return prefix + s + QStringLiteral(".pdf"); };
                const OutputStamp stamp = OutputStamp::reserve(
                    folder, exportTime, [&](const QString &s) { return QStringList{fileName(s)}; });
                // Recorded before building starts, so that the callback can pass it on to
                // lastOutputFile.
                run->file = folder + fileName(stamp.text());
                // The sensor report takes each page's line from the store as it goes.
                const ReportSnapshot snapshot =
                    BuildReportSnapshot(devices, store, visibility, settings, exportTime, periodStart, periodEnd,
                                        Report::LinesOnePageAtATime ? SnapshotLines::FromStore : SnapshotLines::Copied);
                // The number of steps is the number of pages, which can be counted only once the
                // snapshot exists.
                run->progress.startSteps(Report::pageCount(snapshot));
                // Lives in the worker's scope until BuildReport has returned or thrown; it gets
                // the stop request because the worker depends on the window's thread for its
                // charts.
                ReportChartHandOff handOff(run->stop);
                ReportPageWatch watch([run](int page) {
                    // Pages count from 1 and the one now starting is not done yet: at page 3 two
                    // steps are done.
                    run->progress.stepsDone.store(page - 1, std::memory_order_relaxed);
                    // A stop takes effect here between pages, by an exception that leaves
                    // BuildReport and ends in the WorkStopped handler below.
                    run->stop.throwIfRequested();
                });
                report.BuildReport(snapshot, run->file);
            } catch (const WorkStopped &) {
                // Kept apart from `error`, so that a stop is shown as a status text and not as an
                // error box.
                run->stopped = true;
            } catch (const AppError &e) {
                run->error = e.message();
            }
        },
        [this, run] {
            lastOutputFile = run->file;
            if (run->error)
                throw AppError(*run->error);
            if (run->stopped) {
                reportsTab->setWorkStatus(QStringLiteral("Przerwano: raport nie został zapisany."));
                return;
            }
            // Reached only when the report was finished, so the file offered for viewing is
            // complete.
            if (Prompts::current().askYesNo(
                    QStringLiteral("Raport został wygenerowany.\nCzy chcesz podejrzeć raport?"),
                    QStringLiteral("Generowanie raportu"), true))
                Prompts::current().open(lastOutputFile);
        });
}

// The prefix and the stamp form the file name: "report001_", the stamp, then ".pdf".
void TFMain::PfdButtonClick()
{
    runReportCommand(FReport001, QStringLiteral("report001_"));
}

void TFMain::SpeedButton2Click()
{
    runReportCommand(FReport002, QStringLiteral("report002_"));
}

// Also called after a finished export when the user agrees to open the folder; it opens
// ReportsFolder as it stands at that moment.
void TFMain::OpenFolderButtonClick()
{
    Prompts::current().open(ReportsFolder);
}

} // namespace orvek
