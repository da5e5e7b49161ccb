#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

class QFont;
class QPaintDevice;

namespace orvek {

struct DeviceRecord;

// The text cut to n characters (UTF-16 units): its first n - 4, "...", its last one.
// A text of at most n characters is returned unchanged.
QString ShortenText(const QString &text, int n);

// A device name cut by ElideName to fit `width` in `font` on `device` (points on the
// report pages); a name that fits is returned unchanged.
QString FitNameToWidth(const QString &name, const QFont &font, double width, QPaintDevice *device);

// Short date, a blank and the long time of the user's locale; only the date at exactly
// midnight.
QString ReportDateTimeText(const QDateTime &naive);

// The report user, or "-" when none is set.
QString ReportUserText(const QString &reportsUser);

} // namespace orvek
