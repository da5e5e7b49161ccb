#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

class QFont;
class QPaintDevice;

namespace orvek {

struct DeviceRecord;

// A device name cut by ElideName to fit `width` in `font` on `device` (points on the
// report pages); a name that fits is returned unchanged.
QString FitNameToWidth(const QString &name, const QFont &font, double width, QPaintDevice *device);

// Short date, a blank and the long time of the user's locale; only the date at exactly
// midnight.
QString ReportDateTimeText(const QDateTime &naive);

// The report user, or "-" when none is set.
QString ReportUserText(const QString &reportsUser);

} // namespace orvek
