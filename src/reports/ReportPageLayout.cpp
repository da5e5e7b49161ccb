/*
 * Draws what frames a report page, with fonts and boxes in points from the panel's corner.
 * drawFrame places the logo, the header and footer texts and the two rules, using arial() and
 * drawLabel(), which the rest of the page can use as well. The logo is painted once and then
 * reused.
 */
#include "reports/ReportPageLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace orvek::ReportPageLayout {

QFont arial(double pointSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Leaves its font and pen set on the painter, so a caller that needs others must set them again.
void drawLabel(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
               Qt::Alignment horizontal, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, int(horizontal | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                     text);
}

// The pen is centred on the edge, so the outline reaches 0.25 beyond rect on each side.
void drawCellRect(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.setPen(QPen(Qt::black, 0.5));
    painter.setBrush(fill);
    painter.drawRect(rect);
}

QString vendorAddress()
{
    return QStringLiteral("www.orvek.pl");
}

namespace {

QImage makeLogo()
{
    // Drawn at four times the frame's 103 x 26 points so it stays sharp on paper.
    QImage image(412, 104, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0x12, 0x2b, 0x5c);
    const QColor accent(0xe0, 0x6c, 0x1a);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(6, 14, 76, 76));
    p.setBrush(Qt::white);
    // Shares its centre (44, 52) with the disc of 76 before it, which leaves a ring 18 wide.
    p.drawEllipse(QRectF(24, 32, 40, 40));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(82);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    QPainterPath word;
    // The word becomes an outline filled by the brush, standing on a baseline at y 82.
    word.addText(QPointF(96, 82), font, QStringLiteral("ORVEK"));
    p.setBrush(navy);
    p.drawPath(word);
    return image;
}

} // namespace

const QImage &logo()
{
    // Built on the first call, so the fonts must be available by then.
    static const QImage image = makeLogo();
    return image;
}

void drawFrame(QPainter &painter, const Frame &frame)
{
    painter.drawImage(QRectF(0, 3, 103, 26), logo());
    drawLabel(painter, QRectF(128, -1, 538, 30), QStringLiteral("RAPORT"), arial(16, true),
              Qt::AlignHCenter);
    drawLabel(painter, QRectF(128, 18, 538, 17), frame.subtitle, arial(10, true),
              Qt::AlignHCenter);
    drawLabel(painter, QRectF(672, 0, 100, 17), frame.date, arial(10, false, true),
              Qt::AlignRight);
    drawLabel(painter, QRectF(672, 19, 100, 17), frame.user, arial(10, false, true),
              Qt::AlignRight);
    // Filled rectangles give rules exactly 1 point thick, whatever pen the labels left.
    painter.fillRect(QRectF(0, UpperRuleTop, RuleWidth, 1), Qt::black);
    painter.fillRect(QRectF(0, LowerRuleTop, RuleWidth, 1), Qt::black);
    drawLabel(painter, QRectF(0, 504, 93, 17), frame.period, arial(10), Qt::AlignLeft);
    drawLabel(painter, QRectF(184, 505, 393, 17), vendorAddress(), arial(10, true),
              Qt::AlignHCenter);
    drawLabel(painter, QRectF(672, 504, 100, 17), frame.page, arial(10, false, true),
              Qt::AlignRight);
}

} // namespace orvek::ReportPageLayout
