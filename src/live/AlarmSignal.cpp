/*
 * Builds the Polish text of an alarm notification and sends it over D-Bus without blocking. The id
 * in the service's answer is stored and passed along with the next call, which is how one
 * notification replaces another. A failed answer leaves the stored id as it was and emits nothing.
 */
#include "live/AlarmSignal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace orvek {

namespace {

constexpr int kNamedDevices = 3;
constexpr int kShownMs = 10000;

} // namespace

NotificationText AlarmNotificationText(const std::vector<std::pair<QString, AlarmLevel>> &devices)
{
    NotificationText text;
    if (devices.empty())
        return text;
    if (devices.size() == 1) {
        text.summary = QStringLiteral("ORVEK Viewer: ") + AlarmLevelWords(devices.front().second);
        text.body = devices.front().first;
        return text;
    }
    text.summary = QStringLiteral("ORVEK Viewer: nowe alarmy (%1)").arg(devices.size());
    QStringList lines;
    // For five devices the summary counts 5, the body names the first three and the last line says
    // "… i jeszcze 2".
    for (std::size_t i = 0; i < devices.size() && i < std::size_t(kNamedDevices); ++i)
        lines << devices[i].first + QStringLiteral(": ") + AlarmLevelWords(devices[i].second);
    if (devices.size() > std::size_t(kNamedDevices))
        lines << QStringLiteral("… i jeszcze %1").arg(devices.size() - std::size_t(kNamedDevices));
    text.body = lines.join(QLatin1Char('\n'));
    return text;
}

bool DesktopNotifier::notify(const NotificationText &text)
{
    QDBusConnection bus = m_connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connectionName);
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // The order and types of the arguments must match the signature of Notify. m_lastId is the id
    // to replace, where 0 asks for a new notification. The urgency hint has to travel as a byte,
    // hence the uchar; 2 is critical. The last argument is the display time in milliseconds.
    call << QStringLiteral("ORVEK Viewer") << m_lastId << QStringLiteral("dialog-warning") << text.summary << text.body
         << QStringList() << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))}} << kShownMs;
    // The watcher is a child of the notifier, so it cannot outlive it; after an answer it deletes
    // itself through deleteLater.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isValid()) {
            m_lastId = reply.value();
            emit answered(m_lastId);
        }
        w->deleteLater();
    });
    return true;
}

} // namespace orvek
