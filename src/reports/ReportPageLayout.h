#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvek {

// The page elements both reports share. Coordinates are points from the top-left corner
// of the layout panel, which stands 37 points from the page's left and top edges.
namespace ReportPageLayout {

inline constexpr double PanelLeft = 37.0;
inline constexpr double PanelTop = 37.0;
inline constexpr double PanelWidth = 775.0;
inline constexpr double PanelHeight = 524.0;
// The rules under the header and over the footer; the tables stay within them.
inline constexpr double RuleWidth = 777.0;
inline constexpr double UpperRuleTop = 35.0;
inline constexpr double LowerRuleTop = 497.0;

inline constexpr QRectF ChartFrame(0, 42, 537, 449); // the sensor report's chart
inline constexpr QRectF WideChartFrame(0, 42, 769, 449); // the summary report's chart
// Columns a chart line is reduced to (ReduceChartPoints) before it is drawn: two per point
// of the widest chart (the layout is in points). The chart draws its lines sampled per
// point column anyway, so the page prints as with the whole line.
inline constexpr int ChartColumns = int(WideChartFrame.width()) * 2;

// Arial (or its metric twin) at a point size, unhinted so text keeps its true widths.
QFont arial(double pointSize, bool bold = false, bool italic = false);

// A text placed in its box without clipping: left-aligned runs on to the right,
// right-aligned grows to the left, centred grows both ways.
void drawLabel(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
               Qt::Alignment horizontal, const QColor &color = Qt::black);

// A rectangle with a thin black outline and the given fill.
void drawCellRect(QPainter &painter, const QRectF &rect, const QColor &fill);

// The vendor's web address shown on every page.
QString vendorAddress();

// The logo picture: one image (one cache key), so the file stores it once.
const QImage &logo();

struct Frame {
    QString subtitle; // the text under "RAPORT"
    QString date;
    QString user;
    QString period;
    QString page;
};

// Logo, title, subtitle, date, user, both rules, period, web address and page number.
// Expects the painter at the panel's origin.
void drawFrame(QPainter &painter, const Frame &frame);

} // namespace ReportPageLayout

} // namespace orvek
