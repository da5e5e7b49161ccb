/*
 * Paints the splash screen, the two tab icons and the application icon with QPainter, around three
 * shared colours. drawTrend puts the same seven-point line into every picture except the live
 * tab's, fitted to the rectangle it is given. The application icon is painted anew for each size
 * instead of being shrunk from one large picture.
 */
#include "app/AppPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvek {

namespace {

const QColor kBrandDark(22, 62, 102);
const QColor kBrandLight(58, 132, 196);
const QColor kAccent(236, 146, 36);

// A new QPixmap holds undefined pixels, so without the fill the icon corners could show garbage.
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The heights are fractions from the top of r, so a smaller value lies higher; seven points span
// six equal gaps. For the rectangle (30, 40, 190, 110) the line runs from (30, 117) to (220, 73).
void drawTrend(QPainter &p, const QRectF &r, const QColor &color, qreal width)
{
    QPainterPath path;
    const qreal ys[] = {0.70, 0.55, 0.62, 0.35, 0.45, 0.20, 0.30};
    for (int i = 0; i < 7; ++i) {
        const QPointF pt(r.left() + r.width() * i / 6.0, r.top() + r.height() * ys[i]);
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

QPixmap SplashPicture()
{
    QPixmap pixmap(499, 250);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 250);
    background.setColorAt(0, kBrandLight);
    background.setColorAt(1, kBrandDark);
    p.fillRect(pixmap.rect(), background);
    drawTrend(p, QRectF(30, 40, 190, 110), QColor(255, 255, 255, 90), 5);
    drawTrend(p, QRectF(30, 55, 190, 110), kAccent, 3);
    QFont title(QStringLiteral("Tahoma"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(240, 60, 240, 50), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ORVEK"));
    QFont subtitle(QStringLiteral("Tahoma"), 14);
    p.setFont(subtitle);
    p.drawText(QRect(240, 105, 240, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Viewer"));
    return pixmap;
}

QIcon LiveTabIcon()
{
    QPixmap pixmap = canvas(34, 34);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBrandDark, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3, 3, 28, 28));
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(25, 10));
    // The hub comes after the hand so that it covers the hand's inner end at (17, 17).
    p.setBrush(kBrandDark);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(17, 17), 3, 3);
    return QIcon(pixmap);
}

QIcon ReportsTabIcon()
{
    QPixmap pixmap = canvas(34, 34);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBrandDark, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3, 22, 28));
    drawTrend(p, QRectF(9, 9, 16, 12), kAccent, 2);
    p.setPen(QPen(kBrandLight, 1.5));
    p.drawLine(QPointF(10, 25), QPointF(24, 25));
    return QIcon(pixmap);
}

QImage ApplicationIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25, so the trend's pen of 5 comes out 1.25 pixels wide.
    p.scale(size / 64.0, size / 64.0); // drawn on a 64 x 64 grid
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandDark);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    drawTrend(p, QRectF(10, 14, 44, 36), kAccent, 5);
    return image;
}

// Goes through QPixmap, so unlike ApplicationIconImage it needs the application object to exist.
QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : ApplicationIconSizes)
        icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(size)));
    return icon;
}

} // namespace orvek
