/*
 * Fills the window's live view, chart and data tables from the device list and keeps them current
 * while a database connection exists. An updater reads in passes, and its signals drive the status
 * line, alarm count, refresh time and, for a period that ends now, the report data. The views are
 * built first, then the updater is created, then its timer is started. Period data asked for by
 * button runs as separate work, and live rows are not added while such work is running.
 */
#include "app/TFMain.h"

#include "app/BackgroundTask.h"
#include "app/ErrorGuard.h"
#include "app/LiveErrorPrompt.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceColor.h"
#include "history/PeriodFetch.h"
#include "history/PeriodFetchJob.h"
#include "historyview/PeriodCommands.h"
#include "historyview/ReportsTab.h"
#include "historyview/TrendChart.h"
#include "live/AlarmCounts.h"
#include "live/LiveAlarms.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"
#include "live/StaleReading.h"

#include <QLabel>
#include <QTabWidget>
#include <limits>

namespace orvek {

// Call this once per window: each call adds another connection to the chart's saved signal, so a
// failed save would then show its error box more than once.
void TFMain::applyChartOptions()
{
    TrendChart *chart = reportsTab->trendChart();
    chart->applyOptions(appSettings);
    connect(chart, &TrendChart::saved, this, [](const QString &, const QString &error) {
        if (!error.isEmpty())
            ShowErrorBox(error);
    });
}

void TFMain::setCommandPanelEnabled(bool enabled)
{
    reportsTab->panelButton()->setEnabled(enabled);
}

void TFMain::BuildLiveView(int deviceCount)
{
    // Existing rows mean an earlier call has already built the view; going on would add every
    // device's line to the chart a second time.
    if (liveView->liveRowCount() != 0 || deviceCount == 0)
        return;
    liveView->build(devices, appSettings.fullName);
    liveAlarms->setDevices(devices);
    TrendChart *chart = reportsTab->trendChart();
    chart->setSaveFolder(ReportsFolder);
    for (int i = 0; i < deviceCount; ++i) {
        chart->addLine(DeviceDisplayName(devices.at(i), appSettings.fullName), DeviceColor(devices.at(i)),
                       devices.at(i).dev_decimal, devices.at(i).dev_val_unit);
        // The limits are set by line index, so lines must be added in device order to a chart that
        // had none: device i is line i.
        chart->setLineLimits(i, DeviceChartLimits(devices.at(i)));
    }
}

void TFMain::BuildDataTables(int deviceCount)
{
    if (deviceCount == 0)
        return;
    reportsTab->BuildDataTables(devices, appSettings.fullName);
}

// With refresh false this only moves the period's end to the present and shows the empty period on
// the chart; with true it asks the updater for a pass. Without a connection it does neither.
void TFMain::RefreshLiveView(const QString &, bool refresh)
{
    if (!database->connected())
        return;
    if (!refresh) {
        reportsTab->setPeriodEnd(naiveNow());
        reportsTab->trendChart()->showPeriodWhileEmpty(reportsTab->periodStart(), reportsTab->periodEnd());
    }
    else if (liveUpdater)
        liveUpdater->refresh();
}

void TFMain::createLiveUpdater()
{
    // startRefreshTimer calls this again after databaseOpened has; a second updater would double
    // every connection made below.
    if (liveUpdater)
        return;
    // The error box is made first because the updater takes a plain pointer to it, while the
    // window keeps ownership.
    m_liveErrorBox = std::make_unique<LiveErrorPrompt>();
    liveUpdater = new LiveUpdater(*database, connectionSettings.table, devices, *liveView,
                                  m_liveErrorBox.get(), this);
    // The status line follows the connection as the passes find it.
    connect(liveUpdater, &LiveUpdater::failed, this, [this](const QString &message) {
        setStatusLine(QStringLiteral("Błąd połączenia z baza danych."), false);
        LabelStatus->setToolTip(message);
        // Nothing on screen is current: the counts are unknown and the refresh time ages.
        AlarmCountField->setText(QStringLiteral("brak danych"));
        // Empty until the first good pass, so there is no time to show as aged before that.
        if (!m_lastGoodRefresh.isEmpty()) {
            // Red through the text itself: the label keeps its font and palette.
            RefreshTimeField->setText(QStringLiteral("<span style=\"color:#c00000\">") + m_lastGoodRefresh
                                      + QStringLiteral(" (") + StaleAgeText(liveUpdater->secondsSinceGoodPass())
                                      + QStringLiteral(" temu)</span>"));
        }
    });
    connect(liveUpdater, &LiveUpdater::serverInUse, this, &TFMain::showServerInUse);
    // Once a pass is done: its rows, their staleness and the not-current mark are set.
    connect(liveUpdater, &LiveUpdater::passEnded, this, [this] { liveAlarms->passEnded(naiveToSeconds(naiveNow())); });
    // A quick period's data follows the live readings (never while work reads the store).
    liveUpdater->setRowsWanted(appSettings.chartFollow != 0);
    // The period is checked again on each pass, so a change of period takes effect without
    // reconnecting. The guard keeps an exception from leaving the slot into Qt's event loop.
    connect(liveUpdater, &LiveUpdater::rowsRead, this, [this](const std::vector<std::optional<MeasurementRow>> &rows) {
        if (appSettings.chartFollow && reportsTab->periodEndsNow() && !workRunning())
            RunGuarded([&] { FollowLiveRows(*reportsTab, rows, naiveNow()); });
    });
    connect(liveUpdater, &LiveUpdater::refreshed, this, [this] {
        setStatusLine(QStringLiteral("Połączono poprawnie z bazą daych."), true);
        LabelStatus->setToolTip(QString());
        // One instant serves both the staleness check and the time shown, so the two agree.
        const QDateTime now = naiveNow();
        if (appSettings.staleAfter > 0)
            liveView->model().setStaleness(naiveToSeconds(now), appSettings.staleAfter);
        AlarmCountField->setText(AlarmCountsText(CountAlarms(liveView->model())));
        // Kept without markup, so that the failed handler can wrap the same text in red and add
        // its age.
        m_lastGoodRefresh = QStringLiteral("Odświeżono: ")
            + LocaleRules::current().locale.toString(now.time(), LocaleRules::current().longTimeFormat);
        RefreshTimeField->setText(m_lastGoodRefresh);
    });
}

LiveErrorBox *TFMain::liveErrorBox() const
{
    return m_liveErrorBox.get();
}

void TFMain::startRefreshTimer()
{
    createLiveUpdater();
    // The interval is refresh x 1000 ms; 0 or less: no periodic refresh.
    const qint64 interval = qint64(appSettings.refresh) * 1000;
    // The product is taken in 64 bits and capped: a refresh of 3000000 s gives 3000000000 ms, more
    // than an int holds, and becomes 2147483647.
    liveUpdater->start(int(std::min<qint64>(interval, std::numeric_limits<int>::max())));
}

void TFMain::PageControlMainChange()
{
    if (PageControlMain->currentWidget() == ActualSheet)
        RunGuarded([&] { RefreshLiveView(connectionSettings.table, true); });
}

void TFMain::GetDataButtonClick()
{
    if (workRunning())
        return;
    // Equal start and end are let through; only a reversed period is refused.
    if (reportsTab->periodStart() > reportsTab->periodEnd()) {
        ShowErrorBox(QStringLiteral("Początek okresu jest późniejszy niż jego koniec. Popraw daty i pobierz dane ponownie."));
        return;
    }
    RunGuarded([&] {
        std::shared_ptr<PeriodFetchJob> job = MakePeriodFetch(*reportsTab, *database, connectionSettings.table,
                                                              PeriodMemoryBudget(appSettings.memoryLimitMb));
        // Leaving before the clear keeps the data already shown when no job was made.
        if (!job)
            return;
        ClearFetchedData(*reportsTab);
        // Shared by the work step, which writes it, and the finishing step, which reads it; both
        // can outlive this call.
        auto outcome = std::make_shared<PeriodFetchOutcome>();
        startWork(
            job->progress(), [job] { job->requestStop(); }, [job, outcome] { *outcome = job->run(); },
            [this, outcome] {
                // The outcome is shown even when it carries an error, and the error box follows
                // it.
                ShowFetchOutcome(*reportsTab, *outcome);
                if (outcome->error)
                    ShowErrorBox(*outcome->error);
            });
    });
    // Reached also when no job was made, since the return above leaves only the lambda.
    if (database->connected())
        showServerInUse(database->serverInUse());
}

} // namespace orvek
