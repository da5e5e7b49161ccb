/*
 * Paints the icons from shapes laid out on a 32 by 32 grid. Each public function hands a drawing
 * routine to drawIcon, which runs it once per resolution and collects the results in a QIcon.
 * Later shapes cover earlier ones, so the order of the calls within a routine is part of the
 * picture. QPixmap needs a running QGuiApplication, so the icons cannot be built before it exists.
 */
#include "historyview/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace orvek {

namespace {

// Side length in logical units; every coordinate below assumes it.
constexpr int IconSize = 32;

// Runs the routine for a 32 and a 64 pixel pixmap, with the painter scaled so that both use the
// same coordinates.
QIcon drawIcon(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(IconSize * scale, IconSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter);
        painter.end();
        // Set only after painting: a painter opened on a pixmap with ratio 2 already scales by 2,
        // and the explicit scale would double that.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A sheet with a folded top-right corner.
void drawSheet(QPainter &p, const QRectF &r, const QColor &fill)
{
    // A sheet 22 wide gets a fold of 6.6. The outline cuts the corner off diagonally, and the
    // second path adds the two inner edges of the flap.
    const qreal fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    // Without this the open corner path would be filled as a triangle. The painter is left with no
    // brush and the grey pen, so callers set their own pen afterwards.
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);
}

// A rounded, borderless badge with centred white text.
void drawLabel(QPainter &p, const QRectF &r, const QColor &color, const QString &text)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, 2, 2);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The pixel size is in logical units and so scales with the painter: a label 10 high gets 8
    // pixel text in a 32 pixel icon.
    font.setPixelSize(int(r.height() * 0.8));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

QIcon downloadIcon()
{
    return drawIcon([](QPainter &p) {
        const QColor blue(30, 110, 200);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        // The shaft ends at y = 16 and the head begins at 15; the overlap avoids a pale
        // antialiased seam between them.
        p.drawRect(QRectF(13, 3, 6, 13));
        QPolygonF head;
        head << QPointF(7, 15) << QPointF(25, 15) << QPointF(16, 24);
        p.drawPolygon(head);
        p.setPen(QPen(QColor(70, 70, 70), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // A polyline, not a polygon, so the tray stays open at the top.
        QPolygonF tray;
        tray << QPointF(4, 22) << QPointF(4, 28) << QPointF(28, 28) << QPointF(28, 22);
        p.drawPolyline(tray);
    });
}

QIcon csvIcon()
{
    return drawIcon([](QPainter &p) {
        drawSheet(p, QRectF(5, 2, 22, 28), Qt::white);
        p.setPen(QPen(QColor(60, 150, 80), 1));
        for (int y = 9; y <= 17; y += 4)
            p.drawLine(QPointF(8, y), QPointF(24, y));
        p.drawLine(QPointF(15, 7), QPointF(15, 19));
        // Drawn last, over the lower end of the column line and the sheet's bottom edge.
        drawLabel(p, QRectF(3, 20, 26, 10), QColor(40, 140, 60), QStringLiteral("CSV"));
    });
}

QIcon pdfIcon()
{
    return drawIcon([](QPainter &p) {
        // The rear sheet comes first; the front one has the same size and sits 6 left and 4 down,
        // leaving the rear one's top and right edges showing.
        drawSheet(p, QRectF(9, 1, 20, 25), QColor(235, 235, 235));
        drawSheet(p, QRectF(3, 5, 20, 25), Qt::white);
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (int y = 11; y <= 17; y += 3)
            p.drawLine(QPointF(6, y), QPointF(18, y));
        drawLabel(p, QRectF(2, 20, 24, 10), QColor(200, 40, 40), QStringLiteral("PDF"));
    });
}

QIcon folderIcon()
{
    return drawIcon([](QPainter &p) {
        const QColor edge(170, 120, 20);
        p.setPen(QPen(edge, 1.2));
        p.setBrush(QColor(240, 190, 70));
        // The raised left part, at y = 8 up to x = 12, forms the tab before the edge slopes down
        // to 11.
        QPainterPath back;
        back.moveTo(3, 8);
        back.lineTo(12, 8);
        back.lineTo(15, 11);
        back.lineTo(29, 11);
        back.lineTo(29, 27);
        back.lineTo(3, 27);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(250, 210, 100));
        // Shares the bottom edge of the back but leans 2 units past its right side, which makes
        // the folder look open. The edge pen is still set.
        QPolygonF front;
        front << QPointF(3, 27) << QPointF(7, 15) << QPointF(31, 15) << QPointF(29, 27);
        p.drawPolygon(front);
    });
}

} // namespace orvek
