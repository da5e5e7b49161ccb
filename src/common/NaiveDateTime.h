#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

namespace orvek {

// Date-times from the measurement table are wall-clock values without a zone. They are
// kept as QDateTime with Qt::UTC used as a plain calendar, or as seconds of that
// calendar, and never converted through the local time zone.
using NaiveSeconds = qint64;

inline QDateTime makeNaive(QDate date, QTime time)
{
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

inline QDateTime naiveFromSeconds(NaiveSeconds seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

inline NaiveSeconds naiveToSeconds(const QDateTime &naive)
{
    return naive.toSecsSinceEpoch();
}

// The current local wall-clock time, whole seconds, as a naive date-time.
inline QDateTime naiveNow()
{
    const QDateTime local = QDateTime::currentDateTime();
    return makeNaive(local.date(), local.time());
}

} // namespace orvek
