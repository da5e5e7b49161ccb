#pragma once

#include "live/LivePart.h"

#include <QPoint>
#include <QRect>
#include <array>
#include <optional>

namespace orvek {

// Rows [first, last] of the live view; empty when first > last.
struct LiveRowSpan {
    int first = 0;
    int last = -1;
    bool isEmpty() const { return first > last; }
    bool contains(int row) const { return row >= first && row <= last; }
    bool operator==(const LiveRowSpan &) const = default;
};

// Where everything of a live row lies, in content pixels: row r starts at y = pitch * r and
// each part sits at a fixed offset from there. The band of a row is the strip its parts
// paint into: from the highest part's top to below the separator line. Every position the
// view paints, repaints or hit-tests comes from here.
struct LiveRowLayout {
    int pitch = 48;
    // Left and top of each part within its row; Series has no place on the view.
    std::array<QPoint, kLivePartCount> partOffsets{};
    int indicatorSide = 16; // the indicator pictures are square
    int lineHeight = 1;
    int lineInset = 40; // the separator is this much narrower than the viewport
    int margin = 20;    // below the last row's separator, right of the date column

    // 48 px rows with the parts where the main window has always put them.
    static const LiveRowLayout &standard();

    static bool isPlaced(LivePart part) { return part != LivePart::Series; }
    QPoint offset(LivePart part) const { return partOffsets[std::size_t(part)]; }
    int rowTop(int row) const { return pitch * row; }
    QPoint partTopLeft(int row, LivePart part) const { return offset(part) + QPoint(0, rowTop(row)); }
    // The indicator's square, whether or not the row shows a picture.
    QRect indicatorRect(int row) const { return QRect(partTopLeft(row, LivePart::Image), QSize(indicatorSide, indicatorSide)); }
    int lineWidth(int viewportWidth) const;

    // The band relative to the row's top: [bandTop, bandBottom).
    int bandTop() const;
    int bandBottom() const;
    // Open to the right: labels may reach past the widest column.
    QRect band(int row) const;
    // The rows whose band meets a content rectangle, among rowCount rows.
    LiveRowSpan rowsMeeting(const QRect &content, int rowCount) const;
    // The row whose pitch holds content height y; nullopt above the first or below the last.
    std::optional<int> rowAt(int y, int rowCount) const;
    // The row whose indicator square holds a content point.
    std::optional<int> indicatorRowAt(const QPoint &content, int rowCount) const;
    int contentHeight(int rowCount) const;

    // The same layout with the name, project and stage columns wider by these many
    // pixels: the columns right of each one move by what it gained.
    LiveRowLayout widened(int name, int project, int stage) const;
};

// How a width to spare goes to the columns whose texts are cut: to each in proportion to
// what it lacks, never more than that.
struct LiveColumnWidening {
    int name = 0;
    int project = 0;
    int stage = 0;
    bool operator==(const LiveColumnWidening &) const = default;
};
LiveColumnWidening SpreadSpareWidth(int spare, const LiveColumnWidening &lacking);

} // namespace orvek
