/*
 * Builds the main window, takes it through start-up and closing, and runs long work on a
 * background task. The constructor makes the task and all fixed widgets, so FormCreate can then
 * load settings into widgets that exist. ShowThenConnect delays the database connection until the
 * window has been painted or a short wait is over. Work started through startWork reports back on
 * the window's thread, where its result or its failure is handled. Closing ends the connection
 * attempt and the work before the placement is saved and the database disconnected.
 */
#include "app/TFMain.h"

#include "app/AppPictures.h"
#include "app/BackgroundTask.h"
#include "app/ErrorGuard.h"
#include "app/LiveErrorPrompt.h"
#include "app/Prompts.h"
#include "app/SingleInstance.h"
#include "common/CaughtError.h"
#include "common/VersionInfo.h"
#include "common/WorkProgress.h"
#include "config/DeviceList.h"
#include "historyview/ReportsTab.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvek {

namespace {

const QString kInstanceName = QStringLiteral("ORVEK Viewer.exe");
// The longest wait for a first paint before connecting anyway; see ShowThenConnect.
constexpr int FramePaintWaitMs = 500;

// Keeps the rule that ReportsFolder ends with a separator, so that callers can append a file name
// directly: "D:/out" becomes "D:/out/".
QString withSeparator(QString folder)
{
    return folder + QLatin1Char('/');
}

} // namespace

// The folder is made absolute at once, so the paths built from it later do not depend on the
// current directory.
TFMain::TFMain(const QString &appFolder) : m_appFolder(QDir(appFolder).absolutePath())
{
    setObjectName(QStringLiteral("FMain"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowIcon(ApplicationIcon());
    setMinimumSize(900, 600);
    resize(965, 612);
    // Made before the frame, because the command handlers connected there ask workRunning(), which
    // uses m_task without a null check.
    m_task = new BackgroundTask(this);
    buildFrame();
}

// Also covers a window destroyed without closeEvent. Data members are destroyed before the QObject
// base deletes the child objects, so whatever uses a member from another thread or from a child
// has to be finished in this body.
TFMain::~TFMain()
{
    endConnectAttempt();
    endWork();
    delete liveUpdater; // before the error box it uses
}

bool TFMain::workRunning() const
{
    return m_task->running();
}

// Only passes the request on; the work ends later, and the callback given to m_task clears
// m_stopWork then. Without running work m_stopWork is empty and the call does nothing.
void TFMain::StopWork()
{
    if (m_stopWork)
        m_stopWork();
}

// The tab keeps a pointer to `progress`, so the callables passed in must keep its owner alive; the
// commands do so by capturing a shared run record. Callers check workRunning() first, because a
// second start would replace the stop function of the running work.
void TFMain::startWork(const WorkProgress &progress, std::function<void()> stop, std::function<void()> work,
                       std::function<void()> done)
{
    reportsTab->setWork(&progress);
    m_stopWork = std::move(stop);
    m_task->start(std::move(work), [this, done = std::move(done)](std::exception_ptr failure) {
        reportsTab->setWork(nullptr); // before the work's progress goes
        m_stopWork = nullptr;
        if (failure) // the work did not finish: its results are not shown
            ShowErrorBox(CaughtErrorText(failure));
        else
            RunGuarded(done);
    });
}

// The completion callback of startWork is not relied on here, so its clean-up is repeated: the tab
// lets go of the progress before the work is abandoned. With no work running it returns at once,
// which lets both closeEvent and the destructor call it.
void TFMain::endWork()
{
    if (!m_task->running())
        return;
    StopWork();
    reportsTab->setWork(nullptr);
    m_task->abandon();
    m_stopWork = nullptr;
}

// Needs no settings, only m_task and m_appFolder. Widgets get their object names here, the saved
// layout and the settings come later in FormCreate.
void TFMain::buildFrame()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    LabelStatus = new QLabel(central);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setFixedHeight(30);
    LabelStatus->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the background colour that setStatusLine puts in its
    // palette.
    LabelStatus->setAutoFillBackground(true);
    QFont bold = LabelStatus->font();
    bold.setBold(true);
    LabelStatus->setFont(bold);
    layout->addWidget(LabelStatus);

    PageControlMain = new QTabWidget(central);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    PageControlMain->setIconSize(QSize(34, 34));
    PageControlMain->setStyleSheet(QStringLiteral("QTabBar::tab { height: 50px; padding: 0 12px; }"));
    // Made without a parent: addTab below hands the sheet to the tab widget, which then owns it.
    // The same goes for ReportSheet.
    ActualSheet = new QWidget;
    ActualSheet->setObjectName(QStringLiteral("ActualSheet"));
    liveView = new LiveView(ActualSheet);
    liveView->setObjectName(QStringLiteral("ScrollBox"));
    auto *liveLayout = new QVBoxLayout(ActualSheet);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    liveLayout->addWidget(liveView);

    ReportSheet = new QWidget;
    ReportSheet->setObjectName(QStringLiteral("ReportSheet"));
    reportsTab = new ReportsTab(store, ReportSheet);
    auto *reportsLayout = new QVBoxLayout(ReportSheet);
    reportsLayout->setContentsMargins(0, 0, 0, 0);
    reportsLayout->addWidget(reportsTab);
    PageControlMain->addTab(ActualSheet, LiveTabIcon(), QStringLiteral("Podgląd"));
    PageControlMain->addTab(ReportSheet, ReportsTabIcon(), QStringLiteral("Raporty"));
    // Selected before currentChanged is connected, so this first choice does not run
    // PageControlMainChange.
    PageControlMain->setCurrentWidget(ReportSheet);
    // Errors are caught where the work starts, never in Qt's event delivery.
    connect(PageControlMain, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { PageControlMainChange(); }); });
    connect(reportsTab->getDataButton(), &QToolButton::clicked, this, [this] { RunGuarded([this] { GetDataButtonClick(); }); });
    connect(reportsTab->csvButton(), &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
    connect(reportsTab->sensorReportButton(), &QToolButton::clicked, this, [this] { RunGuarded([this] { PfdButtonClick(); }); });
    connect(reportsTab->summaryReportButton(), &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton2Click(); }); });
    connect(reportsTab->openFolderButton(), &QToolButton::clicked, this, [this] { RunGuarded([this] { OpenFolderButtonClick(); }); });
    connect(reportsTab, &ReportsTab::setupLinkActivated, this, [this] { RunGuarded([&] { Prompts::current().open(m_appFolder); }); });
    connect(reportsTab, &ReportsTab::stopRequested, this, [this] { StopWork(); });
    layout->addWidget(PageControlMain, 1);
    setCentralWidget(central);

    StatusBarField = new QLabel;
    StatusBarField->setObjectName(QStringLiteral("StatusBarField"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusBarField, 1);
    AlarmCountField = new QLabel;
    AlarmCountField->setObjectName(QStringLiteral("AlarmCountField"));
    statusBar()->addPermanentWidget(AlarmCountField);
    RefreshTimeField = new QLabel;
    RefreshTimeField->setObjectName(QStringLiteral("RefreshTimeField"));
    statusBar()->addPermanentWidget(RefreshTimeField);
    ServerField = new QLabel;
    ServerField->setObjectName(QStringLiteral("ServerField"));
    ServerField->setVisible(false);
    statusBar()->addPermanentWidget(ServerField);
    // Comes last because it needs liveView and its model.
    buildAlarmList();
}

// The order matters: the window placement may create the alarm dock, the device list needs both
// the connection and the application settings, and the reports path replaces the default folder
// set earlier.
void TFMain::FormCreate()
{
    database = std::make_unique<CDataBase>();

    m_instance = std::make_unique<SingleInstance>(kInstanceName);
    // A second instance still goes through the remaining steps; m_terminateRequested tells the
    // caller to end the program and keeps applyReportsPath from showing a second box.
    if (m_instance->anotherIsRunning()) {
        m_instance.reset();
        Prompts::current().notice(QStringLiteral("Ten program jest już uruchomiony!"));
        m_terminateRequested = true;
    }

    const VersionNumbers version = GetVersionNumbers();
    versionMajor = version.major;
    versionMinor = version.minor;

    // mkdir leaves an existing folder as it is, so its result is not needed. This folder is the
    // default that applyReportsPath may replace.
    QDir(m_appFolder).mkdir(QStringLiteral("Reports"));
    ReportsFolder = withSeparator(QDir(m_appFolder).filePath(QStringLiteral("Reports")));

    settingsIniPath = QDir(m_appFolder).filePath(QStringLiteral("settings.ini"));
    applyWindowPlacement(LoadWindowPlacement(settingsIniPath));
    // Follows the placement on purpose: if that restored the alarm dock, a warning about the file
    // can be put into its note as well.
    readAlarmAcknowledgements();

    connectionIniPath = QDir(m_appFolder).filePath(QStringLiteral("connection.ini"));
    connectionSettings = LoadConnectionSettings(connectionIniPath);

    configIniPath = QDir(m_appFolder).filePath(QStringLiteral("config.ini"));
    appSettings = LoadAppSettings(configIniPath);

    // The checks stop at the first that fails, so LoadDeviceList is called only with the path of
    // an existing file. In every failing case deviceListLoaded is false and start-up goes on.
    deviceListLoaded = !connectionSettings.configPath.isEmpty()
        && QFileInfo(connectionSettings.configPath).isFile()
        && LoadDeviceList(connectionSettings.configPath, appSettings.activeOnly, devices);

    QString title = QStringLiteral("ORVEK Viewer ") + VersionText(version);
    if (!appSettings.reportsUser.isEmpty())
        title += QStringLiteral(" [") + appSettings.reportsUser + QLatin1Char(']');
    setWindowTitle(title);

    applyChartOptions();
    applyReportsPath();
}

// An empty setting keeps the default "Reports" folder silently. A path that is not an existing
// folder keeps it too, but with an error box.
void TFMain::applyReportsPath()
{
    if (appSettings.reportsPath.isEmpty())
        return;
    if (QFileInfo(appSettings.reportsPath).isDir())
        ReportsFolder = withSeparator(appSettings.reportsPath);
    else if (!m_terminateRequested) // a second instance shows only its notice
        Prompts::current().error(QStringLiteral("Błąd ścieżki do zapisu raportów!"),
                                 QStringLiteral("Zapis danych"));
}

// Position and size are set before the state, so that a maximised window has them to return to.
// Only state 2 means maximised; any other value clears that flag and leaves the other state flags
// alone.
void TFMain::applyWindowPlacement(const WindowPlacement &placement)
{
    move(placement.left, placement.top);
    resize(placement.width, placement.height);
    if (placement.state == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
    if (!placement.alarmList.isEmpty())
        restoreAlarmDock(placement.alarmList);
}

WindowPlacement TFMain::currentWindowPlacement() const
{
    // The current edges and size, also while maximised.
    WindowPlacement placement;
    placement.top = pos().y();
    placement.left = pos().x();
    placement.width = width();
    placement.height = height();
    // Writes just the two values that applyWindowPlacement tells apart.
    placement.state = isMaximized() ? 2 : 0;
    placement.alarmList = alarmDockState();
    return placement;
}

// Green for ok, red otherwise. The text colour is fixed along with the background, since a theme
// with light text would be hard to read on these colours.
void TFMain::setStatusLine(const QString &text, bool ok)
{
    QPalette palette = LabelStatus->palette();
    palette.setColor(QPalette::Window, ok ? QColor(192, 220, 192) : QColor(253, 124, 102));
    palette.setColor(QPalette::WindowText, Qt::black);
    LabelStatus->setPalette(palette);
    LabelStatus->setText(text);
}

// The flag is set before show(), because painting may follow directly. The timer and paintEvent
// both lead to connectAfterPaint, and whichever comes first does the work.
void TFMain::ShowThenConnect()
{
    m_connectAfterPaint = true;
    show();
    // A window system that never exposes the window does not hold the connection up.
    QTimer::singleShot(FramePaintWaitMs, this, [this] { connectAfterPaint(); });
}

// The zero timer lets this paint event return to the event loop before connecting starts. Several
// paints may queue several calls; the flag makes the later ones do nothing.
void TFMain::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_connectAfterPaint) // once the painted frame is on the screen
        QTimer::singleShot(0, this, [this] { connectAfterPaint(); });
}

void TFMain::connectAfterPaint()
{
    if (!m_connectAfterPaint)
        return;
    // Cleared before connecting, so that a repaint or the fallback timer arriving meanwhile cannot
    // start a second connection.
    m_connectAfterPaint = false;
    RunGuarded([&] { ConnectDatabase(); });
}

// Nothing is stopped until the user has agreed; a No leaves the window and its work untouched.
void TFMain::closeEvent(QCloseEvent *event)
{
    if (!Prompts::current().askYesNo(QStringLiteral("Czy na pewno zakończyć działanie programu?"),
                                        QStringLiteral("Zakończ program"), false)) {
        event->ignore();
        return;
    }
    endConnectAttempt();
    endWork(); // no file is left cut, the worker's connection is closed
    // Guarded separately, so that an error while saving the placement does not keep the steps
    // below from running.
    RunGuarded([&] { SaveWindowPlacement(settingsIniPath, currentWindowPlacement()); });
    // Null until a connection has been made, just as the database is null before FormCreate.
    if (liveUpdater)
        liveUpdater->shutDown();
    if (database)
        database->Disconnect();
    event->accept();
}

} // namespace orvek
