/*
 * Turns names, dates and the user setting into the short texts printed on the report pages, using
 * the current locale rules for dates.
 */
#include "reports/ReportTexts.h"

#include "common/LocaleRules.h"
#include "common/NameElision.h"
#include "config/DeviceTable.h"

namespace orvek {

QString FitNameToWidth(const QString &name, const QFont &font, double width, QPaintDevice *device)
{
    return ElideName(name, QFontMetricsF(font, device), width);
}

QString ReportDateTimeText(const QDateTime &naive)
{
    const LocaleRules &rules = LocaleRules::current();
    // A period starting at 00:00:00 prints as a bare date; one starting at 00:00:01 prints with
    // its time.
    if (naive.time() == QTime(0, 0))
        return rules.locale.toString(naive.date(), rules.shortDateFormat);
    return rules.formatDateTime(naive);
}

QString ReportUserText(const QString &reportsUser)
{
    return reportsUser.isEmpty() ? QStringLiteral("-") : reportsUser;
}

} // namespace orvek
