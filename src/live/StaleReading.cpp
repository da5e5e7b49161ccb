/*
 * Turns an age in seconds into a short text of at most two units and puts it after the Polish
 * tooltip phrases.
 */
#include "live/StaleReading.h"

namespace orvek {

QString StaleAgeText(qint64 seconds)
{
    // A negative age is shown as "0 s".
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    // 8100 s is 135 minutes: "2 h 15 min".
    if (hours < 24)
        return minutes % 60 ? QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60) : QStringLiteral("%1 h").arg(hours);
    const qint64 days = hours / 24;
    // 76 hours give "3 d 4 h"; minutes are dropped.
    return hours % 24 ? QStringLiteral("%1 d %2 h").arg(days).arg(hours % 24) : QStringLiteral("%1 d").arg(days);
}

QString StaleTooltip(qint64 seconds)
{
    return QStringLiteral("Brak nowych odczytów od ") + StaleAgeText(seconds);
}

QString NotCurrentTooltip(qint64 seconds)
{
    return QStringLiteral("Brak odczytu z bazy danych od ") + StaleAgeText(seconds);
}

} // namespace orvek
