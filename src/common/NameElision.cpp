#include "common/NameElision.h"

namespace orvek {

QString ElideName(const QString &name, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype keyStart = name.endsWith(u']') ? name.lastIndexOf(QStringLiteral(" [")) : -1;
    if (keyStart > 0) {
        const QString key = name.mid(keyStart);
        const qreal room = width - metrics.horizontalAdvance(key);
        // Some letters of the name itself besides "…", or the key is not worth keeping.
        if (room >= metrics.horizontalAdvance(QStringLiteral("Abcd…")))
            return metrics.elidedText(name.left(keyStart), Qt::ElideMiddle, room) + key;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

} // namespace orvek
