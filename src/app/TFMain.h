#pragma once

#include "config/DeviceTable.h"
#include "config/Settings.h"
#include "history/PeriodStore.h"
#include "reports/TFReport001.h"
#include "reports/TFReport002.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QTabWidget;
class QThread;
class QTimer;

namespace orvek {

class AlarmDock;
class BackgroundTask;
class CDataBase;
class ConnectionAbort;
class DesktopNotifier;
class LiveAlarms;
class LiveErrorBox;
struct WorkProgress;
class LiveErrorPrompt;
class LiveUpdater;
class LiveView;
class ReportsTab;
class SingleInstance;

// The main window: owns the settings, the device table, the database connection and
// every view; runs start-up (FormCreate), the database connection and closing.
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // appFolder: the folder of the INI files and of "Reports" (see ChooseConfigFolder).
    explicit TFMain(const QString &appFolder);
    ~TFMain() override;

    // The creation step, in its fixed order. Throws when a step fails; the steps after it
    // do not run.
    void FormCreate();
    // Opens the database once, when the splash ends, and sets the views going. The attempt
    // runs on a worker; connectAttemptEnded follows (at once without a device list).
    void ConnectDatabase();
    // The end of the splash: shows the window and runs ConnectDatabase once its frame has
    // been painted (building the views of thousands of devices takes a moment).
    void ShowThenConnect();

    bool terminateRequested() const { return m_terminateRequested; }

    // The commands of the "Raporty" tab and the live refresh, run through the error guard.
    void GetDataButtonClick();
    void SpeedButton1Click();    // CSV export
    void PfdButtonClick();       // sensor report
    void SpeedButton2Click();    // summary report
    void OpenFolderButtonClick();
    void PageControlMainChange();

    // The fetch, the CSV export and the reports run on a worker thread, one at a time;
    // their results (and questions) come on this thread when it has ended.
    BackgroundTask *backgroundTask() const { return m_task; }
    bool workRunning() const;
    // "Przerwij": the running work stops soon, keeping what it has done.
    void StopWork();

    // State (read by tests and the command handlers).
    QString settingsIniPath;
    QString connectionIniPath;
    QString configIniPath;
    QString ReportsFolder; // always ends with a separator
    int versionMajor = 0;
    int versionMinor = 0;
    bool deviceListLoaded = false;
    ConnectionSettings connectionSettings;
    AppSettings appSettings;
    DeviceTable devices;
    std::unique_ptr<CDataBase> database;
    QDateTime exportTime;
    QDateTime periodStart;
    QDateTime periodEnd;
    QString lastOutputFile;

    QLabel *LabelStatus = nullptr;
    QTabWidget *PageControlMain = nullptr;
    QWidget *ActualSheet = nullptr;
    QWidget *ReportSheet = nullptr;
    QLabel *StatusBarField = nullptr;
    QLabel *AlarmCountField = nullptr; // devices per indicator state, after every pass
    QLabel *RefreshTimeField = nullptr; // "Odświeżono: " and the time of the last good pass
    QLabel *ServerField = nullptr; // "Serwer: " and the Host entry in use; only with a list of servers
    LiveView *liveView = nullptr;
    ReportsTab *reportsTab = nullptr;
    LiveUpdater *liveUpdater = nullptr; // exists once connected
    LiveAlarms *liveAlarms = nullptr;
    AlarmDock *alarmDock = nullptr;     // made when the alarm list is first opened
    QAction *alarmListAction = nullptr; // shows or hides it (F9, the live view's menu)
    QString alarmAcknowledgementsPath;
    LiveErrorBox *liveErrorBox() const;
    PeriodStore store;
    TFReport001 FReport001;
    TFReport002 FReport002;

signals:
    // After each attempt to open the database (the first and every retry) has been handled.
    void connectAttemptEnded(bool opened);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildFrame();
    void applyWindowPlacement(const WindowPlacement &placement);
    WindowPlacement currentWindowPlacement() const;
    void setStatusLine(const QString &text, bool ok);
    void applyReportsPath();
    void applyChartOptions();
    void setCommandPanelEnabled(bool enabled);
    // The status line's tooltip and a note on the "Raporty" tab name connection.ini and
    // its folder (the note's link opens the folder).
    void showConfigurationHelp();
    void showServerInUse(const QString &server);
    // The live alarm list (TFMainAlarms.cpp).
    void buildAlarmList();
    void readAlarmAcknowledgements();
    AlarmDock *ensureAlarmDock();
    void restoreAlarmDock(const QString &state);
    QString alarmDockState() const;
    void alarmsEnteredWorse(const std::vector<int> &devices);

    // The views, set going by ConnectDatabase in this order.
    void BuildLiveView(int deviceCount);
    void BuildDataTables(int deviceCount);
    void RefreshLiveView(const QString &table, bool refresh);
    void createLiveUpdater();
    void startRefreshTimer();
    struct ConnectAttempt;
    // timeoutSeconds: the connect and read time-outs of a retry (the defaults otherwise).
    void startConnectAttempt(std::optional<unsigned int> timeoutSeconds);
    void showConnectFailure(const QString &reason, bool unreachable);
    void databaseOpened(const ConnectAttempt &attempt);
    // Start-up without a server: tries again every refresh interval while no server
    // answers, backing off to 30 s while one refuses, until a server lets it in.
    void scheduleConnectRetry(bool unreachable);
    void retryConnect();
    // Closing: no retry follows, and an attempt under way is cut and waited for.
    void endConnectAttempt();
    template <typename Report>
    void runReportCommand(Report &report, const QString &prefix);
    // Starts `work` on the worker with the tab showing `progress` and the stop control;
    // `done` runs here after it.
    void startWork(const WorkProgress &progress, std::function<void()> stop, std::function<void()> work,
                   std::function<void()> done);
    // Closing: running work is stopped and waited for; its result is dropped.
    void endWork();

    QString m_appFolder;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<LiveErrorPrompt> m_liveErrorBox;
    bool m_terminateRequested = false;
    bool m_connectAfterPaint = false;
    void connectAfterPaint();
    BackgroundTask *m_task = nullptr;
    std::function<void()> m_stopWork;
    QTimer *m_connectRetry = nullptr;
    QThread *m_connectAttempt = nullptr;
    std::shared_ptr<ConnectionAbort> m_connectAbort; // cuts the attempt's link when the window closes
    bool m_closing = false;
    int m_connectRetryMs = 0;
    QString m_lastGoodRefresh; // "Odświeżono: " and the time of the last good pass
    DesktopNotifier *m_notifier = nullptr;
};

} // namespace orvek
