#pragma once

#include <QFontMetricsF>
#include <QString>

namespace orvek {

// A device name cut to a width so that names which start alike still differ: the device
// key at its end (" [GROUP_NAME]") stays whole and the text before it loses its middle
// ("Temperatura hali…północna [HALA_T1]"); without a key, or when the key alone would
// not leave room, the whole name loses its middle. A name that fits is returned unchanged.
QString ElideName(const QString &name, const QFontMetricsF &metrics, qreal width);

} // namespace orvek
