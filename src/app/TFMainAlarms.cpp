/*
 * Ties the live alarm model to the window: the alarm dock, its F9 action, the note about the
 * acknowledgement file, and the alert, sound and notification for worsening alarms. The model
 * exists from the start, while the dock is made on first use, so handlers check for it and
 * ensureAlarmDock catches up on the state it missed. The dock's visibility and the action's check
 * mark are kept in step, and the layout is stored with the window placement.
 */
#include "app/TFMain.h"

#include "app/ErrorGuard.h"
#include "live/AlarmDock.h"
#include "live/AlarmSignal.h"
#include "live/LiveAlarms.h"
#include "live/LiveView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QTabWidget>

namespace orvek {

namespace {

constexpr int kFileWarningMs = 30000;
constexpr int kFirstDockHeight = 220;

} // namespace

// Called at the end of buildFrame, so liveView exists. The file path is fixed here, but the file
// is read later by readAlarmAcknowledgements.
void TFMain::buildAlarmList()
{
    alarmAcknowledgementsPath = QDir(m_appFolder).filePath(QStringLiteral("alarm-acknowledgements.json"));
    liveAlarms = new LiveAlarms(liveView->model(), alarmAcknowledgementsPath, this);
    connect(liveAlarms, &LiveAlarms::enteredWorse, this, &TFMain::alarmsEnteredWorse);
    connect(liveAlarms, &LiveAlarms::unacknowledgedChanged, this, [this](int count) {
        // A count that changes before the dock exists is not lost: ensureAlarmDock reads the
        // current one.
        if (alarmDock)
            alarmDock->setUnacknowledgedCount(count);
    });
    connect(liveAlarms, &LiveAlarms::acknowledgementsNotSaved, this, [this](const QString &message) {
        if (alarmDock)
            alarmDock->setNote(message);
        ShowErrorBox(message);
    });

    // Nothing of the list shows until it is first opened: F9 or the live view's menu.
    alarmListAction = new QAction(QStringLiteral("Lista alarmów"), this);
    alarmListAction->setObjectName(QStringLiteral("AlarmListAction"));
    alarmListAction->setCheckable(true);
    alarmListAction->setShortcut(QKeySequence(Qt::Key_F9));
    alarmListAction->setShortcutContext(Qt::WindowShortcut);
    // `triggered` fires for the user's action but not for setChecked, so the dock's updates of the
    // check mark do not come back here.
    connect(alarmListAction, &QAction::triggered, this, [this](bool on) { ensureAlarmDock()->setVisible(on); });
    addAction(alarmListAction);
    liveView->addAction(alarmListAction);
    // Makes the live view show its added actions as its context menu.
    liveView->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TFMain::readAlarmAcknowledgements()
{
    const QString warning = liveAlarms->readAcknowledgements();
    if (warning.isEmpty())
        return;
    statusBar()->showMessage(warning, kFileWarningMs);
    if (alarmDock)
        alarmDock->setNote(warning);
}

AlarmDock *TFMain::ensureAlarmDock()
{
    if (alarmDock)
        return alarmDock;
    alarmDock = new AlarmDock(liveAlarms->model(), this);
    alarmDock->setUnacknowledgedCount(liveAlarms->list().unacknowledgedCount());
    // Below the tabs: the table is wide, and the live rows keep their whole width.
    addDockWidget(Qt::BottomDockWidgetArea, alarmDock);
    resizeDocks({alarmDock}, {kFirstDockHeight}, Qt::Vertical);
    // Hiding the dock by its own close button also unchecks the action.
    connect(alarmDock->toggleViewAction(), &QAction::toggled, alarmListAction, &QAction::setChecked);
    alarmDock->setNote(liveAlarms->fileWarning());
    connect(alarmDock, &AlarmDock::acknowledgeRequested, this, [this](const std::vector<int> &devices) {
        liveAlarms->acknowledge(devices);
        // After a failed save the note is left alone, so the message set through
        // acknowledgementsNotSaved stays readable.
        if (!liveAlarms->file().failed())
            alarmDock->setNote(liveAlarms->fileWarning());
    });
    connect(alarmDock, &AlarmDock::deviceClicked, this, [this](int device) {
        PageControlMain->setCurrentWidget(ActualSheet);
        liveView->setCurrentRow(device);
        liveView->setMarkedRow(device);
        liveView->scrollToRow(device);
    });
    connect(alarmDock, &AlarmDock::informationRequested, liveView, &LiveView::openInformation);
    return alarmDock;
}

// The dock must exist before restoreState, which can only place docks already in the window. A
// state that cannot be restored leaves the list hidden.
void TFMain::restoreAlarmDock(const QString &state)
{
    AlarmDock *dock = ensureAlarmDock();
    if (!restoreState(QByteArray::fromBase64(state.toLatin1())))
        dock->hide();
    // isHidden rather than isVisible: at start-up the window itself is not shown yet, so isVisible
    // would be false even for an open dock.
    alarmListAction->setChecked(!dock->isHidden());
}

// Base64 turns the binary layout into plain text for the settings; restoreAlarmDock decodes it.
QString TFMain::alarmDockState() const
{
    // Only once the list has been opened: settings.ini keeps no key for it before.
    return alarmDock ? QString::fromLatin1(saveState().toBase64()) : QString();
}

void TFMain::alarmsEnteredWorse(const std::vector<int> &devices)
{
    // Only while the list is in use: the window with the list closed acts as before.
    if (alarmDock && !alarmDock->isHidden())
        QApplication::alert(this);
    // The setting governs the notification as well as the beep, and both come even when the list
    // is closed.
    if (!appSettings.alarmSound)
        return;
    QApplication::beep();
    if (!m_notifier)
        m_notifier = new DesktopNotifier(this);
    std::vector<std::pair<QString, AlarmLevel>> named;
    for (int device : devices) {
        // A device without a position in the list is left out of the notification.
        const auto position = liveAlarms->list().positionOf(device);
        if (position)
            named.emplace_back(liveView->model().text(device, LivePart::Name),
                               liveAlarms->list().entries()[std::size_t(*position)].level);
    }
    m_notifier->notify(AlarmNotificationText(named));
}

} // namespace orvek
