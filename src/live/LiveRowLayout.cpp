/*
 * Works out where the parts of a live row lie and which row a point or rectangle falls on. Row
 * positions follow from the pitch and the part offsets alone, so painting and hit-testing agree as
 * long as both use the same layout. Widened copies move the columns and leave the vertical
 * arithmetic as it was.
 */
#include "live/LiveRowLayout.h"

#include <algorithm>
#include <limits>

namespace orvek {

namespace {

// Rounds towards minus infinity, so rows above the content come out negative.
int floorDiv(int a, int b)
{
    const int q = a / b;
    // Division in C++ truncates towards zero: -1 / 48 is 0, and the correction makes it -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

LiveRowLayout makeStandard()
{
    LiveRowLayout layout;
    auto at = [&](LivePart part, int left, int top) { layout.partOffsets[std::size_t(part)] = QPoint(left, top); };
    at(LivePart::Name, 20, 20);
    at(LivePart::Value, 420, 20);
    at(LivePart::Image, 570, 20);
    at(LivePart::Exceed1, 595, 12);
    at(LivePart::Exceed2, 595, 28);
    at(LivePart::Project, 720, 20);
    at(LivePart::Stage, 920, 20);
    at(LivePart::Date, 1020, 20);
    at(LivePart::Line, 20, 56);
    return layout;
}

} // namespace

const LiveRowLayout &LiveRowLayout::standard()
{
    static const LiveRowLayout layout = makeStandard();
    return layout;
}

LiveRowLayout LiveRowLayout::widened(int name, int project, int stage) const
{
    LiveRowLayout layout = *this;
    const auto shift = [&](LivePart part, int by) { layout.partOffsets[std::size_t(part)].rx() += by; };
    for (LivePart part : {LivePart::Value, LivePart::Image, LivePart::Exceed1, LivePart::Exceed2, LivePart::Project})
        shift(part, name);
    // Shifts add up from left to right: widened(10, 5, 2) moves Value by 10, Stage by 15 and Date
    // by 17.
    shift(LivePart::Stage, name + project);
    shift(LivePart::Date, name + project + stage);
    return layout;
}

LiveColumnWidening SpreadSpareWidth(int spare, const LiveColumnWidening &lacking)
{
    const qint64 total = qint64(lacking.name) + lacking.project + lacking.stage;
    // A total of zero must stop here, because the shares divide by it.
    if (spare <= 0 || total <= 0)
        return {};
    if (spare >= total)
        return lacking;
    // Shares round down, so their sum never exceeds the spare width: 10 spare for needs of 10, 10
    // and 10 gives 3 each. The 64-bit product cannot overflow.
    const auto share = [&](int need) { return int(qint64(spare) * need / total); };
    return {share(lacking.name), share(lacking.project), share(lacking.stage)};
}

int LiveRowLayout::lineWidth(int viewportWidth) const
{
    return std::max(0, viewportWidth - lineInset);
}

int LiveRowLayout::bandTop() const
{
    int top = std::numeric_limits<int>::max();
    for (int i = 0; i < kLivePartCount; ++i) {
        // Series keeps the offset (0, 0) and would otherwise pull the top up to 0.
        if (isPlaced(LivePart(i)))
            top = std::min(top, partOffsets[std::size_t(i)].y());
    }
    return top;
}

int LiveRowLayout::bandBottom() const
{
    return offset(LivePart::Line).y() + lineHeight;
}

QRect LiveRowLayout::band(int row) const
{
    // Half the int range leaves room to move the rectangle sideways without overflowing its right
    // edge.
    return QRect(0, rowTop(row) + bandTop(), std::numeric_limits<int>::max() / 2, bandBottom() - bandTop());
}

LiveRowSpan LiveRowLayout::rowsMeeting(const QRect &content, int rowCount) const
{
    if (content.isEmpty() || rowCount <= 0)
        return {};
    // Row r meets it when rowTop(r) + bandTop <= bottom and rowTop(r) + bandBottom > top.
    const int first = floorDiv(content.top() - bandBottom(), pitch) + 1;
    // In the standard layout a band covers 12 to 56 of its row, so a strip from 57 to 59 gives
    // first 1 and last 0, an empty span.
    const int last = floorDiv(content.bottom() - bandTop(), pitch);
    return {std::max(0, first), std::min(rowCount - 1, last)};
}

std::optional<int> LiveRowLayout::rowAt(int y, int rowCount) const
{
    // Without this check, -1 / 48 would truncate to row 0.
    if (y < 0)
        return std::nullopt;
    const int row = y / pitch;
    if (row >= rowCount)
        return std::nullopt;
    return row;
}

std::optional<int> LiveRowLayout::indicatorRowAt(const QPoint &content, int rowCount) const
{
    const int top = offset(LivePart::Image).y();
    if (content.y() < top)
        return std::nullopt;
    // The division only picks a candidate row; the square decides. With the standard layout y = 70
    // gives row 1, whose square covers 68 to 83, while y = 40 gives row 0 and misses its square.
    const int row = (content.y() - top) / pitch;
    if (row >= rowCount || !indicatorRect(row).contains(content))
        return std::nullopt;
    return row;
}

int LiveRowLayout::contentHeight(int rowCount) const
{
    if (rowCount <= 0)
        return 0;
    // Two standard rows need 48 + 57 + 20 = 125 pixels.
    return rowTop(rowCount - 1) + bandBottom() + margin;
}

} // namespace orvek
