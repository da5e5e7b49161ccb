#pragma once

#include "live/AlarmList.h"

#include <QObject>
#include <QString>
#include <utility>
#include <vector>

namespace orvek {

// The texts of the desktop notification for devices that entered a worse level, each given
// by its display name and new level: one device by name in the summary, several counted,
// the first three named in the body.
struct NotificationText {
    QString summary;
    QString body;
};
NotificationText AlarmNotificationText(const std::vector<std::pair<QString, AlarmLevel>> &devices);

// Desktop notifications through the freedesktop service on the session bus
// (org.freedesktop.Notifications, Notify). The call does not wait for its answer; without a
// session bus nothing is sent and nothing is shown. A new notification replaces the last one.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // connectionName: a bus connection of that name (tests); empty: the session bus.
    explicit DesktopNotifier(QObject *parent = nullptr, QString connectionName = {})
        : QObject(parent), m_connectionName(std::move(connectionName))
    {
    }

    // False when there is no session bus to send on.
    bool notify(const NotificationText &text);
    // The id the service gave the last notification (0 before an answer).
    quint32 lastId() const { return m_lastId; }

signals:
    // The service answered a notification with its id.
    void answered(quint32 id);

private:
    QString m_connectionName;
    quint32 m_lastId = 0;
};

} // namespace orvek
