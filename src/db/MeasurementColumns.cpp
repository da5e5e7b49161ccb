/*
 * Checks a result's column names against the required ones and words the missing ones as a
 * message.
 */
#include "db/MeasurementColumns.h"

namespace orvek {

QStringList MissingMeasurementColumns(const QStringList &names)
{
    QStringList missing;
    for (const char *column : MeasurementColumnNames) {
        if (!names.contains(QLatin1String(column), Qt::CaseInsensitive))
            missing << QLatin1String(column);
    }
    return missing;
}

QString MissingColumnsMessage(const QStringList &missing)
{
    // One name takes the singular form; an empty list would give the plural with no name, so
    // callers check first.
    return missing.size() == 1
        ? QStringLiteral("W tabeli pomiarów brakuje kolumny %1.").arg(missing.first())
        : QStringLiteral("W tabeli pomiarów brakuje kolumn %1.").arg(missing.join(QStringLiteral(", ")));
}

} // namespace orvek
