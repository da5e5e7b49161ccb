#pragma once

#include <QDateTime>
#include <QString>

namespace orvek {

// YYYYMMDD_HHMMSS of a wall-clock instant; the fraction of the second is dropped.
QString FileTimeStamp(const QDateTime &instant);

} // namespace orvek
