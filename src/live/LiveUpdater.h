#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace orvek {

class LiveErrorBox;
class LiveView;

// Runs the live refresh passes: on its timer `TimerUpdate` and on demand. A failed pass
// opens the error box unless it is open already; passes go on while it is open, and the
// first pass that succeeds closes it. The rows keep their last values while the server
// cannot be read.
class LiveUpdater : public QObject {
    Q_OBJECT
public:
    // errorBox may be null (failures are then only signalled); it must outlive the updater.
    LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                LiveErrorBox *errorBox, QObject *parent = nullptr);

    // Refresh every intervalMs milliseconds; 0 (or less) means no periodic refresh.
    void start(int intervalMs);
    void stop();
    QTimer &timer() { return m_timer; }

    // One pass now (after connecting, and when the live view comes to the front).
    void refresh();

signals:
    // After a pass that read the rows; changedRows counts the rows whose content changed.
    void refreshed(int changedRows);
    // After a pass that failed, with the error's message.
    void failed(const QString &message);

private:
    CDataBase &m_db;
    QString m_table;
    QStringList m_keys;
    LiveView &m_view;
    LiveErrorBox *m_errorBox;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace orvek
