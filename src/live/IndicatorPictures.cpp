/*
 * Paints shaded discs for the alarm colours and hands out references to one shared set of pixmaps.
 */
#include "live/IndicatorPictures.h"

#include <QPainter>
#include <QRadialGradient>
#include <array>

namespace orvek {

namespace {

QPixmap drawIndicator(const QColor &color)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The light centre sits up and to the left of the disc's own centre (8, 8), which makes the
    // disc look rounded.
    QRadialGradient gradient(QPointF(6.0, 6.0), 9.0);
    gradient.setColorAt(0.0, color.lighter(170));
    gradient.setColorAt(0.6, color);
    gradient.setColorAt(1.0, color.darker(140));
    painter.setBrush(gradient);
    painter.setPen(QPen(color.darker(170), 1.0));
    painter.drawEllipse(QRectF(1.0, 1.0, 14.0, 14.0));
    return picture;
}

} // namespace

const QPixmap &IndicatorPicture(Indicator indicator)
{
    // The enum value is the index, so the entries must keep the order of Indicator: Orange is 2
    // and takes the third entry.
    static const std::array<QPixmap, 5> pictures = {
        QPixmap(),
        drawIndicator(QColor(0, 176, 0)),
        drawIndicator(QColor(255, 140, 0)),
        drawIndicator(QColor(220, 0, 0)),
        drawIndicator(QColor(0, 90, 230)),
    };
    return pictures[std::size_t(indicator)];
}

} // namespace orvek
