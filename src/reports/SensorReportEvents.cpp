/*
 * Picks a device's longest alarm events and paints them as a small table below a title line.
 * draw() writes the title from the full event count, then passes the header and the events chosen
 * by shown() through one row painter that moves down the box as it goes.
 */
#include "reports/SensorReportEvents.h"

#include "common/CountText.h"
#include "common/LocaleRules.h"
#include "history/EventColumns.h"
#include "reports/ReportPageLayout.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace orvek::SensorReportEvents {

namespace {

namespace L = ReportPageLayout;

struct PrintedColumn {
    EventColumn column;
    double width;
};

// Widths in print order; together they take 537 of the box's width, and a wider column pushes
// those after it to the right.
constexpr std::array<PrintedColumn, 6> kColumns = {{
    {EventColumn::Level, 100},
    {EventColumn::Side, 50},
    {EventColumn::Start, 110},
    {EventColumn::End, 110},
    {EventColumn::Duration, 80},
    {EventColumn::Extreme, 87},
}};

constexpr QPointF TextInset(3, 2);

} // namespace

QString title(std::size_t eventCount)
{
    const QString head = QStringLiteral("Zdarzenia alarmowe: ");
    if (eventCount == 0)
        return head + QStringLiteral("brak");
    // The count is that of all events, not of the printed rows; the note in brackets appears from
    // 7 events on.
    QString text = head + GroupedCount(std::int64_t(eventCount));
    if (eventCount > std::size_t(ShownEvents))
        text += QStringLiteral(" (%1 najdłuższych)").arg(ShownEvents);
    return text;
}

std::vector<AlarmEvent> shown(const std::vector<AlarmEvent> &events)
{
    std::vector<AlarmEvent> longest = events; // by start
    // Two passes: the first keeps the longest, the second puts them back in time order. Being
    // stable, the first leaves equal durations in their incoming order, so the earlier event wins
    // the last place as long as the input is sorted by start.
    std::stable_sort(longest.begin(), longest.end(),
                     [](const AlarmEvent &a, const AlarmEvent &b) { return a.duration() > b.duration(); });
    if (longest.size() > std::size_t(ShownEvents))
        longest.resize(std::size_t(ShownEvents));
    std::stable_sort(longest.begin(), longest.end(),
                     [](const AlarmEvent &a, const AlarmEvent &b) { return a.start < b.start; });
    return longest;
}

void draw(QPainter &painter, const QRectF &box, const DeviceRecord &device, const std::vector<AlarmEvent> &events)
{
    const QFont regular = L::arial(8);
    const QFont bold = L::arial(8, true);
    // The gap of 6, the title, the header and 6 event rows add up to 6 + 8 * 14 = 118, which is
    // Height; a change here needs the same change there.
    double top = box.top() + 6;
    L::drawLabel(painter, QRectF(QPointF(box.left(), top) + TextInset, QSizeF(box.width(), RowHeight)),
                 title(events.size()), bold, Qt::AlignLeft);
    if (events.empty())
        return;
    top += RowHeight;
    // Paints one row at `top` and then moves `top` down, so the order of the calls is the order on
    // the page.
    auto row = [&](const auto &cellText, const QFont &font, const QColor &fill, const QColor &ink) {
        double left = box.left();
        for (const PrintedColumn &c : kColumns) {
            const QRectF cell(left, top, c.width, RowHeight);
            L::drawCellRect(painter, cell, fill);
            L::drawLabel(painter, QRectF(cell.topLeft() + TextInset, cell.size()), cellText(c.column), font,
                         Qt::AlignLeft, ink);
            left += c.width;
        }
        top += RowHeight;
    };
    row([](EventColumn c) { return EventColumnHeader(c); }, bold, Qt::black, Qt::white);
    const LocaleRules &rules = LocaleRules::current();
    for (const AlarmEvent &event : shown(events)) {
        const EventCellSource source{device, event, rules, false};
        row([&](EventColumn c) { return EventColumnText(c, source); }, regular, Qt::white, Qt::black);
    }
}

} // namespace orvek::SensorReportEvents
