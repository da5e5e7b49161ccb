#pragma once

#include <QString>
#include <QStringList>

namespace orvek {

// Servers of a Host list that failed (lost link, time-out, not synced, full) and are
// passed over for a while by every connection of this process; the list order holds
// among the others. Thread-safe.
namespace ServerSetAside {

constexpr int DefaultSeconds = 30;

void setAside(const QString &server, int seconds = DefaultSeconds);
bool isSetAside(const QString &server);
// The servers in the order to try: those not set aside first, in list order, then the
// ones set aside (so a list whose every server failed is still tried).
QStringList tryOrder(const QStringList &servers);
// Forgets every server (tests).
void clear();

} // namespace ServerSetAside

} // namespace orvek
