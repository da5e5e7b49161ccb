#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementRow.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace orvek {

class LiveErrorBox;
class LivePassWorker;
struct LivePassResult;
class LiveView;

// Runs the live refresh passes: on its timer `TimerUpdate` and on demand. A pass reads on a
// worker thread with its own connection (same login as `db`) and its rows are written into
// the model on this thread in one step. A request while a pass runs is skipped, not queued.
// A failed pass opens the error box unless it is open already; passes go on while it is
// open, and the first pass that succeeds closes it. The rows keep their last values while
// the server cannot be read.
class LiveUpdater : public QObject {
    Q_OBJECT
public:
    // errorBox may be null (failures are then only signalled); it must outlive the updater.
    // db tells whether passes may run (they stop once it is disconnected).
    LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                LiveErrorBox *errorBox, QObject *parent = nullptr);
    // Waits for a running pass to end.
    ~LiveUpdater() override;
    // Stops the timer, waits for a running pass and closes the worker's connection; no pass
    // runs afterwards.
    void shutDown();

    // Refresh every intervalMs milliseconds; 0 (or less) means no periodic refresh.
    void start(int intervalMs);
    void stop();
    QTimer &timer() { return m_timer; }

    // Starts one pass now (after connecting, and when the live view comes to the front);
    // false when none was started (a pass still running, or no connection).
    bool refresh();
    bool passRunning() const { return m_running; }
    // On: each pass hands on the rows it read (rowsRead); off (the default), they are dropped.
    void setRowsWanted(bool on) { m_rowsWanted = on; }

signals:
    // After a pass that read the rows, before refreshed(), with setRowsWanted on: the newest
    // row of each device as read (nullopt: none), by device.
    void rowsRead(const std::vector<std::optional<MeasurementRow>> &rows);
    // After a pass that read the rows; changedRows counts the rows whose content changed.
    void refreshed(int changedRows);
    // After a pass that failed, with the error's message.
    void failed(const QString &message);
    // After every pass, before the signals above: the Host entry the pass read from (empty
    // when no server answered).
    void serverInUse(const QString &server);
    // After every pass, once the signals above are handled.
    void passEnded();

private:
    void passDone(const LivePassResult &result);

    CDataBase &m_db;
    QString m_table;
    QStringList m_keys;
    const DeviceTable &m_devices;
    LiveView &m_view;
    LiveErrorBox *m_errorBox;
    QTimer m_timer;
    QThread m_thread;
    QObject *m_threadContext = nullptr; // lives on m_thread: passes are posted to it
    std::unique_ptr<LivePassWorker> m_worker;
    bool m_running = false;
    bool m_rowsWanted = false;
};

} // namespace orvek
