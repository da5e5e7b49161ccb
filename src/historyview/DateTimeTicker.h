#pragma once

#include <qcustomplot.h>

namespace orvek {

// Time-axis labels of every chart: "dd-MM-yyyy" over "hh:mm:ss". Keys are naive seconds,
// read as UTC so they never pass through the local time zone.
inline QSharedPointer<QCPAxisTickerDateTime> NaiveDateTimeTicker()
{
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setDateTimeFormat(QStringLiteral("dd-MM-yyyy\nhh:mm:ss"));
    return ticker;
}

} // namespace orvek
