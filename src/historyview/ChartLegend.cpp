/*
 * Draws a wrapping list of titled entries with optional tick boxes and line samples, and turns
 * clicks and keys into ticks. m_shown holds the indexes of the entries that pass the filter, and
 * the layout works on positions in m_shown: m_x gives the left edge of each position, m_rowFirst
 * the position that starts each row. Changes mark the layout stale and queue one relayout, while
 * painting, hit tests and key handling call ensureLayout first and so read current positions. The
 * widget's height and scroll range are set in relayout alone.
 */
#include "historyview/ChartLegend.h"

#include "common/TextMatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

namespace orvek {

namespace {
constexpr int Margin = 4;
constexpr int BoxGap = 4;
constexpr int EntryGap = 16;
constexpr int MaxVisibleRows = 4;
constexpr int SampleWidth = 20;
constexpr int SampleGap = 4;
// Relative luminance above which a line's title is hard to read on white (contrast under
// 3:1), and above which even its sample needs an outline.
constexpr double FaintLuminance = 0.30;
constexpr double PaleLuminance = 0.6;

// The relative luminance of WCAG: each sRGB channel is made linear, then weighted, so black gives
// 0 and white gives 1.
double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
} // namespace

bool ChartLegend::isPale(const QColor &color)
{
    return luminance(color) > PaleLuminance;
}

// Contrast to white is 1.05 / (luminance + 0.05), so 0.18 gives 1.05 / 0.23, about 4.57. Only the
// lightness is lowered, so the title still resembles its line. The loop ends at lightness 0 at the
// latest.
QColor ChartLegend::readableColor(const QColor &line)
{
    // Contrast of at least 4.5 against white: luminance at most 0.18.
    QColor color = line.toHsl();
    while (luminance(color) > 0.18 && color.lightness() > 0)
        color.setHsl(color.hslHue(), color.hslSaturation(), std::max(0, color.lightness() - 8));
    return color.toRgb();
}

ChartLegend::ChartLegend(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    // A lone end mark means no rows. Readers take the size minus one as the row count, so this
    // vector must not be left empty.
    m_rowFirst = {0};
}

// Zero means that no box is drawn, and the callers test for it to drop the gap after the box as
// well.
int ChartLegend::boxSize() const
{
    return m_checkable ? style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) : 0;
}

int ChartLegend::rowHeight() const
{
    return std::max(fontMetrics().height(), boxSize()) + 4;
}

// With a box of 13, samples on and a title 60 wide this is 13 + 4 + 20 + 4 + 60 = 101. The sum
// must match the steps of x in paintEvent, because wrapping and hit tests rely on this width.
int ChartLegend::entryWidth(const QString &title) const
{
    const int box = boxSize();
    return (box > 0 ? box + BoxGap : 0) + (m_lineSamples ? SampleWidth + SampleGap : 0)
           + fontMetrics().horizontalAdvance(title);
}

void ChartLegend::addEntry(const QString &title, const QColor &color, bool checked)
{
    m_entries.push_back({title, MatchKey(title), color, entryWidth(title), checked});
    // The new index is the highest so far, so appending it keeps m_shown sorted, as the binary
    // search in shownPosition requires.
    if (m_entries.back().matchKey.contains(m_filterKey))
        m_shown.push_back(count() - 1);
    scheduleRelayout();
}

// Does not emit toggled, unlike toggle, so code that sets ticks gets no signal back. An index out
// of range is ignored.
void ChartLegend::setChecked(int index, bool checked)
{
    if (index < 0 || index >= count() || m_entries[std::size_t(index)].checked == checked)
        return;
    m_entries[std::size_t(index)].checked = checked;
    viewport()->update();
}

void ChartLegend::setAllChecked(bool checked)
{
    for (Entry &entry : m_entries)
        entry.checked = checked;
    viewport()->update();
}

void ChartLegend::setCheckable(bool checkable)
{
    if (checkable == m_checkable)
        return;
    m_checkable = checkable;
    // The stored widths include the box, so they are measured again after the flag has changed.
    for (Entry &entry : m_entries)
        entry.width = entryWidth(entry.title);
    scheduleRelayout();
}

void ChartLegend::setFilterText(const QString &text)
{
    const QString filter = text.trimmed();
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_filterKey = MatchKey(filter);
    m_shown.clear();
    for (int i = 0; i < count(); ++i)
        if (m_entries[std::size_t(i)].matchKey.contains(m_filterKey))
            m_shown.push_back(i);
    // If the focused entry is filtered out, the focus moves to the first match, or to -1 when
    // there is none. Ticks of hidden entries are kept.
    if (shownPosition(m_current) < 0)
        m_current = m_shown.empty() ? -1 : m_shown.front();
    verticalScrollBar()->setValue(0);
    // Done at once, not queued, so the height and the scroll range already fit the new filter on
    // return.
    relayout();
}

void ChartLegend::setLineSamples(bool on)
{
    if (on == m_lineSamples)
        return;
    m_lineSamples = on;
    for (Entry &entry : m_entries)
        entry.width = entryWidth(entry.title);
    scheduleRelayout();
}

void ChartLegend::setKeyboardTicking(bool on)
{
    m_keyboardTicking = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    viewport()->update();
}

// Many changes in a row cost one relayout: a hundred addEntry calls post a single queued call. The
// stale mark is set immediately, so a reader that comes before that call still gets fresh
// positions through ensureLayout.
void ChartLegend::scheduleRelayout()
{
    m_layoutPending = true;
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_relayoutQueued = false;
        relayout();
    }, Qt::QueuedConnection);
}

// Fills rows from the left and wraps when the next entry does not fit. With 200 pixels available
// and widths 90, 80 and 50, the second entry starts at 106 and ends at 186, the third would start
// at 202 and opens a new row, so m_rowFirst becomes 0, 2, 3.
void ChartLegend::ensureLayout() const
{
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    const int available = std::max(1, viewport()->width() - 2 * Margin);
    m_x.resize(m_shown.size());
    m_rowFirst.clear();
    int x = 0;
    for (std::size_t p = 0; p < m_shown.size(); ++p) {
        const int w = m_entries[std::size_t(m_shown[p])].width;
        // An entry wider than the view still gets a row, where it is simply cut off.
        if (p == 0 || (x > 0 && x + w > available)) {
            m_rowFirst.push_back(int(p));
            x = 0;
        }
        m_x[p] = Margin + x;
        x += w + EntryGap;
    }
    // The end mark lets row r always span m_rowFirst[r] up to, but not including, m_rowFirst[r +
    // 1], the last row included.
    m_rowFirst.push_back(int(m_shown.size()));
}

void ChartLegend::relayout()
{
    // Forced, because a resize changes the available width without marking the layout stale.
    m_layoutPending = true;
    ensureLayout();
    const int rows = int(m_rowFirst.size()) - 1;
    const int h = rowHeight();
    // A filter that matches nothing keeps one empty row, so the legend does not jump away.
    const int shown = std::max(std::min(rows, MaxVisibleRows), m_filter.isEmpty() ? 0 : 1);
    // A new height can trigger resizeEvent and through it a nested relayout; setting the same
    // height again triggers none.
    setFixedHeight(shown > 0 ? shown * h + 2 * Margin + 2 * frameWidth() : 0);
    verticalScrollBar()->setSingleStep(h);
    verticalScrollBar()->setPageStep(std::max(h, viewport()->height()));
    // Six rows of 20 need 128 pixels with margins; four visible rows give a viewport of 88, so the
    // range is 0 to 40.
    verticalScrollBar()->setRange(0, std::max(0, rows * h + 2 * Margin - viewport()->height()));
    viewport()->update();
}

// Gives -1 for a filtered-out entry and also for index -1, so m_current can be passed without a
// check.
int ChartLegend::shownPosition(int index) const
{
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), index);
    return it != m_shown.end() && *it == index ? int(it - m_shown.begin()) : -1;
}

int ChartLegend::rowOfPosition(int position) const
{
    ensureLayout();
    // The end mark is left out of the search. With row starts 0 and 2, position 2 finds the end of
    // the range, 2, and minus one gives row 1.
    const auto it = std::upper_bound(m_rowFirst.begin(), m_rowFirst.end() - 1, position);
    return int(it - m_rowFirst.begin()) - 1;
}

// In viewport coordinates. The result is empty for an entry that is filtered out or scrolled fully
// out of view; a partly visible one is returned unclipped.
QRect ChartLegend::entryRect(int index) const
{
    const int position = shownPosition(index);
    if (position < 0)
        return {};
    ensureLayout();
    const int row = rowOfPosition(position);
    const QRect rect(m_x[std::size_t(position)], Margin + row * rowHeight() - verticalScrollBar()->value(),
                     m_entries[std::size_t(index)].width, rowHeight());
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

int ChartLegend::entryAt(const QPoint &pos) const
{
    ensureLayout();
    const int rows = int(m_rowFirst.size()) - 1;
    const int y = pos.y() + verticalScrollBar()->value() - Margin;
    // Tested before the division, which rounds toward zero: -3 / 20 is 0 and would hit the first
    // row from the margin above it.
    if (y < 0 || rows <= 0)
        return -1;
    const int row = y / rowHeight();
    if (row >= rows)
        return -1;
    for (int p = m_rowFirst[std::size_t(row)]; p < m_rowFirst[std::size_t(row) + 1]; ++p) {
        const int left = m_x[std::size_t(p)];
        const int index = m_shown[std::size_t(p)];
        // Box, sample and title all count as a hit, the gap between entries does not.
        if (pos.x() >= left && pos.x() < left + m_entries[std::size_t(index)].width)
            return index;
    }
    return -1;
}

void ChartLegend::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter painter(viewport());
    const int h = rowHeight();
    const int box = boxSize();
    const int scroll = verticalScrollBar()->value();
    const int rows = int(m_rowFirst.size()) - 1;
    // Rows above the view are skipped. Scrolled by 50 with rows of 20, (50 - 4) / 20 gives row 2,
    // whose top is at -6 and which is still partly visible.
    const int firstRow = std::max(0, (scroll - Margin) / h);
    const bool showFocus = m_keyboardTicking && hasFocus();
    for (int row = firstRow; row < rows; ++row) {
        const int top = Margin + row * h - scroll;
        if (top >= viewport()->height())
            break;
        for (int p = m_rowFirst[std::size_t(row)]; p < m_rowFirst[std::size_t(row) + 1]; ++p) {
            const int index = m_shown[std::size_t(p)];
            const Entry &entry = m_entries[std::size_t(index)];
            int x = m_x[std::size_t(p)];
            if (showFocus && index == m_current) {
                QStyleOptionFocusRect focus;
                focus.initFrom(viewport());
                focus.rect = QRect(x - 2, top, entry.width + 4, h);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
            if (box > 0) {
                QStyleOptionButton option;
                option.initFrom(viewport());
                option.rect = QRect(x, top + (h - box) / 2, box, box);
                option.state |= entry.checked ? QStyle::State_On : QStyle::State_Off;
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
                x += box + BoxGap;
            }
            QColor textColor = entry.color;
            if (m_lineSamples) {
                const int middle = top + h / 2;
                const bool pale = isPale(entry.color);
                if (pale) { // a dark outline keeps a pale sample visible on white
                    painter.setPen(QPen(QColor(90, 90, 90), 1));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(QRect(x, middle - 2, SampleWidth - 1, 3));
                }
                // The sample shows the exact line colour, so the title may be darkened. Without
                // samples the title keeps the line's colour, as nothing else would show it.
                if (luminance(entry.color) > FaintLuminance)
                    textColor = readableColor(entry.color);
                painter.fillRect(QRect(x + 1, middle - 1, SampleWidth - 2, 2), entry.color);
                x += SampleWidth + SampleGap;
            }
            painter.setPen(textColor);
            painter.drawText(QRect(x, top, entry.width, h), Qt::AlignLeft | Qt::AlignVCenter, entry.title);
        }
    }
}

void ChartLegend::toggle(int index)
{
    Entry &entry = m_entries[std::size_t(index)];
    // Changed before the signal goes out, so a slot that reads the entry sees the new state.
    entry.checked = !entry.checked;
    viewport()->update();
    emit toggled(index, entry.checked);
}

// Scrolls no further than needed to show the entry's row. With rows of 20 and a viewport of 88 at
// scroll 0, row 5 spans 104 to 124, so the bar goes to 124 + 4 - 88 = 40.
void ChartLegend::setCurrent(int index)
{
    m_current = index;
    const int position = shownPosition(index);
    if (position >= 0) {
        const int h = rowHeight();
        const int top = Margin + rowOfPosition(position) * h;
        QScrollBar *bar = verticalScrollBar();
        if (top < bar->value())
            bar->setValue(top - Margin);
        else if (top + h > bar->value() + viewport()->height())
            bar->setValue(top + h + Margin - viewport()->height());
    }
    viewport()->update();
}

void ChartLegend::mousePressEvent(QMouseEvent *event)
{
    if (!m_checkable || event->button() != Qt::LeftButton)
        return;
    const int index = entryAt(event->position().toPoint());
    if (index < 0)
        return;
    if (m_keyboardTicking)
        setCurrent(index);
    toggle(index);
}

void ChartLegend::keyPressEvent(QKeyEvent *event)
{
    // With nothing to move through, the key goes to the base class, which handles scrolling keys.
    if (!m_keyboardTicking || m_shown.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    ensureLayout();
    const int last = int(m_shown.size()) - 1;
    int position = shownPosition(m_current);
    if (position < 0) { // nothing focused yet: the first key focuses the first entry
        setCurrent(m_shown.front());
        return;
    }
    const int row = rowOfPosition(position);
    const int rows = int(m_rowFirst.size()) - 1;
    // Up and Down keep the place in the row where the next row is long enough.
    const auto inRow = [&](int targetRow) {
        // With rows starting at 0 and 5 and seven entries, Down from position 3 gives min(5 + 3,
        // 6) = 6, the last entry of the shorter row.
        const int first = m_rowFirst[std::size_t(targetRow)];
        const int end = m_rowFirst[std::size_t(targetRow) + 1];
        return std::min(first + (position - m_rowFirst[std::size_t(row)]), end - 1);
    };
    switch (event->key()) {
    case Qt::Key_Space:
        if (m_checkable)
            toggle(m_current);
        return;
    case Qt::Key_Left: position = std::max(0, position - 1); break;
    case Qt::Key_Right: position = std::min(last, position + 1); break;
    case Qt::Key_Up: position = row > 0 ? inRow(row - 1) : position; break;
    case Qt::Key_Down: position = row + 1 < rows ? inRow(row + 1) : position; break;
    case Qt::Key_Home: position = 0; break;
    case Qt::Key_End: position = last; break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Runs even when the position did not change, for example on Up in the top row, which brings a
    // scrolled-away entry back into view.
    setCurrent(m_shown[std::size_t(position)]);
}

void ChartLegend::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // An entry that was current before and is still shown keeps its place when the focus returns.
    if (m_keyboardTicking && shownPosition(m_current) < 0 && !m_shown.empty())
        setCurrent(m_shown.front());
}

void ChartLegend::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides where rows break, so a resize can change the row count and with it the
    // height.
    relayout();
}

void ChartLegend::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll value itself, so a repaint is enough and no pixels are moved.
    viewport()->update();
}

QSize ChartLegend::sizeHint() const
{
    // The height is the one fixed by relayout; only the width is a free suggestion.
    return QSize(200, height());
}

QSize ChartLegend::minimumSizeHint() const
{
    return QSize(50, height());
}

} // namespace orvek
