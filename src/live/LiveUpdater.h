#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementRow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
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
// the model on this thread in one step; a device's reading is replaced only by one of the
// same or a later time. A request while a pass runs is skipped, not queued. A pass not done
// within its deadline (2 x the refresh interval, 5 to 60 s) fails: its connection is cut
// from this thread, its thread left to end on its own, its server set aside, and the next
// pass starts at once on a new worker. A failed pass marks every row as not current (age
// from the last good pass) and opens the error box unless it is open already; passes go
// on while it is open, and the first pass that succeeds closes it.
class LiveUpdater : public QObject {
    Q_OBJECT
public:
    // errorBox may be null (failures are then only signalled); it must outlive the updater.
    // db tells whether passes may run (they stop once it is disconnected).
    LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                LiveErrorBox *errorBox, QObject *parent = nullptr);
    // Ends a running pass (cutting its connection) and waits for its thread.
    ~LiveUpdater() override;
    // Stops the timer, ends running passes and closes the workers' connections; no pass
    // runs afterwards.
    void shutDown();

    // Refresh every intervalMs milliseconds; 0 (or less) means no periodic refresh. The
    // interval also sets the pass deadline and the live connection's time-outs.
    void start(int intervalMs);
    void stop();
    QTimer &timer() { return m_timer; }
    int passDeadlineMs() const;

    // Starts one pass now (after connecting, and when the live view comes to the front);
    // false when none was started (a pass still running, or no connection).
    bool refresh();
    bool passRunning() const { return m_running; }
    // On: each pass hands on the rows it read (rowsRead); off (the default), they are dropped.
    void setRowsWanted(bool on) { m_rowsWanted = on; }
    // Seconds since the last pass that read the rows (since the updater was made before one).
    qint64 secondsSinceGoodPass() const { return m_sinceGoodPass.elapsed() / 1000; }

signals:
    // After a pass that read the rows, before refreshed(), with setRowsWanted on: the newest
    // row of each device as read (nullopt: none), by device.
    void rowsRead(const std::vector<std::optional<MeasurementRow>> &rows);
    // After a pass that read the rows; changedRows counts the rows whose content changed.
    void refreshed(int changedRows);
    // After a pass that failed (or passed its deadline), with the error's message.
    void failed(const QString &message);
    // After every pass, before the signals above: the Host entry the pass read from (empty
    // when no server answered).
    void serverInUse(const QString &server);
    // After every pass, once the signals above are handled.
    void passEnded();

private:
    struct Lane;
    void passDone(Lane *lane, quint64 pass, const LivePassResult &result);
    void passOverdue();
    void abandonLane();
    void dropFinishedLanes();

    CDataBase &m_db;
    QString m_table;
    QStringList m_keys;
    const DeviceTable &m_devices;
    LiveView &m_view;
    LiveErrorBox *m_errorBox;
    QTimer m_timer;
    QTimer m_deadline;
    int m_intervalMs = 0;
    std::unique_ptr<Lane> m_lane;                 // the worker thread passes go to
    std::vector<std::unique_ptr<Lane>> m_abandoned; // passes given up, ending on their own
    quint64 m_pass = 0;
    bool m_running = false;
    bool m_rowsWanted = false;
    bool m_shutDown = false;
    QElapsedTimer m_sinceGoodPass;
};

} // namespace orvek
