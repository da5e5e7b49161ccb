/*
 * Keeps one process-wide map from server name to the time its set-aside ends, and sorts server
 * lists by it. The public functions take the one mutex first; expired entries are dropped only
 * when a lookup meets them.
 */
#include "db/ServerSetAside.h"

#include <QDeadlineTimer>
#include <QHash>
#include <mutex>

namespace orvek::ServerSetAside {

namespace {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QDeadlineTimer> &registry()
{
    static QHash<QString, QDeadlineTimer> servers;
    return servers;
}

// The caller holds the mutex; locking it again here would deadlock.
bool setAsideLocked(const QString &server)
{
    auto it = registry().find(server);
    if (it == registry().end())
        return false;
    if (it->hasExpired()) {
        registry().erase(it);
        return false;
    }
    return true;
}

} // namespace

void setAside(const QString &server, int seconds)
{
    const std::lock_guard lock(registryMutex());
    // Inserting a server already present replaces its deadline, so the wait restarts from now.
    registry().insert(server, QDeadlineTimer(qint64(seconds) * 1000));
}

bool isSetAside(const QString &server)
{
    const std::lock_guard lock(registryMutex());
    return setAsideLocked(server);
}

QStringList tryOrder(const QStringList &servers)
{
    const std::lock_guard lock(registryMutex());
    QStringList first;
    QStringList last;
    for (const QString &server : servers)
        (setAsideLocked(server) ? last : first).append(server);
    return first + last;
}

void clear()
{
    const std::lock_guard lock(registryMutex());
    registry().clear();
}

} // namespace orvek::ServerSetAside
