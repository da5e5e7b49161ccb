#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace orvek {

class LiveView;

// Runs the live refresh passes: on its timer `TimerUpdate` and on demand. A failed pass
// shows its error once through `showError` (expected to open a modal box); ticks while that
// box is open do nothing, and the next tick after it is closed tries again. The rows keep
// their last values while the server cannot be read.
class LiveUpdater : public QObject {
    Q_OBJECT
public:
    LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                std::function<void(const QString &)> showError, QObject *parent = nullptr);

    // Refresh every intervalMs milliseconds; 0 (or less) means no periodic refresh.
    void start(int intervalMs);
    void stop();
    QTimer &timer() { return m_timer; }

    // One pass now (after connecting, and when the live view comes to the front).
    void refresh();
    bool errorShowing() const { return m_errorShowing; }

signals:
    // After a pass that read the rows; changedRows counts the rows whose content changed.
    void refreshed(int changedRows);

private:
    CDataBase &m_db;
    QString m_table;
    QStringList m_keys;
    LiveView &m_view;
    std::function<void(const QString &)> m_showError;
    QTimer m_timer;
    bool m_busy = false;
    bool m_errorShowing = false;
};

} // namespace orvek
