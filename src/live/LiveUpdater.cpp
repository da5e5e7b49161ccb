#include "live/LiveUpdater.h"

#include "common/AppError.h"
#include "live/LiveErrorBox.h"
#include "live/LiveRefresh.h"
#include "live/LiveView.h"

#include <optional>

namespace orvek {

LiveUpdater::LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                         LiveErrorBox *errorBox, QObject *parent)
    : QObject(parent), m_db(db), m_table(std::move(table)), m_keys(SensorKeys(devices)), m_view(view),
      m_errorBox(errorBox)
{
    m_timer.setObjectName(QStringLiteral("TimerUpdate"));
    connect(&m_timer, &QTimer::timeout, this, &LiveUpdater::refresh);
}

void LiveUpdater::start(int intervalMs)
{
    if (intervalMs <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(intervalMs);
}

void LiveUpdater::stop()
{
    m_timer.stop();
}

void LiveUpdater::refresh()
{
    // Showing the box or a slot of a signal may run a nested event loop: a request arriving
    // meanwhile must not start a second pass.
    if (m_busy || !m_db.connected())
        return;
    m_busy = true;
    std::optional<QString> error;
    int changed = 0;
    try {
        changed = RefreshLiveView(m_db, m_table, m_keys, m_view.model());
    } catch (const AppError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error) {
        if (m_errorBox && m_errorBox->isOpen())
            m_errorBox->close();
        m_busy = false;
        emit refreshed(changed);
        return;
    }
    if (error->isEmpty())
        error = QStringLiteral("Błąd odczytu bazy danych");
    try {
        if (m_errorBox && !m_errorBox->isOpen())
            m_errorBox->show(*error);
    } catch (...) {
    }
    m_busy = false;
    emit failed(*error);
}

} // namespace orvek
