/*
 * Joins zero-padded fields of the date-time as it stands, without zone conversion: 5 March 2024,
 * 07:08:09 gives 20240305_070809.
 */
#include "common/FileTimeStamp.h"

#include "common/TextHelpers.h"

namespace orvek {

QString FileTimeStamp(const QDateTime &instant)
{
    const QDate date = instant.date();
    const QTime time = instant.time();
    return ZeroPadInt(date.year(), 4) + ZeroPadInt(date.month(), 2) + ZeroPadInt(date.day(), 2)
        + QLatin1Char('_') + ZeroPadInt(time.hour(), 2) + ZeroPadInt(time.minute(), 2)
        + ZeroPadInt(time.second(), 2);
}

} // namespace orvek
