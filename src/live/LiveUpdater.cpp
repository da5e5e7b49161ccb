#include "live/LiveUpdater.h"

#include "common/AppError.h"
#include "live/LiveRefresh.h"
#include "live/LiveView.h"

#include <optional>

namespace orvek {

LiveUpdater::LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                         std::function<void(const QString &)> showError, QObject *parent)
    : QObject(parent), m_db(db), m_table(std::move(table)), m_keys(SensorKeys(devices)), m_view(view),
      m_showError(std::move(showError))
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
    // The error box runs a nested event loop: ticks arriving meanwhile must not start a
    // pass or open another box.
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
        m_busy = false;
        emit refreshed(changed);
        return;
    }
    if (error->isEmpty())
        error = QStringLiteral("Błąd odczytu bazy danych");
    m_errorShowing = true;
    try {
        if (m_showError)
            m_showError(*error);
    } catch (...) {
    }
    m_errorShowing = false;
    m_busy = false;
}

} // namespace orvek
